// Severities, finding lists and the summary counts of one map.
#include "checks/findings.h"

#include <algorithm>
#include <tuple>

namespace nodetools {

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::error: return "error";
    case Severity::warning: return "warning";
    case Severity::note: return "note";
  }
  return "error";
}

std::optional<Severity> ParseSeverity(std::string_view name) {
  for (Severity s : {Severity::error, Severity::warning, Severity::note}) {
    if (name == SeverityName(s)) return s;
  }
  return std::nullopt;
}

void MapReport::SetFindings(std::vector<Finding> sorted) {
  findings = std::move(sorted);
  counts = {};
  for (const Finding& f : findings) counts[static_cast<std::size_t>(f.severity)]++;
}

std::optional<Severity> MapReport::Worst() const {
  for (Severity s : {Severity::error, Severity::warning, Severity::note}) {
    if (Count(s) > 0) return s;
  }
  return std::nullopt;
}

void FindingList::Add(Severity severity, std::string_view kind, std::vector<int32_t> slots, std::string message) {
  std::vector<Vector> positions;
  positions.reserve(slots.size());
  for (int32_t slot : slots) positions.push_back(graph_.Position(slot));
  findings_.push_back({severity, kind, std::move(slots), std::move(positions), std::move(message)});
}

namespace {

// The rank of each finding's kind among the list's distinct kinds in name
// order, so that sorting compares small integers instead of names.
std::vector<int32_t> KindRanks(const std::vector<Finding>& findings) {
  std::vector<std::string_view> kinds;
  for (const Finding& f : findings) {
    if (std::find(kinds.begin(), kinds.end(), f.kind) == kinds.end()) kinds.push_back(f.kind);
  }
  std::sort(kinds.begin(), kinds.end());
  std::vector<int32_t> ranks;
  ranks.reserve(findings.size());
  for (const Finding& f : findings) {
    ranks.push_back(static_cast<int32_t>(std::lower_bound(kinds.begin(), kinds.end(), f.kind) - kinds.begin()));
  }
  return ranks;
}

}  // namespace

std::vector<Finding> FindingList::TakeSorted() {
  // Sorts small keys rather than moving the findings around; the full slot
  // lists decide only between findings whose first two slots agree.
  struct Key {
    Severity severity;
    int32_t kind, first, second;
    std::size_t index;
  };
  const std::vector<int32_t> ranks = KindRanks(findings_);
  std::vector<Key> keys;
  keys.reserve(findings_.size());
  for (std::size_t i = 0; i < findings_.size(); i++) {
    const Finding& f = findings_[i];
    keys.push_back({f.severity, ranks[i], f.slots.empty() ? -1 : f.slots[0], f.slots.size() < 2 ? -1 : f.slots[1], i});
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
