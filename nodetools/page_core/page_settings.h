// What the page's core checks a map with, carried in the page as JSON: the
// limits of check as the command line and the map's nodetools.toml set them
// (a limit not set is worked out from the map, after every edit, as check
// does), and the rules: select, ignore, severities per kind and the accept
// entries that name this map. The command writes it, the core in the page
// reads it: one writer and one reader for both hosts.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "checks/findings.h"
#include "report/review.h"

namespace nodetools {

struct PageSettings {
  CheckOptions options;
  FindingRules rules;
};

// `path` is the map's: only the accept entries whose pattern names it are
// carried (the page cannot match folders).
nlohmann::json PageSettingsJson(const CheckOptions& options, const FindingRules& rules, const std::string& path);
// The settings back; what is missing or malformed keeps its default.
PageSettings PageSettingsFromJson(const nlohmann::json& settings);

// The registry of finding kinds as these rules make it: per kind its name,
// the severity they give it, whether they report it at all, its mark,
// summary and explanation; in the registry's order.
nlohmann::json KindsJson(const FindingRules& rules);

}  // namespace nodetools
