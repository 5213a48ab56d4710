# Tests of the commands that change node files (edit, fix, export, import):
# the operations and fixes as a library, and the programs end to end with a
# NetworkX model, the safety rules and the exchange formats.
add_executable(nodetools_edit_tests ${CMAKE_CURRENT_LIST_DIR}/edit_test.cpp)
target_link_libraries(nodetools_edit_tests PRIVATE nodetools_commands fatal_exit test_support GTest::gtest_main)
target_compile_definitions(nodetools_edit_tests PRIVATE NODETOOLS_DOCS="${PROJECT_SOURCE_DIR}/docs")
gtest_discover_tests(nodetools_edit_tests DISCOVERY_TIMEOUT 60)

# Debian's Python (python3-networkx); one CTest test per method, so that
# they run in parallel.
nodetools_python_test_methods(nodetools_edit_ ${CMAKE_CURRENT_LIST_DIR}/edit_test.py $<TARGET_FILE:nodetools>
                              $<TARGET_FILE:Varkel> $<TARGET_FILE:Tumbrin> --only METHOD)
nodetools_python_test_methods(nodetools_fix_ ${CMAKE_CURRENT_LIST_DIR}/fix_test.py $<TARGET_FILE:nodetools>
                              $<TARGET_FILE:Varkel> $<TARGET_FILE:Tumbrin> --only METHOD)
# Graphviz's neato draws the exported DOT.
nodetools_python_test_methods(nodetools_exchange_ ${CMAKE_CURRENT_LIST_DIR}/exchange_test.py $<TARGET_FILE:nodetools>
                              $<TARGET_FILE:Varkel> $<TARGET_FILE:Tumbrin> --only METHOD)
