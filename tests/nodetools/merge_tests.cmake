# Tests of nodetools merge, git-setup and the text export git diffs with:
# merge held to a model, its conflicts, and real git in temporary
# repositories (git's user configuration pointed at temporaries).
foreach(method disjoint_edit_lists_merge_as_applied_in_turn one_side_changed_gives_that_side_byte_for_byte
               conflicts_keep_ours_and_name_each_side everything_but_the_conflict_is_merged
               git_setup_is_idempotent_and_keeps_to_its_scope git_merges_disjoint_edits git_two_adds_into_one_free_slot
               git_both_branches_add_one_new_map
               git_joins_one_link_list_edited_on_both_sides git_conflict_then_resolved_with_edit
               git_log_p_through_the_textconv pre_commit_hook_checks_staged_node_files
               git_merge_waits_for_the_lock_of_the_work_tree_file
               git_deleted_node_against_a_link_to_it_resolves_as_documented
               text_lines_read_back_exactly refusals_write_nothing)
  add_test(NAME nodetools_merge_${method}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/merge_test.py $<TARGET_FILE:nodetools>
                   --only test_${method})
endforeach()

# The merge of node images as a library.
add_executable(nodetools_merge_tests ${CMAKE_CURRENT_LIST_DIR}/map_merge_test.cpp)
target_link_libraries(nodetools_merge_tests PRIVATE nodetools_core fatal_exit test_support GTest::gtest_main)
gtest_discover_tests(nodetools_merge_tests DISCOVERY_TIMEOUT 60)

# The merge held to both sides' edit lists applied in both orders.
add_executable(nodetools_merge_model_tests ${CMAKE_CURRENT_LIST_DIR}/merge_model_test.cpp)
target_link_libraries(nodetools_merge_model_tests PRIVATE nodetools_core demo_map fatal_exit test_support
                                                          GTest::gtest_main)
gtest_discover_tests(nodetools_merge_model_tests DISCOVERY_TIMEOUT 60)
