# The installed layout run once: nodetools and the drawing program it starts.
add_test(NAME nodetools_installed_layout
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} $<TARGET_FILE:make_demo_map>)
