// Finding lists and the summary counts of one map.
#include "checks/findings.h"

#include <algorithm>
#include <tuple>

namespace nodetools {

// Reads `counted`, so that has to be filled before the call. The order of the findings is taken as
// given, not checked.
void MapReport::SetFindings(std::vector<Finding> sorted) {
  findings = std::move(sorted);
  counts = {};
  // Uses the finding's own severity, not the registry's, so one the run has changed counts under
  // its new severity.
  for (const Finding& f : findings) counts[static_cast<std::size_t>(f.severity)]++;
  for (const CountedFindings& c : counted) counts[static_cast<std::size_t>(c.severity)] += c.count;
}

// Asks the counts rather than the list, so kinds that were only counted matter too.
std::optional<Severity> MapReport::Worst() const {
  for (Severity s : {Severity::error, Severity::warning, Severity::note}) {
    if (Count(s) > 0) return s;
  }
  return std::nullopt;
}

// The reference is good until the next Add, which may move the stored findings or reset the
// scratch one.
Finding& FindingList::Add(Kind kind, std::vector<int32_t> slots, std::string message) {
  if (!Builds(kind)) {
    // Without slots, -1 makes Count raise the number but flag no slot.
    Count(kind, slots.empty() ? -1 : slots.front());
    scratch_ = {};
    return scratch_;
  }
  std::vector<Vector> positions;
  positions.reserve(slots.size());
  // Has to run before the slots are moved into the finding below.
  for (int32_t slot : slots) positions.push_back(graph_.Position(slot));
  findings_.push_back({kind, InfoOf(kind).severity, std::move(slots), std::move(positions), std::move(message), {}});
  return findings_.back();
}

void FindingList::Count(Kind kind, int32_t first_slot, int32_t times) {
  if (demand_.Of(kind) == Need::none) return;
  CountedFindings& counted = counted_[static_cast<std::size_t>(kind)];
  counted.count += times;
  // The count is already raised here: three findings at slot 5 give a count of 3 but a single
  // flag.
  if (first_slot < 0 || first_slot >= NODE_SLOTS) return;
  std::vector<char>& at = reported_at_[static_cast<std::size_t>(kind)];
  if (at.empty()) at.assign(NODE_SLOTS, 0);
  at[static_cast<std::size_t>(first_slot)] = 1;
}

std::vector<CountedFindings> FindingList::TakeCounted() {
  std::vector<CountedFindings> taken;
  for (std::size_t k = 0; k < KIND_COUNT; k++) {
    CountedFindings& counted = counted_[k];
    if (counted.count == 0) continue;
    // Filled in only now; until here the entry's kind is just the zero value.
    counted.kind = static_cast<Kind>(k);
    counted.severity = InfoOf(counted.kind).severity;
    const std::vector<char>& at = reported_at_[k];
    for (std::size_t slot = 0; slot < at.size(); slot++)
      if (at[slot]) counted.first_slots.push_back(static_cast<int32_t>(slot));
    reported_at_[k] = {};
    taken.push_back(std::move(counted));
    // Moving leaves the plain number behind, so it is reset to keep a second call from reporting
    // it again.
    counted = {};
  }
  std::sort(taken.begin(), taken.end(),
            [](const CountedFindings& a, const CountedFindings& b) { return NameRank(a.kind) < NameRank(b.kind); });
  return taken;
}

std::vector<Finding> FindingList::TakeSorted() {
  // Sorts one integer per finding rather than moving the findings around:
  // severity, kind, first and second slot, then its index, which keeps
  // findings of equal keys together; only those are then put in order by
  // their full slot lists.
  constexpr int INDEX_BITS = 24, SLOT_BITS = 13;
  const auto slot_key = [](const std::vector<int32_t>& slots, std::size_t at) {
    // Slot 5 alone gives 6 and 0, slots 5 and 9 give 6 and 10, so the shorter list sorts first.
    return at < slots.size() ? static_cast<uint64_t>(slots[at]) + 1 : 0;  // none before slot 0
  };
  std::vector<uint64_t> keys;
  keys.reserve(findings_.size());
  for (std::size_t i = 0; i < findings_.size(); i++) {
    const Finding& f = findings_[i];
    // From the top: severity, 8 bits of name rank, twice 14 bits of slot, 24 bits of index. That
    // fits 64 bits and allows up to 16,777,216 findings.
    uint64_t key = static_cast<uint64_t>(f.severity);
    key = (key << 8) | static_cast<uint64_t>(NameRank(f.kind));
    key = (key << (SLOT_BITS + 1)) | slot_key(f.slots, 0);
    key = (key << (SLOT_BITS + 1)) | slot_key(f.slots, 1);
    keys.push_back((key << INDEX_BITS) | i);
  }
  std::sort(keys.begin(), keys.end());
  const auto index = [](uint64_t key) { return static_cast<std::size_t>(key & ((uint64_t{1} << INDEX_BITS) - 1)); };
  for (std::size_t run = 0; run < keys.size();) {
    std::size_t end = run + 1;
    while (end < keys.size() && keys[end] >> INDEX_BITS == keys[run] >> INDEX_BITS) end++;
    if (end - run > 1) {
      std::sort(keys.begin() + static_cast<std::ptrdiff_t>(run), keys.begin() + static_cast<std::ptrdiff_t>(end),
                [&](uint64_t a, uint64_t b) {
                  // With equal slot lists the keys differ only in the index, so findings keep the
                  // order they were added in.
                  return std::tie(findings_[index(a)].slots, a) < std::tie(findings_[index(b)].slots, b);
                });
    }
    run = end;
  }
  std::vector<Finding> sorted;
  sorted.reserve(keys.size());
  // The indices refer to the unsorted list, so nothing may be moved before this point.
  for (const uint64_t key : keys) sorted.push_back(std::move(findings_[index(key)]));
  findings_.clear();
  return sorted;
}

}  // namespace nodetools
