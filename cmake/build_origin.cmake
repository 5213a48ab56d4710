# Writes OUTPUT, the C++ source of nodetools' RELEASE and BUILD_ORIGIN: the
# commit of SOURCE_DIR's checkout (and whether the tree differs from it),
# or that the source is not a git checkout. The file is rewritten only when
# its text changes, so an unchanged commit relinks nothing.
# Usage: cmake -DSOURCE_DIR=… -DRELEASE=… -DOUTPUT=… -P build_origin.cmake
set(origin "built outside a git checkout")
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
  execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} rev-parse --show-toplevel HEAD
                  OUTPUT_VARIABLE answer RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" answer "${answer}")
  list(LENGTH answer fields)
  if(status EQUAL 0 AND fields EQUAL 2)
    list(GET answer 0 top)
    list(GET answer 1 commit)
    file(REAL_PATH "${SOURCE_DIR}" source)
    file(REAL_PATH "${top}" top)
    # Only the project's own checkout counts, not one that merely holds an unpacked source.
    if(top STREQUAL source)
      set(origin "commit ${commit}")
      execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes ERROR_QUIET)
      if(NOT changes STREQUAL "")
        string(APPEND origin ", with uncommitted changes")
      endif()
    endif()
  endif()
endif()
file(WRITE ${OUTPUT}.new "// Written by cmake/build_origin.cmake at each build.\n"
                         "#include \"version.h\"\n\n"
                         "const char nodetools::RELEASE[] = \"${RELEASE}\";\n"
                         "const char nodetools::BUILD_ORIGIN[] = \"${origin}\";\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
