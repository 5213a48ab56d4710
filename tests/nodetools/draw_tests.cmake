# Tests of nodetools draw: the shared start option and palette, the frame,
# and the program end to end (pictures checked by Python tools).
add_executable(nodetools_draw_tests ${CMAKE_CURRENT_LIST_DIR}/draw_start_test.cpp)
target_link_libraries(nodetools_draw_tests PRIVATE nodetools_core fatal_exit test_support GTest::gtest_main)
gtest_discover_tests(nodetools_draw_tests DISCOVERY_TIMEOUT 60)
