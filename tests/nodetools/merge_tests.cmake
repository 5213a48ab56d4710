# Tests of nodetools merge, git-setup and the text export git diffs with:
# merge held to a model, its conflicts, and real git in temporary
# repositories (git's user configuration pointed at temporaries).
nodetools_python_test_methods(nodetools_merge_ ${CMAKE_CURRENT_LIST_DIR}/merge_test.py $<TARGET_FILE:nodetools>
                              --only METHOD)

# The merge of node images as a library.
add_executable(nodetools_merge_tests ${CMAKE_CURRENT_LIST_DIR}/map_merge_test.cpp)
target_link_libraries(nodetools_merge_tests PRIVATE nodetools_commands fatal_exit test_support GTest::gtest_main)
gtest_discover_tests(nodetools_merge_tests DISCOVERY_TIMEOUT 60)

# The edges of files and of git around them: standard input and pipes, one
# message shape, one lock for every spelling of a map, hard links, left
# temporaries, git-setup's attributes files and the textconv of odd blobs.
nodetools_python_test_methods(nodetools_file_edges_ ${CMAKE_CURRENT_LIST_DIR}/file_edges_test.py $<TARGET_FILE:nodetools>
                              --only METHOD)

# The merge held to both sides' edit lists applied in both orders.
add_executable(nodetools_merge_model_tests ${CMAKE_CURRENT_LIST_DIR}/merge_model_test.cpp)
target_link_libraries(nodetools_merge_model_tests PRIVATE nodetools_commands demo_map fatal_exit test_support
                                                          GTest::gtest_main)
gtest_discover_tests(nodetools_merge_model_tests DISCOVERY_TIMEOUT 60)

# The review page as a command: its refusals, its data, git difftool.
nodetools_python_test_methods(nodetools_review_command_ ${CMAKE_CURRENT_LIST_DIR}/review_command_test.py
                              $<TARGET_FILE:nodetools> --only METHOD)

# The merge model on the region the edits reach against the whole map.
add_executable(nodetools_merge_region_tests ${CMAKE_CURRENT_LIST_DIR}/merge_region_test.cpp)
target_link_libraries(nodetools_merge_region_tests PRIVATE nodetools_commands check_bench_maps demo_map fatal_exit test_support
                                                           GTest::gtest_main)
gtest_discover_tests(nodetools_merge_region_tests DISCOVERY_TIMEOUT 60)
