// Builds the review page from its embedded template, script and style
// (review_assets.h) with the page's core (view_assets.h).
#include "view/review_page.h"

#include <filesystem>

#include "review_assets.h"
#include "view/view_page.h"
#include "view_assets.h"

namespace nodetools {

namespace {

using nlohmann::json;

// The map page's data without its node list: the review page draws only
// once its core has both maps.
json MapData(const ReviewVersion& map) {
  return PageDataWithoutNodes(map.graph, map.report, std::nullopt, FileBase64(map.graph, map.file_bytes), map.settings);
}

std::string FileName(const NodeGraph& graph) { return std::filesystem::path(graph.Path()).filename().string(); }

}  // namespace

// Added in blue, removed in vermilion (apart for every kind of colour
// vision), the rest of the same palette; the unchanged graph light grey.
json ReviewColours() {
  return {{"added", "#0072b2"},  {"removed", "#d55e00"}, {"moved", "#cc79a7"},     {"bits", "#009e73"},
          {"twoWay", "#56b4e9"}, {"oneWay", "#e69f00"},  {"unchanged", "#c4c4c4"}, {"highlight", "#000000"}};
}

json ReviewData(const ReviewVersion& old_map, const ReviewVersion& new_map, const ReviewMatching& matching) {
  return {{"title", FileName(old_map.graph) + " → " + FileName(new_map.graph)},
          {"old", MapData(old_map)},
          {"new", MapData(new_map)},
          {"options", {{"tolerance", matching.tolerance}, {"byPosition", matching.by_position}}},
          {"review", ReviewColours()}};
}

std::string ReviewPage(const ReviewVersion& old_map, const ReviewVersion& new_map, const ReviewMatching& matching) {
  const std::string title = HtmlEscape(FileName(old_map.graph) + " → " + FileName(new_map.graph));
  const std::string data = ScriptSafeJson(ReviewData(old_map, new_map, matching));
  const std::string core_wasm = Base64(VIEW_CORE_WASM);
  return FillTemplate(REVIEW_TEMPLATE, {{"@TITLE@", title},
                                        {"@STYLE@", VIEW_STYLE},
                                        {"@REVIEW_STYLE@", REVIEW_STYLE},
                                        {"@DATA@", data},
                                        {"@CORE_WASM@", core_wasm},
                                        {"@CORE_SCRIPT@", VIEW_CORE_SCRIPT},
                                        {"@SCRIPT@", REVIEW_SCRIPT}});
}

}  // namespace nodetools
