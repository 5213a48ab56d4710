// nodetools.toml: the settings of check for the maps in its folder and
// below: limits, the kinds chosen, severities per kind and accepted findings.
// A map takes the file in its own folder or the nearest parent, as linters
// find theirs.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "report/review.h"

namespace nodetools {

inline constexpr const char* CONFIG_FILE_NAME = "nodetools.toml";

struct CheckConfig {
  std::string path;  // the file read; empty: none (every setting at its default)
  std::optional<double> min_spacing;
  std::optional<double> max_link;
  std::optional<double> max_climb;
  std::optional<double> max_fall;
  FindingRules rules;
};

// Reads one file; the message ("FILE:LINE: what is wrong") when it cannot be used.
std::variant<CheckConfig, std::string> ReadCheckConfig(const std::string& path);

// The nodetools.toml of a map (or, for "-", of the current folder): in its
// folder or the nearest parent; none when there is none up to the root.
std::optional<std::string> FindCheckConfig(const std::string& map_path);

// FindCheckConfig then ReadCheckConfig; no file gives the defaults.
std::variant<CheckConfig, std::string> CheckConfigFor(const std::string& map_path);

}  // namespace nodetools
