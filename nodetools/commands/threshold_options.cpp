// Validation of the length options of the checks.
#include "commands/threshold_options.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace nodetools {

namespace {

// A finite decimal number, above zero or (with `zero_allowed`) at least zero.
CLI::Validator Length(bool zero_allowed) {
  const std::string want = zero_allowed ? "a finite length of 0 or more" : "a finite length above 0";
  return CLI::Validator(
      [zero_allowed, want](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        const bool read = end != text.c_str() && *end == '\0' && std::isfinite(value);
        if (read && (zero_allowed ? value >= 0 : value > 0)) return "";
        return "expected " + want + ", not " + text;
      },
      zero_allowed ? "UNITS>=0" : "UNITS>0", "LENGTH");
}

}  // namespace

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
}

}  // namespace nodetools
