// Finding lists and the summary counts of one map.
#include "checks/findings.h"

#include <algorithm>
#include <tuple>

namespace nodetools {

void MapReport::SetFindings(std::vector<Finding> sorted) {
  findings = std::move(sorted);
  counts = {};
  for (const Finding& f : findings) counts[static_cast<std::size_t>(f.severity)]++;
  for (const CountedFindings& c : counted) counts[static_cast<std::size_t>(c.severity)] += c.count;
}

std::optional<Severity> MapReport::Worst() const {
  for (Severity s : {Severity::error, Severity::warning, Severity::note}) {
    if (Count(s) > 0) return s;
  }
  return std::nullopt;
}

Finding& FindingList::Add(Kind kind, std::vector<int32_t> slots, std::string message) {
  if (!Builds(kind)) {
    Count(kind, slots.empty() ? -1 : slots.front());
    scratch_ = {};
    return scratch_;
  }
  std::vector<Vector> positions;
  positions.reserve(slots.size());
  for (int32_t slot : slots) positions.push_back(graph_.Position(slot));
  findings_.push_back({kind, InfoOf(kind).severity, std::move(slots), std::move(positions), std::move(message), {}});
  return findings_.back();
}

void FindingList::Count(Kind kind, int32_t first_slot, int32_t times) {
  if (demand_.Of(kind) == Need::none) return;
  CountedFindings& counted = counted_[static_cast<std::size_t>(kind)];
  counted.count += times;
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
    counted.kind = static_cast<Kind>(k);
    counted.severity = InfoOf(counted.kind).severity;
    const std::vector<char>& at = reported_at_[k];
    for (std::size_t slot = 0; slot < at.size(); slot++)
      if (at[slot]) counted.first_slots.push_back(static_cast<int32_t>(slot));
    reported_at_[k] = {};
    taken.push_back(std::move(counted));
    counted = {};
  }
  std::sort(taken.begin(), taken.end(),
            [](const CountedFindings& a, const CountedFindings& b) { return NameRank(a.kind) < NameRank(b.kind); });
  return taken;
}

std::vector<Finding> FindingList::TakeSorted() {
  // Sorts small keys rather than moving the findings around; the full slot
  // lists decide only between findings whose first two slots agree.
  struct Key {
    Severity severity;
    int32_t kind, first, second;
    std::size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(findings_.size());
  for (std::size_t i = 0; i < findings_.size(); i++) {
    const Finding& f = findings_[i];
    keys.push_back(
        {f.severity, NameRank(f.kind), f.slots.empty() ? -1 : f.slots[0], f.slots.size() < 2 ? -1 : f.slots[1], i});
  }
  std::sort(keys.begin(), keys.end(), [this](const Key& a, const Key& b) {
    const auto short_a = std::tie(a.severity, a.kind, a.first, a.second);
    const auto short_b = std::tie(b.severity, b.kind, b.first, b.second);
    if (short_a != short_b) return short_a < short_b;
    return std::tie(findings_[a.index].slots, a.index) < std::tie(findings_[b.index].slots, b.index);
  });
  std::vector<Finding> sorted;
  sorted.reserve(keys.size());
  for (const Key& key : keys) sorted.push_back(std::move(findings_[key.index]));
  findings_.clear();
  return sorted;
}

}  // namespace nodetools
