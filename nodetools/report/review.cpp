// Severities per kind, selection, and accepted findings over one map's findings.
#include "report/review.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "report/finding_pairs.h"

namespace nodetools {

namespace fs = std::filesystem;

namespace {

// Applies a run's rules to the findings of one map. Review is the main path: it sets severities,
// drops what the selectors leave out, splits accepted findings from reported ones, and then does
// the same for kinds that were only counted. RuledSeverity, KindKept, AcceptsKind and KeptDemand
// answer the same questions for a kind without looking at findings, so a change to how rules
// combine has to be made on both sides. MapMatches decides for both whether an accept entry
// concerns the map.
bool Matches(const std::vector<Selector>& selectors, Kind kind, Severity severity) {
  return std::any_of(selectors.begin(), selectors.end(), [&](const Selector& selector) {
    if (const Kind* named = std::get_if<Kind>(&selector)) return *named == kind;
    return std::get<Severity>(selector) == severity;
  });
}

bool Kept(const FindingRules& rules, Kind kind, Severity severity) {
  // Ignore wins over select: with "warning" selected and one warning kind ignored, that kind is
  // dropped. An empty select list keeps everything not ignored.
  return (rules.select.empty() || Matches(rules.select, kind, severity)) && !Matches(rules.ignore, kind, severity);
}

// Returns whether any severity changed.
template <typename Findings>
bool SetSeverities(const FindingRules& rules, Findings& findings) {
  bool changed = false;
  for (auto& finding : findings) {
    for (const auto& [kind, severity] : rules.severities) {
      // There is no break after a match, so with several entries for one kind the last one wins,
      // as in RuledSeverity.
      if (kind != finding.kind || severity == finding.severity) continue;
      finding.severity = severity;
      changed = true;
    }
  }
  return changed;
}

// The kinds only counted: their severities set, the ones not kept left
// out, the ones an entry accepts whole set apart.
void ReviewCounted(const FindingRules& rules, ReviewedMap& reviewed, std::vector<CountedFindings>& counted) {
  // Severities come first because a selector may name a severity, and it has to see the changed
  // one.
  SetSeverities(rules, counted);
  std::erase_if(counted, [&](const CountedFindings& c) { return !Kept(rules, c.kind, c.severity); });
  std::erase_if(counted, [&](const CountedFindings& c) {
    const bool accepted = std::any_of(rules.accept.begin(), rules.accept.end(), [&](const AcceptedFinding& entry) {
      // A counted kind is accepted whole or not at all, so entries that name slots are passed
      // over. The path is read from reviewed.report, which must be filled before this call.
      return entry.kind == c.kind && !entry.slots && MapMatches(entry, reviewed.report.path);
    });
    // These findings add to the count but not to reviewed.accepted, so accepted_count can be
    // larger than that list. The sum is right because erase_if calls its predicate once per
    // element.
    if (accepted) reviewed.accepted_count += c.count;
    return accepted;
  });
}

// Reporting order: severity, kind, slots.
void Sort(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    // The ranks need names of their own because std::tie binds to lvalues, not to returned
    // temporaries.
    const int32_t rank_a = NameRank(a.kind), rank_b = NameRank(b.kind);
    return std::tie(a.severity, rank_a, a.slots) < std::tie(b.severity, rank_b, b.slots);
  });
}

std::string WithoutSuffix(std::string name) {
  // A name that is nothing but the suffix stays as it is, so the result is empty only for an empty
  // name.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tzk") == 0) name.resize(name.size() - 4);
  return name;
}

// Which findings the rules accept: every finding of a kind an entry without
// slots names; and each entry with slots pairs with one finding by the
// identity its slot set gives (the same set, or for a kind known by what
// it covers, the finding sharing most of them).
std::vector<char> AcceptedFindings(const FindingRules& rules, const std::string& path,
                                   const std::vector<Finding>& findings) {
  std::vector<char> accepted(findings.size(), 0);
  std::vector<std::optional<FindingKey>> entry_keys;
  for (const AcceptedFinding& entry : rules.accept) {
    if (!MapMatches(entry, path)) continue;
    if (entry.slots) {
      // Entries with slots are collected rather than matched here, since PairKeys has to see them
      // together to pair them with findings.
      entry_keys.push_back(SlotSetKey(entry.kind, *entry.slots));
      continue;
    }
    for (std::size_t j = 0; j < findings.size(); j++)
      if (findings[j].kind == entry.kind) accepted[j] = 1;
  }
  // Without entries that name slots, the keys of all findings need not be built.
  if (entry_keys.empty()) return accepted;
  std::vector<std::optional<FindingKey>> finding_keys;
  finding_keys.reserve(findings.size());
  for (const Finding& finding : findings) finding_keys.push_back(SlotSetKey(finding.kind, finding.slots));
  const std::vector<std::size_t> partner = PairKeys(entry_keys, finding_keys);
  // The partner list is indexed by finding. The "or" keeps findings already accepted through their
  // whole kind.
  for (std::size_t j = 0; j < findings.size(); j++) accepted[j] = accepted[j] || partner[j] != UNPAIRED;
  return accepted;
}

}  // namespace

std::optional<Selector> ParseSelector(std::string_view name) {
  if (const std::optional<Severity> severity = ParseSeverity(name)) return *severity;
  if (const std::optional<Kind> kind = ParseKind(name)) return *kind;
  return std::nullopt;
}

bool MapMatches(const AcceptedFinding& entry, const std::string& path) {
  const std::string pattern = WithoutSuffix(entry.map);
  // A pattern without a slash is compared with the file name alone, so "arena*" accepts
  // maps/arena1.tzk in whatever folder it lies. The suffix is dropped on both sides, so "arena1"
  // and "arena1.tzk" mean the same.
  if (pattern.find('/') == std::string::npos) {
    const std::string name = WithoutSuffix(fs::path(path).filename().string());
    return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
  }
  std::error_code error;
  const fs::path map = fs::absolute(path, error).lexically_normal();
  const fs::path base = fs::absolute(entry.base, error).lexically_normal();
  // Both paths are made absolute first, so the result does not depend on how the map was named on
  // the command line: base /cfg and map /cfg/arena/a.tzk give "arena/a".
  const std::string relative = WithoutSuffix(map.lexically_relative(base).generic_string());
  // "./arena/*" and "maps/../arena/*" name what "arena/*" names.
  const std::string path_pattern = fs::path(pattern).lexically_normal().generic_string();
  return !relative.empty() && fnmatch(path_pattern.c_str(), relative.c_str(), FNM_PATHNAME) == 0;
}

Severity RuledSeverity(const FindingRules& rules, Kind kind) {
  Severity severity = InfoOf(kind).severity;
  for (const auto& [ruled, ruled_severity] : rules.severities)
    if (ruled == kind) severity = ruled_severity;
  return severity;
}

bool KindKept(const FindingRules& rules, Kind kind) { return Kept(rules, kind, RuledSeverity(rules, kind)); }

bool AcceptsKind(const FindingRules& rules, Kind kind, const std::string& path) {
  // Entries with slots count here too: TextDemand then keeps asking for the kind in full, so that
  // there are findings to pair with those slots.
  return std::any_of(rules.accept.begin(), rules.accept.end(),
                     [&](const AcceptedFinding& entry) { return entry.kind == kind && MapMatches(entry, path); });
}

FindingDemand KeptDemand(const FindingRules& rules) {
  FindingDemand demand;
  for (const KindInfo& info : FindingKinds())
    if (!KindKept(rules, info.kind)) demand.per_kind[static_cast<std::size_t>(info.kind)] = Need::none;
  return demand;
}

std::vector<int32_t> SlotSet(const Finding& finding) {
  std::vector<int32_t> slots = finding.slots;
  // unique only removes equal neighbours, hence the sort: 7, 3, 7 becomes 3, 7. It works on a copy
  // because the finding's own first slot is where reports place it.
  std::sort(slots.begin(), slots.end());
  slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
  return slots;
}

ReviewedMap Review(MapReport report, const FindingRules& rules) {
  ReviewedMap reviewed;
  // A damaged file skips every rule, so no ignore or accept entry can hide why it was not checked.
  if (report.damaged) {
    reviewed.report = std::move(report);
    return reviewed;
  }
  std::vector<Finding> findings = std::move(report.findings);
  // Severity is the first sort key, so a changed one can put the list out of order; otherwise the
  // order of the checks stands.
  if (SetSeverities(rules, findings)) Sort(findings);
  std::erase_if(findings, [&](const Finding& finding) { return !Kept(rules, finding.kind, finding.severity); });
  const std::vector<char> accepted = AcceptedFindings(rules, report.path, findings);
  std::vector<Finding> reported;
  for (std::size_t j = 0; j < findings.size(); j++) {
    (accepted[j] ? reviewed.accepted : reported).push_back(std::move(findings[j]));
  }
  // This assigns, and ReviewCounted later adds to it; in the other order the counted findings
  // would be lost from the total.
  reviewed.accepted_count = static_cast<int32_t>(reviewed.accepted.size());
  // Findings and counts are taken out before the report is moved, and AcceptedFindings has read
  // its path by then. ReviewCounted needs the moved report in place.
  std::vector<CountedFindings> counted = std::move(report.counted);
  reviewed.report = std::move(report);
  ReviewCounted(rules, reviewed, counted);
  reviewed.report.counted = std::move(counted);
  reviewed.report.SetFindings(std::move(reported));
  return reviewed;
}

}  // namespace nodetools
