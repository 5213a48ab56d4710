// The findings of check that a change fixed, introduced or changed, paired
// by their kinds' identities (report/finding_pairs) with the old map's slots
// taken to their new numbers: a piece that grew or shrank, a path that got
// longer, a crowded cell that lost a node is that finding changed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "checks/findings.h"

namespace nodetools {

struct ChangedFinding {
  Finding before, after;
};

struct FindingChanges {
  std::vector<Finding> fixed;           // in the old map only, in the old map's order
  std::vector<Finding> introduced;      // in the new map only, in the new map's order
  std::vector<ChangedFinding> changed;  // in the new map's order
};

// `new_of_old`: per old slot, its slot in the new map, or -1 when it has none.
FindingChanges CompareFindings(const std::vector<Finding>& before, const std::vector<Finding>& after,
                               std::span<const int32_t> new_of_old);

}  // namespace nodetools
