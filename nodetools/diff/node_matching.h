// Which node of the old map is which node of the new one: by slot (the
// same slot number holds the same node), or by position for a map whose
// slots were renumbered.
#pragma once

#include <cstdint>
#include <vector>

#include "model/node_graph.h"

namespace nodetools {

struct NodeMatching {
  std::vector<int32_t> new_of_old;  // per old slot, its new slot; -1 when removed or unused
  std::vector<int32_t> old_of_new;  // per new slot, its old slot; -1 when added or unused

  int32_t NewOf(int32_t old_slot) const { return new_of_old[static_cast<std::size_t>(old_slot)]; }
  int32_t OldOf(int32_t new_slot) const { return old_of_new[static_cast<std::size_t>(new_slot)]; }
};

// Every slot used in both maps is one node.
NodeMatching MatchBySlot(const NodeGraph& old_map, const NodeGraph& new_map);

// Nodes at the very same stored position first (several at one position
// paired in slot order), then each new node left to the nearest old node
// left within `tolerance` (3-D, ties to the lower slot).
NodeMatching MatchByPosition(const NodeGraph& old_map, const NodeGraph& new_map, double tolerance);

}  // namespace nodetools
