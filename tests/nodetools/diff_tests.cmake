# Tests of nodetools diff: the matching of nodes by position, the command end
# to end, and its JSON against a model of the two files on generated pairs.
add_executable(nodetools_diff_tests ${CMAKE_CURRENT_LIST_DIR}/diff_command_test.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/node_matching_test.cpp)
target_link_libraries(nodetools_diff_tests PRIVATE nodetools_commands fatal_exit test_support GTest::gtest_main)
target_compile_definitions(nodetools_diff_tests PRIVATE NODETOOLS_PROGRAM="$<TARGET_FILE:nodetools>")
add_dependencies(nodetools_diff_tests nodetools)
gtest_discover_tests(nodetools_diff_tests DISCOVERY_TIMEOUT 60)

add_test(NAME nodetools_diff_model
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/diff_model_test.py $<TARGET_FILE:nodetools>
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
