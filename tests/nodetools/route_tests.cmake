# Tests of nodetools route, reach and draw --route: the shortest routes of the graph model,
# and the programs cross-checked with NetworkX on generated maps, one CTest
# test per family of maps so that they run in parallel.
add_executable(nodetools_route_tests ${CMAKE_CURRENT_LIST_DIR}/routes_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/route_command_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/route_text_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/walked_lengths_test.cpp)
target_link_libraries(nodetools_route_tests PRIVATE nodetools_commands fatal_exit test_support GTest::gtest_main)
target_compile_definitions(nodetools_route_tests PRIVATE NODETOOLS_PROGRAM="$<TARGET_FILE:nodetools>")
add_dependencies(nodetools_route_tests nodetools)
gtest_discover_tests(nodetools_route_tests DISCOVERY_TIMEOUT 60)

foreach(family random grid chain trap stacked bad-position)
  add_test(NAME nodetools_route_networkx_${family}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/route_networkx_test.py --family ${family}
                   $<TARGET_FILE:nodetools> ${CMAKE_CROSSCOMPILING_EMULATOR})
endforeach()

# draw --route: the picture read back by Pillow.
add_test(NAME nodetools_draw_route
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/draw_route_test.py $<TARGET_FILE:nodetools>
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
