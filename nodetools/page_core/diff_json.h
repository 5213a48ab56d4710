// What a change did to a map as one JSON document: the nodes and links
// added, removed, moved and renumbered, and the findings fixed, new and
// changed shaped as in `check --json`. `diff --json` writes it; the review
// page's core gives the same text.
#pragma once

#include <string>

#include "diff/map_diff.h"
#include "model/node_graph.h"
#include "report/finding_changes.h"

namespace nodetools {

struct DiffReport {
  const NodeGraph& old_map;
  const NodeGraph& new_map;
  const MapDiff& changes;
  const FindingChanges& findings;
};

std::string DiffJson(const DiffReport& report);
// Its two parts, each one JSON object: the nodes' and links' changes (with
// the maps' paths), and the findings' ("findings_fixed", "findings_new",
// "findings_changed"). DiffJson is the first with the second's members
// after its own.
std::string ChangesJson(const NodeGraph& old_map, const NodeGraph& new_map, const MapDiff& changes);
std::string FindingChangesJson(const FindingChanges& findings);

}  // namespace nodetools
