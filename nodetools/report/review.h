// What a run makes of one map's findings before printing them: severities
// changed per kind, kinds and severities chosen or dropped, findings the
// maintainers accepted set apart, findings of a baseline left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "checks/findings.h"

namespace nodetools {

// A finding the maintainers accepted (an intended drop, a jump pad).
struct AcceptedFinding {
  std::string map;   // a map name or glob; with a '/', a path from `base`
  std::string base;  // the folder the entry was written in
  Kind kind;
  std::optional<std::vector<int32_t>> slots;  // sorted; none: every finding of the kind
  std::string reason;
};

// A kind or a severity, named in --select, --ignore and the config file.
using Selector = std::variant<Kind, Severity>;
// "error", "warning", "note" or a kind's name; none for anything else.
std::optional<Selector> ParseSelector(std::string_view name);

struct FindingRules {
  std::vector<Selector> select;  // empty: every finding
  std::vector<Selector> ignore;
  std::vector<std::pair<Kind, Severity>> severities;  // per kind
  std::vector<AcceptedFinding> accept;
};

struct ReviewedMap {
  MapReport report;               // its findings: the ones reported
  std::vector<Finding> accepted;  // matched by an accept entry
  int32_t accepted_count = 0;     // stays when the findings are dropped
  int32_t baseline_count = 0;     // left out as already in the baseline
};

// Whether an accept entry's map pattern names the map at `path`.
bool MapMatches(const AcceptedFinding& entry, const std::string& path);

// The severity the rules give findings of `kind`, and whether they keep them.
Severity RuledSeverity(const FindingRules& rules, Kind kind);
bool KindKept(const FindingRules& rules, Kind kind);
// Whether an accept entry of the rules names `kind` on the map at `path`.
bool AcceptsKind(const FindingRules& rules, Kind kind, const std::string& path);

// What a run that applies the rules uses of each kind: nothing of the
// kinds they leave out, all of the others.
FindingDemand KeptDemand(const FindingRules& rules);

// Applies the rules to a report; a damaged file's finding is kept as it is.
ReviewedMap Review(MapReport report, const FindingRules& rules);

// A finding's slots as a set, the key findings are matched by.
std::vector<int32_t> SlotSet(const Finding& finding);

}  // namespace nodetools
