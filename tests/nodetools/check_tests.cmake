# Tests of nodetools check: the graph model and the checks as a library,
# the program end to end (findings, reports, exit statuses, bad input,
# parallel runs), and the cross-check of the graph results with NetworkX.
add_executable(nodetools_check_tests ${CMAKE_CURRENT_LIST_DIR}/graph_model_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/check_findings_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/mend_optimum_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/mend_merges_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/nearest_mend_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/check_command_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/check_review_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/check_demand_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/stacked_nodes_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/text_layout_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/finding_pairs_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/text_format_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/finding_text_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/uncaught_fault_test.cpp)
target_link_libraries(nodetools_check_tests PRIVATE nodetools_commands fatal_exit test_support GTest::gtest_main)
target_compile_definitions(nodetools_check_tests PRIVATE NODETOOLS_PROGRAM="$<TARGET_FILE:nodetools>"
                                                   NODETOOLS_DOCS="${PROJECT_SOURCE_DIR}/docs")
add_dependencies(nodetools_check_tests nodetools)
gtest_discover_tests(nodetools_check_tests DISCOVERY_TIMEOUT 60)

# The output of check on the benchmark maps, held by hashes.
add_library(check_bench_maps STATIC ${PROJECT_SOURCE_DIR}/bench/bench_maps.cpp)
target_link_libraries(check_bench_maps PUBLIC node_file_writer)
target_include_directories(check_bench_maps PUBLIC ${PROJECT_SOURCE_DIR}/bench)
add_executable(nodetools_bench_map_tests ${CMAKE_CURRENT_LIST_DIR}/bench_map_outputs_test.cpp)
target_link_libraries(nodetools_bench_map_tests PRIVATE check_bench_maps demo_map fatal_exit test_support GTest::gtest_main)
target_compile_definitions(nodetools_bench_map_tests PRIVATE NODETOOLS_PROGRAM="$<TARGET_FILE:nodetools>")
add_dependencies(nodetools_bench_map_tests nodetools)
gtest_discover_tests(nodetools_bench_map_tests DISCOVERY_TIMEOUT 60)

# Debian's Python, which has python3-networkx.
add_test(NAME nodetools_networkx_crosscheck
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/networkx_check.py $<TARGET_FILE:nodetools>)

# The SARIF log checked by the SARIF multitool and the JSON schema (npm).
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/sarif ${CMAKE_CURRENT_BINARY_DIR}/sarif)
