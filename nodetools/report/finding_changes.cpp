// Pairs the findings of two check runs; the findings whose message alone
// changed (a long link's limit moved with the median) are not changes.
#include "report/finding_changes.h"

#include <algorithm>
#include <optional>

#include "report/finding_pairs.h"

namespace nodetools {

namespace {

// The old finding's slots in new numbers, in its order; a removed node gets
// a number no new slot has, so that it matches nothing.
std::vector<int32_t> NewSlots(const Finding& finding, std::span<const int32_t> new_of_old) {
  std::vector<int32_t> slots;
  slots.reserve(finding.slots.size());
  for (int32_t slot : finding.slots) {
    const bool kept = slot >= 0 && static_cast<std::size_t>(slot) < new_of_old.size() &&
                      new_of_old[static_cast<std::size_t>(slot)] >= 0;
    slots.push_back(kept ? new_of_old[static_cast<std::size_t>(slot)] : -1 - slot);
  }
  return slots;
}

std::vector<int32_t> SortedSet(std::vector<int32_t> slots) {
  std::sort(slots.begin(), slots.end());
  slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
  return slots;
}

// `old_slots`: the old finding's slots in new numbers.
bool Changed(const Finding& before, const std::vector<int32_t>& old_slots, const Finding& after) {
  return before.kind != after.kind || before.severity != after.severity ||
         SortedSet(old_slots) != SortedSet(after.slots);
}

}  // namespace

FindingChanges CompareFindings(const std::vector<Finding>& before, const std::vector<Finding>& after,
                               std::span<const int32_t> new_of_old) {
  std::vector<std::vector<int32_t>> old_slots;
  std::vector<std::optional<FindingKey>> old_keys, new_keys;
  old_slots.reserve(before.size());
  old_keys.reserve(before.size());
  new_keys.reserve(after.size());
  for (const Finding& f : before) {
    old_slots.push_back(NewSlots(f, new_of_old));
    old_keys.push_back(IdentityKey(f.kind, old_slots.back(), CellOf(f)));
  }
  for (const Finding& f : after) new_keys.push_back(IdentityKey(f));
  const std::vector<std::size_t> partner = PairKeys(old_keys, new_keys);
  FindingChanges changes;
  std::vector<char> paired_before(before.size(), 0);
  for (std::size_t j = 0; j < after.size(); j++) {
    if (partner[j] == UNPAIRED) {
      changes.introduced.push_back(after[j]);
      continue;
    }
    const std::size_t i = partner[j];
    paired_before[i] = 1;
    if (Changed(before[i], old_slots[i], after[j])) changes.changed.push_back({before[i], after[j]});
  }
  for (std::size_t i = 0; i < before.size(); i++)
    if (!paired_before[i]) changes.fixed.push_back(before[i]);
  return changes;
}

}  // namespace nodetools
