# Tests of nodetools draw: the shared start option and palette, the framing,
# and the program end to end (its pictures read back by Pillow, ImageMagick,
# lxml, rsvg-convert and pdfinfo).
add_executable(nodetools_draw_tests ${CMAKE_CURRENT_LIST_DIR}/draw_start_test.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/draw_frame_test.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/span_filler_test.cpp)
target_link_libraries(nodetools_draw_tests PRIVATE nodetools_commands nodetools_render fatal_exit test_support GTest::gtest_main)
gtest_discover_tests(nodetools_draw_tests DISCOVERY_TIMEOUT 60)

# Debian's Python, which has the Debian python3-* packages; one CTest test
# per test method, so that they run in parallel: under valgrind, whose
# emulator runs every nodetools process, each picture takes seconds.
nodetools_python_test_methods(nodetools_draw_ ${CMAKE_CURRENT_LIST_DIR}/draw_test.py --only METHOD
                              $<TARGET_FILE:nodetools> ${CMAKE_CROSSCOMPILING_EMULATOR})
