# The bad-input matrix: damaged and hostile node files run through both
# built programs (included from tests/CMakeLists.txt).
if(NOT TARGET Varkel)
  message(WARNING "bad_input_tests needs the Varkel program; not built")
  return()
endif()

add_executable(bad_input_tests ${CMAKE_CURRENT_LIST_DIR}/bad_input_test.cpp)
target_link_libraries(bad_input_tests PRIVATE test_fixture GTest::gtest_main)
target_compile_definitions(bad_input_tests PRIVATE TUMBRIN_PROGRAM="$<TARGET_FILE:Tumbrin>"
                                                   VARKEL_PROGRAM="$<TARGET_FILE:Varkel>")
add_dependencies(bad_input_tests Tumbrin Varkel)
gtest_discover_tests(bad_input_tests DISCOVERY_TIMEOUT 60)
