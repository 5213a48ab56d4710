# One CTest test per test method of a Python test file, so that they run in
# parallel. The methods are read from the file itself, and editing the file
# configures again: a new `def test_...` runs with no edit here.
#
#   nodetools_python_test_methods(PREFIX SCRIPT ARGUMENT...)
#
# adds PREFIX<name> for each `def test_<name>(` of SCRIPT, run by Debian's
# Python with the ARGUMENTs, any one of them that is METHOD replaced by
# test_<name>.
function(nodetools_python_test_methods prefix script)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  set(definition "^[ \t]+def (test_[A-Za-z0-9_]+)\\(")
  file(STRINGS ${script} lines REGEX "${definition}")
  if(NOT lines)
    message(FATAL_ERROR "${script} has no test method (no line matching ${definition})")
  endif()
  foreach(line IN LISTS lines)
    string(REGEX MATCH "${definition}" method "${line}")
    set(method ${CMAKE_MATCH_1})
    string(REGEX REPLACE "^test_" "" name ${method})
    list(TRANSFORM ARGN REPLACE "^METHOD$" ${method} OUTPUT_VARIABLE arguments)
    add_test(NAME ${prefix}${name} COMMAND /usr/bin/python3 ${script} ${arguments})
  endforeach()
endfunction()
