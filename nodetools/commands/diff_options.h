// How two versions of a map are matched: --tolerance and --by-position,
// shared by `diff` and the review page of `view`.
#pragma once

#include <CLI/CLI.hpp>

#include "diff/map_diff.h"

namespace nodetools {

void AddDiffOptions(CLI::App& command, DiffOptions& options);

}  // namespace nodetools
