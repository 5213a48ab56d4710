# Turns the page's template, scripts and style into a C++ header of string
# constants, so that the program carries its page with it. The scripts are
# joined in the order given into one.
# The core's loader and its WebAssembly (bytes; the page gets them as
# base64) come from the Emscripten build.
# Run as: cmake -DOUTPUT=header -DTEMPLATE=page.html "-DSCRIPTS=a.js|b.js" -DSTYLE=viewer.css
#               -DCORE_SCRIPT=page_core.js -DCORE_WASM=page_core.wasm
#               -DPACK_TEMPLATE=pack.html -DPACK_SCRIPT=pack.js -DPACK_STYLE=pack.css -P embed_assets.cmake
# A second page sharing the core gives -DNAME=REVIEW (its constants then
# REVIEW_TEMPLATE, REVIEW_SCRIPT, REVIEW_STYLE), no CORE_SCRIPT, CORE_WASM
# or PACK_*, and "-DPLACEHOLDERS=@A@|@B@" that its template must hold.
cmake_minimum_required(VERSION 3.25)

# Appends `name` holding the bytes of `file` to the header text `out`, as an
# array of byte values: a string literal would pass the 65,536 characters
# compilers must support (clang -Wpedantic warns) and need quoting.
function(embed_file out name file)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REPLACE "\n" "\n    " lines "${bytes}")
  set(text "${${out}}inline constexpr char ${name}_TEXT[] = {\n    ${lines}};\n")
  string(APPEND text "inline constexpr std::string_view ${name}{${name}_TEXT, sizeof(${name}_TEXT)};\n\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The page is one HTML file: a closing tag inside the script or the style
# would end that element early.
string(REPLACE "|" ";" scripts "${SCRIPTS}")
if(NOT NAME)
  set(NAME VIEW)
endif()
if(PLACEHOLDERS)
  string(REPLACE "|" ";" placeholders "${PLACEHOLDERS}")
else()
  set(placeholders @SCRIPT_SOURCES@ @TITLE@ @STYLE@ @TOOLS@ @DATA@ @CODE@)
endif()
set(core_text "")
if(CORE_SCRIPT)
  file(READ "${CORE_SCRIPT}" core_text)
endif()
# Strict mode for all of them: the directive must open the joined script.
set(script_text "'use strict';\n")
foreach(script IN LISTS scripts)
  file(READ "${script}" one_script)
  string(APPEND script_text "${one_script}\n")
endforeach()
set(SCRIPT "${OUTPUT}.script")
file(WRITE "${SCRIPT}" "${script_text}")
file(READ "${STYLE}" style_text)
string(TOLOWER "${script_text}" script_lower)
string(TOLOWER "${style_text}" style_lower)
string(TOLOWER "${core_text}" core_lower)
string(FIND "${script_lower}" "</script" script_close)
string(FIND "${style_lower}" "</style" style_close)
string(FIND "${core_lower}" "</script" core_close)
if(NOT script_close EQUAL -1 OR NOT style_close EQUAL -1 OR NOT core_close EQUAL -1)
  message(FATAL_ERROR "${SCRIPTS}, ${CORE_SCRIPT} or ${STYLE} holds a closing </script or </style tag")
endif()
file(READ "${TEMPLATE}" template_text)
foreach(placeholder IN LISTS placeholders)
  string(FIND "${template_text}" "${placeholder}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} lacks the placeholder ${placeholder}")
  endif()
endforeach()

set(header "// Generated from nodetools/view/ by embed_assets.cmake: the page template, scripts and style.\n")
string(APPEND header "#pragma once\n\n#include <string_view>\n\nnamespace nodetools {\n\n")
embed_file(header ${NAME}_TEMPLATE "${TEMPLATE}")
embed_file(header ${NAME}_SCRIPT "${SCRIPT}")
embed_file(header ${NAME}_STYLE "${STYLE}")
if(CORE_SCRIPT)
  embed_file(header ${NAME}_CORE_SCRIPT "${CORE_SCRIPT}")
  embed_file(header ${NAME}_CORE_WASM "${CORE_WASM}")
endif()
if(PACK_TEMPLATE)
  # The index of a pack of maps (view DIR -o OUTDIR): its template, script and style.
  file(READ "${PACK_SCRIPT}" pack_script_text)
  file(READ "${PACK_STYLE}" pack_style_text)
  string(TOLOWER "${pack_script_text}" pack_script_lower)
  string(TOLOWER "${pack_style_text}" pack_style_lower)
  string(FIND "${pack_script_lower}" "</script" pack_script_close)
  string(FIND "${pack_style_lower}" "</style" pack_style_close)
  if(NOT pack_script_close EQUAL -1 OR NOT pack_style_close EQUAL -1)
    message(FATAL_ERROR "${PACK_SCRIPT} or ${PACK_STYLE} holds a closing </script or </style tag")
  endif()
  embed_file(header ${NAME}_PACK_TEMPLATE "${PACK_TEMPLATE}")
  embed_file(header ${NAME}_PACK_SCRIPT "${PACK_SCRIPT}")
  embed_file(header ${NAME}_PACK_STYLE "${PACK_STYLE}")
endif()
string(APPEND header "}  // namespace nodetools\n")
file(WRITE "${OUTPUT}.new" "${header}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new" "${SCRIPT}")
