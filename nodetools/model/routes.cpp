// Dijkstra over the node graph, and the breadth-first depths beside it.
#include "model/routes.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <tuple>

#include "model/geometry.h"
#include "model/walked_lengths.h"

namespace nodetools {

namespace {

constexpr double NO_ROUTE = std::numeric_limits<double>::infinity();

std::span<const int32_t> Neighbours(const NodeGraph& graph, int32_t slot, Direction direction) {
  return direction == Direction::forward ? graph.Out(slot) : graph.In(slot);
}

bool Passable(const NodeGraph& graph, int32_t slot) { return !HasBadPosition(graph.Position(slot)); }

// A route found so far to `slot`, ordered so that the queue's top is the
// shortest, then the one with fewer links, then the lower slot.
struct Candidate {
  double length;
  int32_t links;
  int32_t slot;
  bool operator>(const Candidate& other) const {
    return std::tie(length, links, slot) > std::tie(other.length, other.links, other.slot);
  }
};

RouteTree EmptyTree(int32_t start, Direction direction) {
  RouteTree tree;
  tree.start = start;
  tree.direction = direction;
  tree.length.assign(NODE_SLOTS, NO_ROUTE);
  tree.links.assign(NODE_SLOTS, -1);
  tree.previous.assign(NODE_SLOTS, -1);
  return tree;
}

// Dijkstra from `start`; with a `stop` slot it ends once that slot's route is final.
RouteTree Dijkstra(const NodeGraph& graph, int32_t start, Direction direction, int32_t stop) {
  RouteTree tree = EmptyTree(start, direction);
  if (!graph.IsUsed(start) || !Passable(graph, start)) return tree;
  std::vector<char> done(NODE_SLOTS, 0);
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> queue;
  tree.length[static_cast<std::size_t>(start)] = 0;
  tree.links[static_cast<std::size_t>(start)] = 0;
  queue.push({0, 0, start});
  while (!queue.empty()) {
    const Candidate here = queue.top();
    queue.pop();
    const auto h = static_cast<std::size_t>(here.slot);
    if (done[h]) continue;
    done[h] = 1;
    if (here.slot == stop) break;
    const Vector& at = graph.Position(here.slot);
    for (int32_t next : Neighbours(graph, here.slot, direction)) {
      const auto n = static_cast<std::size_t>(next);
      if (done[n] || !Passable(graph, next)) continue;
      const Candidate offer{here.length + Distance(at, graph.Position(next)), here.links + 1, next};
      if (tree.links[n] >= 0 && !(std::tie(offer.length, offer.links) < std::tie(tree.length[n], tree.links[n])))
        continue;
      tree.length[n] = offer.length;
      tree.links[n] = offer.links;
      tree.previous[n] = here.slot;
      queue.push(offer);
    }
  }
  return tree;
}

// A backward tree sums each route from the start outwards, the reverse of
// the way a bot walks it; the lengths are summed again from each node
// towards the start, so that they are the doubles a forward route gives.
void SumAsWalked(const NodeGraph& graph, RouteTree& tree) {
  if (!tree.Reaches(tree.start)) return;
  std::vector<double> hops(NODE_SLOTS, 0);
  for (int32_t slot : graph.Nodes()) {
    const int32_t next = tree.previous[static_cast<std::size_t>(slot)];
    if (next >= 0) hops[static_cast<std::size_t>(slot)] = Distance(graph.Position(slot), graph.Position(next));
  }
  tree.length = WalkedLengths(tree.previous, hops, tree.start);
}

}  // namespace

RouteTree ShortestRoutes(const NodeGraph& graph, int32_t start, Direction direction) {
  RouteTree tree = Dijkstra(graph, start, direction, -1);
  if (direction == Direction::backward) SumAsWalked(graph, tree);
  return tree;
}

std::vector<int32_t> FewestLinks(const NodeGraph& graph, int32_t start, Direction direction) {
  std::vector<int32_t> depth(NODE_SLOTS, -1);
  if (!graph.IsUsed(start) || !Passable(graph, start)) return depth;
  std::vector<int32_t> queue{start};
  depth[static_cast<std::size_t>(start)] = 0;
  for (std::size_t head = 0; head < queue.size(); head++) {
    const int32_t slot = queue[head];
    for (int32_t next : Neighbours(graph, slot, direction)) {
      const auto n = static_cast<std::size_t>(next);
      if (depth[n] >= 0 || !Passable(graph, next)) continue;
      depth[n] = depth[static_cast<std::size_t>(slot)] + 1;
      queue.push_back(next);
    }
  }
  return depth;
}

std::optional<Route> RouteIn(const RouteTree& tree, int32_t slot) {
  if (slot < 0 || slot >= NODE_SLOTS || !tree.Reaches(slot)) return std::nullopt;
  Route route;
  route.length = tree.length[static_cast<std::size_t>(slot)];
  for (int32_t at = slot; at >= 0; at = tree.previous[static_cast<std::size_t>(at)]) route.slots.push_back(at);
  // Walked from `slot` back to the start: that is a bot's order only for a backward tree.
  if (tree.direction == Direction::forward) std::reverse(route.slots.begin(), route.slots.end());
  return route;
}

std::optional<Route> ShortestRoute(const NodeGraph& graph, int32_t from, int32_t to) {
  // A bot already there needs no link, wherever "there" is.
  if (from == to && graph.IsUsed(from)) return Route{{from}, 0};
  return RouteIn(Dijkstra(graph, from, Direction::forward, to), to);
}

std::optional<NearestReached> NearestReachedNode(const NodeGraph& graph, const RouteTree& tree, int32_t slot) {
  if (!graph.IsUsed(slot) || !Passable(graph, slot)) return std::nullopt;
  std::optional<NearestReached> nearest;
  for (int32_t node : graph.Nodes()) {
    if (!tree.Reaches(node)) continue;
    const double distance = Distance(graph.Position(slot), graph.Position(node));
    if (!nearest || distance < nearest->distance) nearest = NearestReached{node, distance};
  }
  return nearest;
}

}  // namespace nodetools
