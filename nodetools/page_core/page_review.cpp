// The changes between the maps of two page cores, as `diff --json` writes them.
#include "page_core/page_review.h"

#include "page_core/diff_json.h"
#include "report/finding_changes.h"

namespace nodetools {

MapDiff ReviewChanges(const PageCore& old_core, const PageCore& new_core, const DiffOptions& options) {
  return DiffMaps(old_core.CurrentGraph(), new_core.CurrentGraph(), options);
}

std::string ReviewChangesJson(const PageCore& old_core, const PageCore& new_core, const MapDiff& changes) {
  return ChangesJson(old_core.CurrentGraph(), new_core.CurrentGraph(), changes);
}

std::string ReviewFindingsJson(const PageCore& old_core, const PageCore& new_core, const MapDiff& changes) {
  return FindingChangesJson(
      CompareFindings(old_core.Report().findings, new_core.Report().findings, changes.matching.new_of_old));
}

}  // namespace nodetools
