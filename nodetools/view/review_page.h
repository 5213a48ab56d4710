// The review page of `nodetools view OLD NEW`: both versions of a map with
// their files and settings, and how to match their nodes, embedded with the
// review's script and style and the page's core in one HTML file. The page
// works out the changes with the core.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "checks/findings.h"
#include "model/node_graph.h"

namespace nodetools {

// One version of the map: its graph, check's report, the file's bytes as
// read (empty: the records the graph holds) and its settings' JSON.
struct ReviewVersion {
  const NodeGraph& graph;
  const MapReport& report;
  std::string_view file_bytes;
  nlohmann::json settings;
};

// How the page's core matches the two maps' nodes (as `diff` does).
struct ReviewMatching {
  double tolerance = 0.01;
  bool by_position = false;
};

// The colours of the changes, a pair apart for colour-blind eyes: by name.
nlohmann::json ReviewColours();

// The page's data: title, the two maps (as the map page's data without
// its node list), the matching options and the colours of the changes.
nlohmann::json ReviewData(const ReviewVersion& old_map, const ReviewVersion& new_map, const ReviewMatching& matching);

std::string ReviewPage(const ReviewVersion& old_map, const ReviewVersion& new_map, const ReviewMatching& matching);

}  // namespace nodetools
