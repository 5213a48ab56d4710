# The bad-input matrix: damaged and hostile node files run through both
# built programs (included from tests/CMakeLists.txt). The rows are split
# over three files so that the matrix compiles in parallel.
add_executable(bad_input_tests bad_input_test.cpp bad_input_files.cpp bad_input_origins.cpp bad_input_entries.cpp)
target_link_libraries(bad_input_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(bad_input_tests PRIVATE TUMBRIN_PROGRAM="$<TARGET_FILE:Tumbrin>"
                                                   VARKEL_PROGRAM="$<TARGET_FILE:Varkel>")
add_dependencies(bad_input_tests Tumbrin Varkel)
gtest_discover_tests(bad_input_tests DISCOVERY_TIMEOUT 60)
