// The two forms of `diff`: text (a summary line as `git diff --stat` gives,
// then one line per change, the findings as compiler-style lines) and one
// JSON document whose findings are shaped as in `check --json`.
#pragma once

#include <string>

#include "report/finding_changes.h"
#include "diff/map_diff.h"
#include "model/node_graph.h"

namespace nodetools {

struct DiffReport {
  const NodeGraph& old_map;
  const NodeGraph& new_map;
  const MapDiff& changes;
  const FindingChanges& findings;
};

// Empty when nothing changed.
std::string DiffText(const DiffReport& report);
std::string DiffJson(const DiffReport& report);

}  // namespace nodetools
