// The options that set check's limits, shared by the commands that run the
// checks (`check`, `draw --mark`, `view`, `diff`, `fix`), and the settings each map gets
// from them and from its nodetools.toml.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <CLI/CLI.hpp>

#include "checks/findings.h"
#include "config/check_config.h"
#include "report/review.h"

namespace nodetools {

// Limits given on the command line; they win over the config file's.
struct ThresholdOverrides {
  std::optional<double> min_spacing;
  std::optional<double> max_link;
  std::optional<double> max_climb;
  std::optional<double> max_fall;
};

// --min-spacing, --max-link, --max-climb and --max-fall: finite lengths in
// world units (NaN, which would pass any range test, is refused).
void AddThresholdOptions(CLI::App& command, ThresholdOverrides& overrides);
// The same options setting the limits directly, for commands that read no config file.
void AddThresholdOptions(CLI::App& command, CheckOptions& options);

// The limits one map is checked with: the command line's, else its config
// file's, else the defaults.
CheckOptions ResolveThresholds(const ThresholdOverrides& overrides, const CheckConfig& config);

// What one map is checked and reviewed with.
struct MapSettings {
  CheckOptions options;
  FindingRules rules;
};

// The settings of the map at `path` from its nodetools.toml (for draw,
// view, diff and fix); the message when that file cannot be used.
std::variant<MapSettings, std::string> SettingsForMap(const std::string& path, const ThresholdOverrides& overrides);

// The findings `check` reports for a map with these settings (not the
// accepted ones): what draw --mark and view show.
MapReport ReportedFindings(const NodeGraph& graph, const MapSettings& settings);

}  // namespace nodetools
