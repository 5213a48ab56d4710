// The two forms of `diff`: text (a summary line as `git diff --stat` gives,
// then one line per change, the findings as compiler-style lines) and one
// JSON document whose findings are shaped as in `check --json` (written by
// the core, page_core/diff_json.h).
#pragma once

#include <string>

#include "page_core/diff_json.h"

namespace nodetools {

// Empty when nothing changed.
std::string DiffText(const DiffReport& report);

}  // namespace nodetools
