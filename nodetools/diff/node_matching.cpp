// Pairs the nodes of two maps by slot or by position.
#include "diff/node_matching.h"

#include <map>
#include <tuple>
#include "bit_cast.h"

#include "model/geometry.h"

namespace nodetools {

namespace {

// Both matchers start from two tables filled with -1, and Pair writes both sides together, so each
// table stays the inverse of the other. Matching by position makes two passes over the same
// tables: identical bits first, then the nearest within the tolerance among nodes still unpaired.
NodeMatching Unmatched() { return {std::vector<int32_t>(NODE_SLOTS, -1), std::vector<int32_t>(NODE_SLOTS, -1)}; }

void Pair(NodeMatching& matching, int32_t old_slot, int32_t new_slot) {
  matching.new_of_old[static_cast<std::size_t>(old_slot)] = new_slot;
  matching.old_of_new[static_cast<std::size_t>(new_slot)] = old_slot;
}

// The stored bits of a position: equal keys are the very same floats (NaN included).
using PositionKey = std::tuple<uint32_t, uint32_t, uint32_t>;
// Bits order consistently as map keys even for NaN. 0.0 and -0.0 get different keys, so such a
// pair is left to the nearest pass.
PositionKey KeyOf(const Vector& p) { return {BitCast<uint32_t>(p.x), BitCast<uint32_t>(p.y), BitCast<uint32_t>(p.z)}; }

void MatchSamePositions(const NodeGraph& old_map, const NodeGraph& new_map, NodeMatching& matching) {
  std::map<PositionKey, std::vector<int32_t>> old_at;  // each list in increasing slot order
  for (int32_t slot : old_map.Nodes()) old_at[KeyOf(old_map.Position(slot))].push_back(slot);
  std::map<PositionKey, std::size_t> taken;
  for (int32_t slot : new_map.Nodes()) {
    const PositionKey key = KeyOf(new_map.Position(slot));
    const auto found = old_at.find(key);
    if (found == old_at.end()) continue;
    // Starts at 0 for a new key. Old slots 3 and 8 with new slots 2, 5 and 9 at one position pair
    // as 3-2 and 8-5; 9 stays unpaired here.
    std::size_t& next = taken[key];
    if (next < found->second.size()) Pair(matching, found->second[next++], slot);
  }
}

void MatchNearPositions(const NodeGraph& old_map, const NodeGraph& new_map, double tolerance, NodeMatching& matching) {
  std::vector<int32_t> old_left;
  for (int32_t slot : old_map.Nodes())
    if (matching.NewOf(slot) < 0 && !HasBadPosition(old_map.Position(slot))) old_left.push_back(slot);
  for (int32_t slot : new_map.Nodes()) {
    if (matching.OldOf(slot) >= 0 || HasBadPosition(new_map.Position(slot))) continue;
    int32_t best = -1;
    double best_distance = tolerance;
    for (int32_t old_slot : old_left) {
      if (matching.NewOf(old_slot) >= 0) continue;
      const double distance = Distance(old_map.Position(old_slot), new_map.Position(slot));
      // The second clause admits a first candidate exactly at the tolerance; later ones must be
      // strictly nearer, so a tie keeps the earlier slot.
      if (distance < best_distance || (best < 0 && distance <= best_distance)) {
        best = old_slot;
        best_distance = distance;
      }
    }
    // Pairs are final: a later new node cannot reclaim this old one, even if it lies closer.
    if (best >= 0) Pair(matching, best, slot);
  }
}

}  // namespace

NodeMatching MatchBySlot(const NodeGraph& old_map, const NodeGraph& new_map) {
  NodeMatching matching = Unmatched();
  for (int32_t slot : old_map.Nodes())
    if (new_map.IsUsed(slot)) Pair(matching, slot, slot);
  return matching;
}

NodeMatching MatchByPosition(const NodeGraph& old_map, const NodeGraph& new_map, double tolerance) {
  NodeMatching matching = Unmatched();
  // Must run first, or a nearby new node could take the old node of one that never moved.
  MatchSamePositions(old_map, new_map, matching);
  MatchNearPositions(old_map, new_map, tolerance, matching);
  return matching;
}

}  // namespace nodetools
