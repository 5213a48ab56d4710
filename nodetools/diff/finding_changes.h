// The findings of check that a change fixed, introduced or changed: matched
// by kind and slot set (old slots taken to their new numbers), and a piece
// of the map that grew or shrank (an area, a group of stacked nodes, a
// one-way path, a crowded cell) matched by the nodes it shares.
#pragma once

#include <vector>

#include "checks/findings.h"
#include "diff/node_matching.h"

namespace nodetools {

struct ChangedFinding {
  Finding before, after;
};

struct FindingChanges {
  std::vector<Finding> fixed;       // in the old map only, in the old map's order
  std::vector<Finding> introduced;  // in the new map only, in the new map's order
  std::vector<ChangedFinding> changed;
};

FindingChanges CompareFindings(const std::vector<Finding>& before, const std::vector<Finding>& after,
                               const NodeMatching& matching);

}  // namespace nodetools
