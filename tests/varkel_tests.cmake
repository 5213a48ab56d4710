# Tests of Varkel: canvas and writer, frame and primitives, base layers, the
# walk (also against its literal reference) and end-to-end runs.
add_executable(varkel_tests bitmap_test.cpp plot_test.cpp layers_test.cpp walk_test.cpp walk_reference.cpp
                            walk_property_test.cpp varkel_test.cpp)
target_link_libraries(varkel_tests PRIVATE varkel_core fatal_exit test_fixture GTest::gtest_main)
target_compile_definitions(varkel_tests PRIVATE VARKEL_PROGRAM="$<TARGET_FILE:Varkel>")
add_dependencies(varkel_tests Varkel)
gtest_discover_tests(varkel_tests DISCOVERY_TIMEOUT 60)
