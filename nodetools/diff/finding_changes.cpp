// Pairs the findings of two check runs: first the same kind on the same
// slots, then pieces by overlap.
#include "diff/finding_changes.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace nodetools {

namespace {

// Findings that cover a piece of the map are the same problem while they
// share nodes. All the areas outside the main one (the kinds marked as
// areas) are one family, whatever their kind says: a trap that became a
// mixed area is that area changed. Other kinds are matched by their exact
// slots only.
std::string PieceFamily(Kind kind) {
  if (InfoOf(kind).mark == Mark::area) return "area";
  const std::string_view name = KindName(kind);
  if (name == "stacked-nodes" || name == "one-way-path" || name == "crowded-cell") return std::string(name);
  return "";
}

// The old finding's slots in new numbers; a removed node gets a number no
// new slot has, so that it matches nothing.
std::vector<int32_t> NewSlots(const Finding& finding, const NodeMatching& matching) {
  std::vector<int32_t> slots;
  for (int32_t slot : finding.slots) {
    const bool used = slot >= 0 && slot < NODE_SLOTS && matching.NewOf(slot) >= 0;
    slots.push_back(used ? matching.NewOf(slot) : -1 - slot);
  }
  std::sort(slots.begin(), slots.end());
  return slots;
}

std::vector<int32_t> Sorted(std::vector<int32_t> slots) {
  std::sort(slots.begin(), slots.end());
  return slots;
}

// A finding's kind and sorted slots (the old ones in new numbers), with its place.
struct Keyed {
  Kind kind;
  std::vector<int32_t> slots;
  std::size_t index;
  bool operator<(const Keyed& other) const {
    return std::tie(kind, slots, index) < std::tie(other.kind, other.slots, other.index);
  }
  bool SameKey(const Keyed& other) const { return kind == other.kind && slots == other.slots; }
};

// Pairs findings of the same kind and slot set, the first of one side with
// the first of the other; marks both sides as paired. Sorted lists merged,
// not a map: a map's tens of thousands of findings would cost as much again
// in its nodes.
void PairExact(const std::vector<Finding>& before, const std::vector<Finding>& after, const NodeMatching& matching,
               std::vector<char>& paired_before, std::vector<char>& paired_after) {
  std::vector<Keyed> old_keys, new_keys;
  old_keys.reserve(before.size());
  new_keys.reserve(after.size());
  for (std::size_t i = 0; i < before.size(); i++)
    old_keys.push_back({before[i].kind, NewSlots(before[i], matching), i});
  for (std::size_t i = 0; i < after.size(); i++) new_keys.push_back({after[i].kind, Sorted(after[i].slots), i});
  std::sort(old_keys.begin(), old_keys.end());
  std::sort(new_keys.begin(), new_keys.end());
  for (std::size_t a = 0, b = 0; a < old_keys.size() && b < new_keys.size();) {
    if (old_keys[a].SameKey(new_keys[b])) {
      paired_before[old_keys[a++].index] = 1;
      paired_after[new_keys[b++].index] = 1;
    } else if (std::tie(old_keys[a].kind, old_keys[a].slots) < std::tie(new_keys[b].kind, new_keys[b].slots)) {
      a++;
    } else {
      b++;
    }
  }
}

struct Overlap {
  std::size_t shared, before, after;
};

// Unpaired pieces of one family that share nodes, most shared first.
std::vector<Overlap> Overlaps(const std::vector<Finding>& before, const std::vector<Finding>& after,
                              const NodeMatching& matching, const std::vector<char>& paired_before,
                              const std::vector<char>& paired_after) {
  std::unordered_map<int32_t, std::vector<std::size_t>> pieces_at;  // new slot -> unpaired new pieces on it
  for (std::size_t i = 0; i < after.size(); i++) {
    if (paired_after[i] || PieceFamily(after[i].kind).empty()) continue;
    for (int32_t slot : Sorted(after[i].slots)) pieces_at[slot].push_back(i);
  }
  std::vector<Overlap> overlaps;
  for (std::size_t i = 0; i < before.size(); i++) {
    const std::string family = PieceFamily(before[i].kind);
    if (paired_before[i] || family.empty()) continue;
    std::map<std::size_t, std::size_t> shared;  // new piece -> nodes shared
    for (int32_t slot : NewSlots(before[i], matching)) {
      const auto found = pieces_at.find(slot);
      if (found == pieces_at.end()) continue;
      for (std::size_t j : found->second)
        if (PieceFamily(after[j].kind) == family) shared[j]++;
    }
    for (const auto& [j, count] : shared) overlaps.push_back({count, i, j});
  }
  std::sort(overlaps.begin(), overlaps.end(), [](const Overlap& a, const Overlap& b) {
    return std::tie(b.shared, a.before, a.after) < std::tie(a.shared, b.before, b.after);
  });
  return overlaps;
}

}  // namespace

FindingChanges CompareFindings(const std::vector<Finding>& before, const std::vector<Finding>& after,
                               const NodeMatching& matching) {
  std::vector<char> paired_before(before.size(), 0), paired_after(after.size(), 0);
  PairExact(before, after, matching, paired_before, paired_after);
  std::vector<std::pair<std::size_t, std::size_t>> changed;  // (new index, old index)
  for (const Overlap& o : Overlaps(before, after, matching, paired_before, paired_after)) {
    if (paired_before[o.before] || paired_after[o.after]) continue;
    paired_before[o.before] = paired_after[o.after] = 1;
    changed.push_back({o.after, o.before});
  }
  std::sort(changed.begin(), changed.end());  // in the new map's order
  FindingChanges changes;
  for (const auto& [j, i] : changed) changes.changed.push_back({before[i], after[j]});
  for (std::size_t i = 0; i < before.size(); i++)
    if (!paired_before[i]) changes.fixed.push_back(before[i]);
  for (std::size_t i = 0; i < after.size(); i++)
    if (!paired_after[i]) changes.introduced.push_back(after[i]);
  return changes;
}

}  // namespace nodetools
