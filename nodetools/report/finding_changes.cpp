// Pairs the findings of two check runs; the findings whose message alone
// changed (a long link's limit moved with the median) are not changes.
#include "report/finding_changes.h"

#include <algorithm>
#include <optional>

#include "report/finding_pairs.h"
#include "report/review.h"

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

bool Changed(const Finding& before, const Finding& after) {
  return before.kind != after.kind || SlotSet(before) != SlotSet(after) || before.severity != after.severity;
}

}  // namespace

FindingChanges CompareFindings(const std::vector<Finding>& before, const std::vector<Finding>& after,
                               std::span<const int32_t> new_of_old) {
  std::vector<std::optional<FindingKey>> old_keys, new_keys;
  old_keys.reserve(before.size());
  new_keys.reserve(after.size());
  for (const Finding& f : before) old_keys.push_back(IdentityKey(f.kind, NewSlots(f, new_of_old), CellOf(f)));
  for (const Finding& f : after) new_keys.push_back(IdentityKey(f));
  const std::vector<std::size_t> partner = PairKeys(old_keys, new_keys);
  FindingChanges changes;
  std::vector<char> paired_before(before.size(), 0);
  for (std::size_t j = 0; j < after.size(); j++) {
    if (partner[j] == UNPAIRED) {
      changes.introduced.push_back(after[j]);
      continue;
    }
    paired_before[partner[j]] = 1;
    Finding old_finding = before[partner[j]];
    old_finding.slots = NewSlots(old_finding, new_of_old);
    if (Changed(old_finding, after[j])) changes.changed.push_back({before[partner[j]], after[j]});
  }
  for (std::size_t i = 0; i < before.size(); i++)
    if (!paired_before[i]) changes.fixed.push_back(before[i]);
  return changes;
}

}  // namespace nodetools
