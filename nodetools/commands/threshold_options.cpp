// The length options of the checks, and the settings a map gets from them
// and its config file.
#include "commands/threshold_options.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "checks/check_map.h"

namespace nodetools {

namespace {

// A finite decimal number, above zero or (with `zero_allowed`) at least zero.
CLI::Validator Length(bool zero_allowed) {
  // The lambda copies `want` and `zero_allowed`, because the validator is kept by its option and
  // runs after this function has returned.
  const std::string want = zero_allowed ? "a finite length of 0 or more" : "a finite length above 0";
  return CLI::Validator(
      [zero_allowed, want](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // strtod stops at the first character it cannot use: an unmoved `end` means no number, and
        // anything but the terminator there refuses "8units". isfinite refuses "nan", "inf" and
        // "1e999", which overflows to infinity.
        const bool read = end != text.c_str() && *end == '\0' && std::isfinite(value);
        // An empty string tells CLI11 that the value is accepted; other text is the error it
        // shows. "0" passes only with zero_allowed.
        if (read && (zero_allowed ? value >= 0 : value > 0)) return "";
        return "expected " + want + ", not " + text;
      },
      zero_allowed ? "UNITS>=0" : "UNITS>0", "LENGTH");
}

constexpr const char* MAX_CLIMB_HELP =
    "mends: the most a walkable link rises (default: the largest rise of a two-way link)";
constexpr const char* MAX_FALL_HELP =
    "mends: the most a walkable link falls (default: the largest fall of a one-way link, at least --max-climb)";

}  // namespace

// Each callback sets its optional only when the option is given, so an absent one stays empty and
// ResolveThresholds can fall back to the config file. The callbacks hold `overrides` by reference,
// so it must outlive the parse.
void AddThresholdOptions(CLI::App& command, ThresholdOverrides& overrides) {
  command
      .add_option_function<double>(
          "--min-spacing", [&overrides](const double& value) { overrides.min_spacing = value; },
          "stacked-nodes: nodes closer than this in 3D (default: 8; 0 turns the check off)")
      ->check(Length(true));
  command
      .add_option_function<double>(
          "--max-link", [&overrides](const double& value) { overrides.max_link = value; },
          "long-link: links longer than this in 3D (default: four times the median link)")
      ->check(Length(false));
  command
      .add_option_function<double>(
          "--max-climb", [&overrides](const double& value) { overrides.max_climb = value; }, MAX_CLIMB_HELP)
      ->check(Length(true));
  command
      .add_option_function<double>(
          "--max-fall", [&overrides](const double& value) { overrides.max_fall = value; }, MAX_FALL_HELP)
      ->check(Length(true));
}

// Here an option that is not given leaves the value already in `options`. capture_default_str puts
// the current min_spacing into the help, so that text names no default itself.
void AddThresholdOptions(CLI::App& command, CheckOptions& options) {
  command
      .add_option("--min-spacing", options.min_spacing,
                  "stacked-nodes: nodes closer than this in 3D (0 turns the check off)")
      ->check(Length(true))
      ->capture_default_str();
  command
      .add_option("--max-link", options.max_link,
                  "long-link: links longer than this in 3D (default: four times the median link)")
      ->check(Length(false));
  command.add_option("--max-climb", options.max_climb, MAX_CLIMB_HELP)->check(Length(true));
  command.add_option("--max-fall", options.max_fall, MAX_FALL_HELP)->check(Length(true));
}

CheckOptions ResolveThresholds(const ThresholdOverrides& overrides, const CheckConfig& config) {
  CheckOptions options;
  // The optionals are tested for presence, not value, so --min-spacing 0 wins over 16 in the
  // config file. With neither given, the default in CheckOptions stays.
  if (const auto spacing = overrides.min_spacing ? overrides.min_spacing : config.min_spacing)
    options.min_spacing = *spacing;
  // These limits may stay empty: --max-link 500 beats 300 from the config file, and with neither
  // the checks get no value.
  options.max_link = overrides.max_link ? overrides.max_link : config.max_link;
  options.max_climb = overrides.max_climb ? overrides.max_climb : config.max_climb;
  options.max_fall = overrides.max_fall ? overrides.max_fall : config.max_fall;
  return options;
}

std::variant<MapSettings, std::string> SettingsForMap(const std::string& path, const ThresholdOverrides& overrides) {
  auto config = CheckConfigFor(path);
  if (auto* error = std::get_if<std::string>(&config)) return *error;
  const CheckConfig& found = std::get<CheckConfig>(config);
  // The command line touches only the limits; the rules come from the config file alone and are
  // copied, since `config` ends with this call.
  return MapSettings{ResolveThresholds(overrides, found), found.rules};
}

}  // namespace nodetools

namespace nodetools {

// The limits act first, in CheckGraph, and the rules then act on its findings in Review.
MapReport ReportedFindings(const NodeGraph& graph, const MapSettings& settings) {
  return Review(CheckGraph(graph, settings.options), settings.rules).report;
}

}  // namespace nodetools
