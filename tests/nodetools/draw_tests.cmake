# Tests of nodetools draw: the shared start option and palette, the framing,
# and the program end to end (its pictures read back by Pillow, ImageMagick,
# lxml, rsvg-convert and pdfinfo).
add_executable(nodetools_draw_tests ${CMAKE_CURRENT_LIST_DIR}/draw_start_test.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/draw_frame_test.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/span_filler_test.cpp)
target_link_libraries(nodetools_draw_tests PRIVATE nodetools_render fatal_exit test_support GTest::gtest_main)
gtest_discover_tests(nodetools_draw_tests DISCOVERY_TIMEOUT 60)

# Debian's Python, which has the Debian python3-* packages. One CTest test per
# test method (list every one), so that they run in parallel: under valgrind,
# whose emulator runs every nodetools process, each picture takes seconds.
foreach(method png_decodes_at_the_asked_size pixels_where_the_frame_puts_the_nodes svg_and_pdf
               same_input_same_bytes default_output_is_the_map_name_here what_the_view_options_add
               what_the_marks_grid_and_labels_add mark_draws_suggested_links_dashed bad_input)
  add_test(NAME nodetools_draw_${method}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/draw_test.py --only test_${method}
                   $<TARGET_FILE:nodetools> ${CMAKE_CROSSCOMPILING_EMULATOR})
endforeach()
