// --tolerance and --by-position.
#include "commands/diff_options.h"

#include <cmath>
#include <cstdlib>

namespace nodetools {

namespace {

// A finite distance of 0 or more (NaN passes CLI11's own range checks).
CLI::Validator Tolerance() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // end still at the start means that no number was read, as for an empty text; a character
        // left over, as in "12u", refuses too. strtod accepts "inf" and "nan", hence isfinite. To
        // CLI11 an empty result means valid.
        if (end != text.c_str() && *end == '\0' && std::isfinite(value) && value >= 0) return "";
        return "expected a finite distance of 0 or more, not " + text;
      },
      "UNITS>=0", "TOLERANCE");
}

}  // namespace

void AddDiffOptions(CLI::App& command, DiffOptions& options) {
  // CLI11 keeps references to these fields and fills them when it parses, so `options` must
  // outlive the parsing.
  command.add_option("--tolerance", options.tolerance, "A node moved when its position changed by more")
      ->check(Tolerance())
      ->capture_default_str();
  command.add_flag("--by-position", options.by_position,
                   "Match nodes by position instead of by slot (for renumbered slots)");
}

}  // namespace nodetools
