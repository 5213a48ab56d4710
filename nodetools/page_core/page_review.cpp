// The changes between the maps of two page cores, as `diff --json` writes them.
#include "page_core/page_review.h"

#include "page_core/diff_json.h"
#include "report/finding_changes.h"

namespace nodetools {

std::string ReviewJson(const PageCore& old_core, const PageCore& new_core, const DiffOptions& options) {
  const NodeGraph& old_map = old_core.CurrentGraph();
  const NodeGraph& new_map = new_core.CurrentGraph();
  const MapDiff changes = DiffMaps(old_map, new_map, options);
  const FindingChanges findings =
      CompareFindings(old_core.Report().findings, new_core.Report().findings, changes.matching.new_of_old);
  return DiffJson({old_map, new_map, changes, findings});
}

}  // namespace nodetools
