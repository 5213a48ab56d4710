# Tests of nodetools merge, git-setup and the text export git diffs with:
# merge held to a model, its conflicts, and real git in temporary
# repositories (git's user configuration pointed at temporaries).
nodetools_python_test_methods(nodetools_merge_ ${CMAKE_CURRENT_LIST_DIR}/merge_test.py $<TARGET_FILE:nodetools>
                              --only METHOD)

# The merge of node images as a library.
add_executable(nodetools_merge_tests ${CMAKE_CURRENT_LIST_DIR}/map_merge_test.cpp)
target_link_libraries(nodetools_merge_tests PRIVATE nodetools_core fatal_exit test_support GTest::gtest_main)
gtest_discover_tests(nodetools_merge_tests DISCOVERY_TIMEOUT 60)

# The edges of files and of git around them: standard input and pipes, one
# message shape, one lock for every spelling of a map, hard links, left
# temporaries, git-setup's attributes files and the textconv of odd blobs.
foreach(method readers_take_standard_input_and_pipes a_file_that_cannot_be_read_is_said_one_way
               usage_errors_name_the_command merge_path_in_another_spelling_takes_one_lock
               merge_into_a_symbolic_link_to_ours_follows_it a_map_of_several_names_is_not_written_in_place
               temporaries_of_an_ended_writer_are_removed git_setup_refuses_an_attributes_file_that_is_a_link
               git_setup_in_a_work_tree_whose_name_ends_in_a_newline
               git_setup_global_writes_the_users_file_despite_the_repositorys
               git_log_p_goes_on_past_a_blob_that_is_no_node_file diff_reads_a_map_from_git)
  add_test(NAME nodetools_file_edges_${method}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/file_edges_test.py $<TARGET_FILE:nodetools>
                   --only test_${method})
endforeach()
