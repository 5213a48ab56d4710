// The review page's changes: what `diff --json` gives for the two maps its
// cores hold, in two parts: the nodes' and links' changes, found as soon as
// both maps are decoded, and the findings fixed, new and changed, once both
// are checked, each with its own settings. Built into the page's core and
// natively, for its tests.
#pragma once

#include <string>

#include "diff/map_diff.h"
#include "page_core/page_core.h"

namespace nodetools {

// Both cores decoded (a new core is).
MapDiff ReviewChanges(const PageCore& old_core, const PageCore& new_core, const DiffOptions& options);
// `diff --json`'s object without its findings' members.
std::string ReviewChangesJson(const PageCore& old_core, const PageCore& new_core, const MapDiff& changes);
// Both cores checked (PageCore::Check) since `changes` was found: the
// findings' members, as one object.
std::string ReviewFindingsJson(const PageCore& old_core, const PageCore& new_core, const MapDiff& changes);

}  // namespace nodetools
