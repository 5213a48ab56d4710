// Pairs findings by their kind's identity: a sorted merge of equal keys,
// then the overlaps of what is left, most shared first.
#include "report/finding_pairs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "meredian.h"

namespace nodetools {

namespace {

// Gives every area kind the number of trap_area, so an area whose kind differs between the two
// runs can still pair; any other kind pairs only with itself.
int32_t FamilyOf(Kind kind) {
  return InfoOf(kind).identity == Identity::area ? static_cast<int32_t>(Kind::trap_area) : static_cast<int32_t>(kind);
}

std::vector<int64_t> SortedParts(std::vector<int64_t> parts) {
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  return parts;
}

std::vector<int64_t> SlotParts(std::span<const int32_t> slots) { return SortedParts({slots.begin(), slots.end()}); }

// Each link of a path as one number; slots may be negative (a diff's
// removed nodes), so both ends are offset first.
std::vector<int64_t> LinkParts(std::span<const int32_t> path) {
  // Each number is (from + NODE_SLOTS) * 4 * NODE_SLOTS + (to + NODE_SLOTS). With slots from
  // -NODE_SLOTS to NODE_SLOTS - 1 the second term stays below 4 * NODE_SLOTS, so two different
  // links never give one number, and 1 → 2 differs from 2 → 1. A path of fewer than two slots has
  // no links and so no parts.
  std::vector<int64_t> links;
  for (std::size_t i = 0; i + 1 < path.size(); i++)
    links.push_back((int64_t{path[i]} + NODE_SLOTS) * 4 * NODE_SLOTS + (int64_t{path[i + 1]} + NODE_SLOTS));
  return SortedParts(std::move(links));
}

using Indexed = std::pair<const FindingKey*, std::size_t>;

bool KeyLess(const FindingKey& a, const FindingKey& b) {
  return std::tie(a.family, a.overlap, a.parts) < std::tie(b.family, b.overlap, b.parts);
}

// The result points into `keys`, which must outlive it; the index kept beside each pointer leads
// back to the caller's order.
std::vector<Indexed> SortedKeys(std::span<const std::optional<FindingKey>> keys) {
  std::vector<Indexed> sorted;
  for (std::size_t i = 0; i < keys.size(); i++)
    if (keys[i]) sorted.emplace_back(&*keys[i], i);
  // Stable, so that equal keys stay in input order and duplicates pair first with first.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Indexed& a, const Indexed& b) { return KeyLess(*a.first, *b.first); });
  return sorted;
}

// Equal keys, the first of one side with the first of the other.
void PairEqual(std::span<const std::optional<FindingKey>> before, std::span<const std::optional<FindingKey>> after,
               std::vector<char>& paired_before, std::vector<std::size_t>& partner) {
  const std::vector<Indexed> old_keys = SortedKeys(before), new_keys = SortedKeys(after);
  // Both lists are sorted, so the smaller key has no equal left on the other side and is passed
  // over. Old A, A, B against new A, B pairs the first A, skips the second and pairs B.
  for (std::size_t a = 0, b = 0; a < old_keys.size() && b < new_keys.size();) {
    if (KeyLess(*old_keys[a].first, *new_keys[b].first)) {
      a++;
    } else if (KeyLess(*new_keys[b].first, *old_keys[a].first)) {
      b++;
    } else {
      paired_before[old_keys[a].second] = 1;
      partner[new_keys[b++].second] = old_keys[a++].second;
    }
  }
}

struct Overlap {
  std::size_t shared, before, after;
};

// Unpaired keys of one family that may overlap and share parts.
std::vector<Overlap> Overlaps(std::span<const std::optional<FindingKey>> before,
                              std::span<const std::optional<FindingKey>> after, const std::vector<char>& paired_before,
                              const std::vector<std::size_t>& partner) {
  // Looking keys up by part means that only pairs sharing something are counted, not every old key
  // against every new one.
  std::unordered_map<int64_t, std::vector<std::size_t>> keys_at;  // part -> unpaired keys of `after` holding it
  for (std::size_t j = 0; j < after.size(); j++) {
    if (!after[j] || !after[j]->overlap || partner[j] != UNPAIRED) continue;
    for (int64_t part : after[j]->parts) keys_at[part].push_back(j);
  }
  std::vector<Overlap> overlaps;
  for (std::size_t i = 0; i < before.size(); i++) {
    if (!before[i] || !before[i]->overlap || paired_before[i]) continue;
    std::map<std::size_t, std::size_t> shared;  // key of `after` -> parts shared
    for (int64_t part : before[i]->parts) {
      const auto found = keys_at.find(part);
      if (found == keys_at.end()) continue;
      // The same number can stand in keys of other families, so a shared part counts only within
      // one family. Parts hold no repeats, so the count is of distinct parts.
      for (std::size_t j : found->second)
        if (after[j]->family == before[i]->family) shared[j]++;
    }
    for (const auto& [j, count] : shared) overlaps.push_back({count, i, j});
  }
  // `shared` is swapped between the two sides to sort it descending, while the indices ascend to
  // make ties come out the same on each run: {3, 0, 1} comes before {2, 0, 0}.
  std::sort(overlaps.begin(), overlaps.end(), [](const Overlap& a, const Overlap& b) {
    return std::tie(b.shared, a.before, a.after) < std::tie(a.shared, b.before, b.after);
  });
  return overlaps;
}

}  // namespace

FindingKey IdentityKey(Kind kind, std::span<const int32_t> slots, std::optional<Cell> cell) {
  switch (InfoOf(kind).identity) {
    case Identity::slots:
    case Identity::link_ends: return {FamilyOf(kind), false, SlotParts(slots)};
    case Identity::cell:
      // Widened before multiplying, so the product is not computed in 32 bits. This key has no
      // overlap, so it never pairs with the slot set used when the cell is unknown.
      if (cell) return {FamilyOf(kind), false, {int64_t{cell->x} * MEREDIAN_GRID + cell->y}};
      return SlotSetKey(kind, slots);
    case Identity::links: return {FamilyOf(kind), true, LinkParts(slots)};
    case Identity::area:
    case Identity::group: return {FamilyOf(kind), true, SlotParts(slots)};
  }
  return SlotSetKey(kind, slots);
}

FindingKey SlotSetKey(Kind kind, std::span<const int32_t> slots) {
  const Identity identity = InfoOf(kind).identity;
  // A one-way path gets slots here but links from IdentityKey, and the key does not record which,
  // so both sides of a pairing must be built the same way.
  return {FamilyOf(kind), identity != Identity::slots && identity != Identity::link_ends, SlotParts(slots)};
}

std::optional<Cell> CellOf(const Finding& finding) {
  if (InfoOf(finding.kind).identity != Identity::cell || finding.positions.empty()) return std::nullopt;
  const Vector& p = finding.positions.front();
  // Checked before the conversion to a cell; without a cell IdentityKey falls back to the slots.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
  Cell cell{};
  VectorToMeredian(p, cell.x, cell.y);
  return cell;
}

FindingKey IdentityKey(const Finding& finding) { return IdentityKey(finding.kind, finding.slots, CellOf(finding)); }

std::vector<std::size_t> PairKeys(std::span<const std::optional<FindingKey>> before,
                                  std::span<const std::optional<FindingKey>> after) {
  std::vector<char> paired_before(before.size(), 0);
  std::vector<std::size_t> partner(after.size(), UNPAIRED);
  PairEqual(before, after, paired_before, partner);
  // Greedy, largest share first: if old P shares 5 parts with X and 3 with Y, and old Q shares 4
  // with X, P takes X and the other two overlaps are skipped, leaving Q and Y unpaired.
  for (const Overlap& o : Overlaps(before, after, paired_before, partner)) {
    if (paired_before[o.before] || partner[o.after] != UNPAIRED) continue;
    paired_before[o.before] = 1;
    partner[o.after] = o.before;
  }
  return partner;
}

}  // namespace nodetools
