# Tests of Varkel: canvas and writer, frame and primitives, line maths, line drawing,
# base layers, the walk (also against the literal reference walk),
# end-to-end runs, and the demo map (what its image and Tumbrin's report on
# it show).
add_executable(varkel_tests bitmap_test.cpp plot_test.cpp line_steps_test.cpp line_drawing_test.cpp layers_test.cpp walk_test.cpp
                            walk_property_test.cpp varkel_test.cpp varkel_surroundings_test.cpp demo_map_test.cpp)
target_link_libraries(varkel_tests PRIVATE varkel_core literal_walk demo_map tumbrin_reports fatal_exit test_support
                                           GTest::gtest_main)
target_compile_definitions(varkel_tests PRIVATE VARKEL_PROGRAM="$<TARGET_FILE:Varkel>")
add_dependencies(varkel_tests Varkel)
gtest_discover_tests(varkel_tests DISCOVERY_TIMEOUT 60)

# image_tool/ goes one way down: bitmap, line maths, line drawing, plot,
# layers and walk, the drawing sequence, the program.
add_test(NAME VarkelIncludesGoOneWayDown
         COMMAND ${CMAKE_COMMAND} -DIMAGE_TOOL_DIR=${PROJECT_SOURCE_DIR}/image_tool -P
                 ${CMAKE_CURRENT_SOURCE_DIR}/varkel_layers.cmake)
