# Tests of the commands that change node files (edit, fix, export, import):
# the operations and fixes as a library, and the programs end to end with a
# NetworkX model, the safety rules and the exchange formats.
add_executable(nodetools_edit_tests ${CMAKE_CURRENT_LIST_DIR}/edit_test.cpp)
target_link_libraries(nodetools_edit_tests PRIVATE nodetools_core fatal_exit test_support GTest::gtest_main)
gtest_discover_tests(nodetools_edit_tests DISCOVERY_TIMEOUT 60)
