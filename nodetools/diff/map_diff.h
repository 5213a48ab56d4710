// What changed between two versions of a map, node by node and link by
// link: nodes added, removed, moved and with other bits; links added and
// removed, and the pairs whose direction that changed.
#pragma once

#include <cstdint>
#include <vector>

#include "diff/node_matching.h"
#include "model/node_graph.h"

namespace nodetools {

struct DiffOptions {
  double tolerance = 0.01;   // a node moved when its position changed by more (3-D)
  bool by_position = false;  // match nodes by position instead of by slot
};

struct MovedNode {
  int32_t old_slot, slot;  // slot in the old and in the new map (equal unless matched by position)
  Vector from, to;
  double distance;  // 3-D; NaN when a position is not finite
};

struct BitsChange {
  int32_t old_slot, slot;
  int32_t from, to;
};

// A link from one node to another.
struct Link {
  int32_t from, to;
  auto operator<=>(const Link&) const = default;
};

struct MapDiff {
  NodeMatching matching;
  std::vector<int32_t> nodes_added;    // new slots
  std::vector<int32_t> nodes_removed;  // old slots
  std::vector<MovedNode> nodes_moved;
  std::vector<BitsChange> bits_changed;
  std::vector<Link> links_added;    // in new slots
  std::vector<Link> links_removed;  // in old slots
  // Links of nodes in both maps whose reverse was added: A -> B alone before,
  // both ways now (in new slots, as A -> B).
  std::vector<Link> now_two_way;
  // Links in both maps whose reverse was removed: A -> B is left alone (in new slots).
  std::vector<Link> now_one_way;
  std::vector<Link> renumbered;  // matched by position: old slot -> new slot where they differ
};

MapDiff DiffMaps(const NodeGraph& old_map, const NodeGraph& new_map, const DiffOptions& options);

}  // namespace nodetools
