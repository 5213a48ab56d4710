// The review page's changes: what `diff --json` gives for the two maps its
// cores hold, each checked with its own settings. Built into the page's
// core and natively, for its tests.
#pragma once

#include <string>

#include "diff/map_diff.h"
#include "page_core/page_core.h"

namespace nodetools {

// Both cores decoded and checked (PageCore::Check).
std::string ReviewJson(const PageCore& old_core, const PageCore& new_core, const DiffOptions& options);

}  // namespace nodetools
