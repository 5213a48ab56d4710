// The options that set check's limits, shared by the commands that run the
// checks (`check`, and `view` so that its page can match a check run).
#pragma once

#include <CLI/CLI.hpp>

#include "checks/findings.h"

namespace nodetools {

// --min-spacing and --max-link: finite lengths in world units (NaN, which
// would pass any range test, is refused).
void AddThresholdOptions(CLI::App& command, CheckOptions& options);

}  // namespace nodetools
