# The page core's sources: what its WebAssembly build compiles
# (wasm/CMakeLists.txt), beside the functions it exports. Paths are under
# this folder. Natively each is in the library of its folder
# (CMakeLists.txt here). Every check there is, found in checks/.
file(GLOB nodetools_check_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_LIST_DIR}
     ${CMAKE_CURRENT_LIST_DIR}/checks/*.cpp)
set(NODETOOLS_CORE_SOURCES
  model/node_graph.cpp model/strong_components.cpp model/routes.cpp model/node_file_read.cpp
  model/walked_lengths.cpp
  platform/regular_file.cpp
  format/text_format.cpp format/quoted_name.cpp
  ${nodetools_check_sources}
  edit/edit_operations.cpp edit/node_edits.cpp
  report/review.cpp report/finding_pairs.cpp report/json_report.cpp report/finding_changes.cpp
  diff/node_matching.cpp diff/map_diff.cpp
  page_core/page_settings.cpp page_core/page_core.cpp page_core/finding_marks.cpp page_core/page_review.cpp
  page_core/diff_json.cpp)
