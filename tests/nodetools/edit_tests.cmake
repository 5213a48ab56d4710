# Tests of the commands that change node files (edit, fix, export, import):
# the operations and fixes as a library, and the programs end to end with a
# NetworkX model, the safety rules and the exchange formats.
add_executable(nodetools_edit_tests ${CMAKE_CURRENT_LIST_DIR}/edit_test.cpp)
target_link_libraries(nodetools_edit_tests PRIVATE nodetools_core fatal_exit test_support GTest::gtest_main)
target_compile_definitions(nodetools_edit_tests PRIVATE NODETOOLS_DOCS="${PROJECT_SOURCE_DIR}/docs")
gtest_discover_tests(nodetools_edit_tests DISCOVERY_TIMEOUT 60)

# Debian's Python (python3-networkx); one CTest test per method, so that they
# run in parallel.
foreach(method model_of_every_operation refusals_leave_the_folder_as_it_was damaged_input_refused_as_check_refuses_it
               in_place_keeps_a_backup_unless_told backup_is_the_old_file_under_a_new_name
               changed_on_disk_after_reading_writes_nothing
               full_disk_and_lost_output writers_of_one_map_take_turns a_held_lock_is_waited_for_then_named)
  add_test(NAME nodetools_edit_${method}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/edit_test.py $<TARGET_FILE:nodetools>
                   $<TARGET_FILE:Varkel> $<TARGET_FILE:Tumbrin> --only test_${method})
endforeach()
foreach(method appended_bad_entries_removed_to_the_clean_file each_kind_of_entry_one_line_and_json
               merge_stacked_contracts_like_networkx merge_stacked_twice_changes_nothing
               merge_stacked_within_min_spacing_keeps_the_node_with_more_links
               bridges_join_every_joinable_piece_and_fix_twice_changes_nothing bridges_never_make_a_finding
               only_mends_the_one_finding)
  add_test(NAME nodetools_fix_${method}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/fix_test.py $<TARGET_FILE:nodetools>
                   $<TARGET_FILE:Varkel> $<TARGET_FILE:Tumbrin> --only test_${method})
endforeach()
# Graphviz's neato draws the exported DOT.
foreach(method round_trip_is_byte_exact_for_odd_files json_reads_as_documented imported_files_read_by_every_program
               graphml_dot_and_csv_carry_the_graph dot_arrowheads_are_sized_to_the_links
               hostile_json_refused_and_nothing_written full_disk)
  add_test(NAME nodetools_exchange_${method}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/exchange_test.py $<TARGET_FILE:nodetools>
                   $<TARGET_FILE:Varkel> $<TARGET_FILE:Tumbrin> --only test_${method})
endforeach()
