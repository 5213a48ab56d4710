// Compares two graphs through the matching of their nodes.
#include "diff/map_diff.h"

#include <algorithm>
#include "bit_cast.h"

#include "model/geometry.h"

namespace nodetools {

namespace {

bool SameFloats(const Vector& a, const Vector& b) {
  return BitCast<uint32_t>(a.x) == BitCast<uint32_t>(b.x) && BitCast<uint32_t>(a.y) == BitCast<uint32_t>(b.y) &&
         BitCast<uint32_t>(a.z) == BitCast<uint32_t>(b.z);
}

void CompareNodes(const NodeGraph& old_map, const NodeGraph& new_map, double tolerance, MapDiff& diff) {
  for (int32_t slot : old_map.Nodes())
    if (diff.matching.NewOf(slot) < 0) diff.nodes_removed.push_back(slot);
  for (int32_t slot : new_map.Nodes()) {
    const int32_t old_slot = diff.matching.OldOf(slot);
    if (old_slot < 0) {
      diff.nodes_added.push_back(slot);
      continue;
    }
    if (old_slot != slot) diff.renumbered.push_back({old_slot, slot});
    const Vector& from = old_map.Position(old_slot);
    const Vector& to = new_map.Position(slot);
    const double distance = Distance(from, to);
    // Not within the tolerance, NaN included; the very same floats never move.
    if (!SameFloats(from, to) && !(distance <= tolerance))
      diff.nodes_moved.push_back({old_slot, slot, from, to, distance});
    const int32_t old_bits = old_map.Record(old_slot).iNodeBits;
    const int32_t new_bits = new_map.Record(slot).iNodeBits;
    if (old_bits != new_bits) diff.bits_changed.push_back({old_slot, slot, old_bits, new_bits});
  }
}

// Whether the other map holds the link `from` -> `to` of this one, through
// `other_of` (the matching from this map's slots to the other's).
template <typename OtherOf>
bool OtherHas(const NodeGraph& other, OtherOf other_of, int32_t from, int32_t to) {
  const int32_t a = other_of(from), b = other_of(to);
  return a >= 0 && b >= 0 && other.HasEdge(a, b);
}

void CompareLinks(const NodeGraph& old_map, const NodeGraph& new_map, MapDiff& diff) {
  const NodeMatching& m = diff.matching;
  const auto new_of = [&m](int32_t slot) { return m.NewOf(slot); };
  const auto old_of = [&m](int32_t slot) { return m.OldOf(slot); };
  for (int32_t slot : old_map.Nodes()) {
    for (int32_t target : old_map.Out(slot)) {
      if (OtherHas(new_map, new_of, slot, target)) continue;
      diff.links_removed.push_back({slot, target});
      // The reverse stays in both maps: it is one-way now.
      if (old_map.HasEdge(target, slot) && OtherHas(new_map, new_of, target, slot))
        diff.now_one_way.push_back({m.NewOf(target), m.NewOf(slot)});
    }
  }
  for (int32_t slot : new_map.Nodes()) {
    for (int32_t target : new_map.Out(slot)) {
      if (OtherHas(old_map, old_of, slot, target)) continue;
      diff.links_added.push_back({slot, target});
      if (new_map.HasEdge(target, slot) && OtherHas(old_map, old_of, target, slot))
        diff.now_two_way.push_back({target, slot});
    }
  }
  // Out() keeps the stored order; the lists read best sorted.
  for (std::vector<Link>* links : {&diff.links_added, &diff.links_removed, &diff.now_two_way, &diff.now_one_way})
    std::sort(links->begin(), links->end());
}

}  // namespace

MapDiff DiffMaps(const NodeGraph& old_map, const NodeGraph& new_map, const DiffOptions& options) {
  MapDiff diff;
  diff.matching =
      options.by_position ? MatchByPosition(old_map, new_map, options.tolerance) : MatchBySlot(old_map, new_map);
  CompareNodes(old_map, new_map, options.tolerance, diff);
  CompareLinks(old_map, new_map, diff);
  return diff;
}

}  // namespace nodetools
