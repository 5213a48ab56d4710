// What one picture shows, worked out from the graph and the options before
// any drawing: the nodes in view, the world rectangle framed, the depths
// from the start and the findings to mark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "checks/findings.h"
#include "model/node_graph.h"
#include "model/routes.h"
#include "model/start_node.h"

namespace nodetools {

struct HeightWindow {
  double min, max;  // inclusive
};

// A rectangle of the world, x0 < x1 and y0 < y1.
struct WorldBox {
  double x0, y0, x1, y1;
};

// The two ends of --route and the shortest route between them, if any.
struct RouteOption {
  int32_t from, to;
  std::optional<Route> route;
};

struct SceneOptions {
  std::optional<StartNode> start;
  bool mark = false;
  bool labels = false;
  bool grid = false;
  std::optional<HeightWindow> heights;
  std::optional<WorldBox> region;
  std::optional<RouteOption> route;
};

struct Scene {
  const NodeGraph* graph = nullptr;
  std::string name;  // the file name in the legend
  SceneOptions options;
  std::vector<bool> shown;  // per slot: used, finite position, inside the height window
  int32_t shown_count = 0;
  int32_t bad_positions = 0;  // used slots not drawn: a coordinate is not finite
  int32_t two_way_pairs = 0;
  int32_t one_way_links = 0;
  WorldBox world{};            // the rectangle framed
  std::vector<int32_t> depth;  // per slot from the start, -1 unreached; empty without a start
  int32_t deepest = 0;
  int32_t unreached = 0;            // shown nodes the start does not reach
  std::optional<MapReport> report;  // with --mark
  double link_length = 0;           // median 2D length of the links shown, 0 when none
};

// The scene of `graph`; a height window or region without a node gives the
// one-line message that refuses it.
std::variant<Scene, std::string> BuildScene(const NodeGraph& graph, const SceneOptions& options);

// The world box of the shown nodes, widened so that no side is shorter than
// `minimum` world units.
WorldBox FitBox(const Scene& scene, double minimum);

}  // namespace nodetools
