// Shortest routes along links: Dijkstra by 3-D link length (in double from
// the stored floats) and the fewest-links depths, from one node forward
// along the links or backward against them. A node whose position is not
// finite has no measurable link, so no route passes through it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/node_graph.h"

namespace nodetools {

// Forward: the routes from the start; backward: the routes to it.
enum class Direction { forward, backward };

// Every shortest route from (or to) one start, as a tree over the slots.
struct RouteTree {
  int32_t start = -1;
  Direction direction = Direction::forward;
  std::vector<double> length;     // per slot, the route's length; infinity where none
  std::vector<int32_t> links;     // per slot, the links on that route; -1 where none
  std::vector<int32_t> previous;  // per slot, the neighbour one link nearer the start; -1 at the start or none

  bool Reaches(int32_t slot) const { return links[static_cast<std::size_t>(slot)] >= 0; }
};

// Dijkstra from `start`. Of routes of equal length the one with fewer links
// wins, then the one found first. Each length is summed link by link in the
// order a bot walks the route, in either direction.
RouteTree ShortestRoutes(const NodeGraph& graph, int32_t start, Direction direction);

// The fewest links from `start` to each slot (backward: from each slot to
// `start`) over the links that routes use; -1 where unreached.
std::vector<int32_t> FewestLinks(const NodeGraph& graph, int32_t start, Direction direction);

struct Route {
  std::vector<int32_t> slots;  // from the first node to the last, each step a link
  double length = 0;
  int32_t Links() const { return static_cast<int32_t>(slots.size()) - 1; }
};

// The route the tree holds between its start and `slot`, always written
// from where a bot begins to where it arrives; none when there is none.
std::optional<Route> RouteIn(const RouteTree& tree, int32_t slot);

// A shortest route from `from` to `to`; none when `to` cannot be reached.
std::optional<Route> ShortestRoute(const NodeGraph& graph, int32_t from, int32_t to);

// The node `tree` reaches that lies nearest to `slot` in 3-D (ties to the
// lower slot), and how far; none when the tree reaches no node with a
// finite position or `slot` has none.
struct NearestReached {
  int32_t slot;
  double distance;
};
std::optional<NearestReached> NearestReachedNode(const NodeGraph& graph, const RouteTree& tree, int32_t slot);

}  // namespace nodetools
