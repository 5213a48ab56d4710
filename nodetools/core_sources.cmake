# The core's sources that both of its builds compile: the native library
# nodetools_core (CMakeLists.txt here) and the page's core as WebAssembly
# (wasm/CMakeLists.txt). Paths are under this folder; a file added to the
# list is in both builds. Every check there is, found in checks/.
file(GLOB nodetools_check_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_LIST_DIR}
     ${CMAKE_CURRENT_LIST_DIR}/checks/*.cpp)
set(NODETOOLS_CORE_SOURCES
  model/node_graph.cpp model/strong_components.cpp model/routes.cpp model/node_file_read.cpp
  platform/regular_file.cpp
  format/text_format.cpp format/quoted_name.cpp
  ${nodetools_check_sources}
  edit/edit_operations.cpp edit/node_edits.cpp
  report/review.cpp report/finding_pairs.cpp report/json_report.cpp report/finding_changes.cpp
  diff/node_matching.cpp diff/map_diff.cpp
  wasm/page_settings.cpp wasm/page_core.cpp wasm/finding_marks.cpp wasm/page_review.cpp
  wasm/diff_json.cpp)
