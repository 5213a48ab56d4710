// Reads nodetools.toml with toml++ and finds the one that applies to a map.
// Unknown keys, kinds and severities are errors: a typing mistake must not
// quietly turn a setting off.
#include "config/check_config.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

// toml++ compiled into this file rather than taken from its shared library:
// nodetools carries its own C++ runtime, which must not meet another one's
// exceptions and allocations. Errors come back as values.
#define TOML_HEADER_ONLY 1
// Has to be defined before toml.h is included. With 0, parse_file hands back a result that
// ReadCheckConfig tests instead of throwing; ConfigError is this file's own exception and stays
// inside it.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include "format/quoted_name.h"

namespace nodetools {

namespace fs = std::filesystem;

namespace {

// A mistake in the file, at the line of the node it concerns.
struct ConfigError {
  std::string message;
  toml::source_position where;
  // Copies the start position out of the node, so `node` must not be null but need not outlive the
  // error.
  ConfigError(std::string text, const toml::node* node) : message(std::move(text)), where(node->source().begin) {}
};

std::string Quoted(std::string_view key) { return "'" + std::string(key) + "'"; }

double Length(const toml::node& node, std::string_view key, bool zero_allowed) {
  // Integers and floats both count as numbers; a string or a boolean leaves this empty and falls
  // through to the error.
  const std::optional<double> value = node.is_number() ? node.value<double>() : std::nullopt;
  // TOML can spell inf and nan, so a number alone is not enough: both are refused here.
  if (value && std::isfinite(*value) && (zero_allowed ? *value >= 0 : *value > 0)) return *value;
  throw ConfigError{
      Quoted(key) + " takes " + (zero_allowed ? "a finite length of 0 or more" : "a finite length above 0"), &node};
}

std::string Text(const toml::node& node, std::string_view key) {
  if (const auto* text = node.as_string()) return text->get();
  throw ConfigError{Quoted(key) + " takes a string", &node};
}

Kind KindOf(const toml::node& node, std::string_view key) {
  const std::string name = Text(node, key);
  const std::optional<Kind> kind = ParseKind(name);
  if (!kind) throw ConfigError{"unknown kind " + Quoted(name) + " in " + Quoted(key), &node};
  return *kind;
}

Severity SeverityOf(const toml::node& node, std::string_view key) {
  const std::optional<Severity> severity = ParseSeverity(Text(node, key));
  if (!severity) throw ConfigError{Quoted(key) + " takes \"error\", \"warning\" or \"note\"", &node};
  return *severity;
}

// The reference points into the parsed document and holds only while ReadCheckConfig keeps that
// alive; the same goes for Table.
const toml::array& Array(const toml::node& node, std::string_view key) {
  if (const auto* array = node.as_array()) return *array;
  throw ConfigError{Quoted(key) + " takes an array", &node};
}

const toml::table& Table(const toml::node& node, std::string_view key) {
  if (const auto* table = node.as_table()) return *table;
  throw ConfigError{Quoted(key) + " takes a table", &node};
}

// Kind names or severities.
std::vector<Selector> Selectors(const toml::node& node, std::string_view key) {
  std::vector<Selector> selectors;
  for (const toml::node& item : Array(node, key)) {
    const std::string name = Text(item, key);
    const std::optional<Selector> selector = ParseSelector(name);
    // The error points at the item, not the array, so in a list spread over several lines the
    // message gives the line of the wrong name.
    if (!selector) throw ConfigError{"unknown kind or severity " + Quoted(name) + " in " + Quoted(key), &item};
    selectors.push_back(*selector);
  }
  return selectors;
}

std::vector<int32_t> Slots(const toml::node& node) {
  std::vector<int32_t> slots;
  for (const toml::node& item : Array(node, "slots")) {
    // is_integer is asked first because toml++ would convert a whole float: 3.0 is refused, 3 is
    // taken. The range check below also makes the narrowing to int32_t lossless.
    const std::optional<int64_t> slot = item.is_integer() ? item.value<int64_t>() : std::nullopt;
    if (!slot || *slot < 0 || *slot >= NODE_SLOTS) throw ConfigError{"a slot is a whole number from 0 to 4095", &item};
    slots.push_back(static_cast<int32_t>(*slot));
  }
  // unique drops only neighbouring repeats, so the sort must come first: [5, 3, 5] becomes [3, 5,
  // 5], then [3, 5].
  std::sort(slots.begin(), slots.end());
  slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
  return slots;
}

AcceptedFinding Accept(const toml::node& node, const std::string& base) {
  AcceptedFinding entry{};
  entry.base = base;
  // A zeroed `kind` can't be told from one that was given, hence the separate flag. An empty `map`
  // needs none, since an empty string is refused like a missing one.
  bool has_kind = false;
  for (const auto& [key, value] : Table(node, "accept")) {
    if (key == "map") entry.map = Text(value, "map");
    else if (key == "kind") {
      entry.kind = KindOf(value, "kind");
      has_kind = true;
    } else if (key == "slots") entry.slots = Slots(value);
    else if (key == "reason") entry.reason = Text(value, "reason");
    else throw ConfigError{"unknown key " + Quoted(key.str()) + " in an [[accept]] entry", &value};
  }
  // A missing key has no line of its own, so the error takes the entry's. `slots` and `reason` may
  // be left out and stay empty.
  if (entry.map.empty() || !has_kind) throw ConfigError{"an [[accept]] entry needs 'map' and 'kind'", &node};
  return entry;
}

void ReadKey(std::string_view key, const toml::node& value, CheckConfig& config, const std::string& base) {
  if (key == "min-spacing") {
    config.min_spacing = Length(value, key, true);
  } else if (key == "max-link") {
    // The one limit that refuses 0; the other three accept it.
    config.max_link = Length(value, key, false);
  } else if (key == "max-climb") {
    config.max_climb = Length(value, key, true);
  } else if (key == "max-fall") {
    config.max_fall = Length(value, key, true);
  } else if (key == "select") {
    config.rules.select = Selectors(value, key);
  } else if (key == "ignore") {
    config.rules.ignore = Selectors(value, key);
  } else if (key == "severity") {
    for (const auto& [name, severity] : Table(value, key)) {
      const std::optional<Kind> kind = ParseKind(name.str());
      if (!kind) throw ConfigError{"unknown kind " + Quoted(name.str()) + " in [severity]", &severity};
      // The kind's name is passed as the key, so a bad value is reported against that kind rather
      // than against "severity".
      config.rules.severities.emplace_back(*kind, SeverityOf(severity, name.str()));
    }
  } else if (key == "accept") {
    for (const toml::node& entry : Array(value, key)) config.rules.accept.push_back(Accept(entry, base));
  } else {
    throw ConfigError{"unknown key " + Quoted(key), &value};
  }
}

std::string Place(const std::string& path, const toml::source_position& where) {
  return QuotedName(path) + ":" + std::to_string(where.line) + ": ";
}

}  // namespace

std::variant<CheckConfig, std::string> ReadCheckConfig(const std::string& path) {
  CheckConfig config;
  config.path = path;
  // A bare "nodetools.toml" has an empty parent path, which is passed on as ".";
  // "maps/nodetools.toml" gives "maps".
  const std::string base = fs::path(path).parent_path().string();
  const toml::parse_result parsed = toml::parse_file(path);
  if (!parsed) return Place(path, parsed.error().source().begin) + std::string(parsed.error().description());
  try {
    // The first mistake ends the reading, and the half-filled config is dropped in favour of the
    // message.
    for (const auto& [key, value] : parsed.table()) ReadKey(key.str(), value, config, base.empty() ? "." : base);
  } catch (const ConfigError& error) {
    return Place(path, error.where) + error.message;
  }
  return config;
}

std::optional<std::string> FindCheckConfig(const std::string& map_path) {
  std::error_code error;
  // Made absolute so that the climb can reach the root even from a relative map path.
  const fs::path start = map_path == "-" ? fs::current_path(error) : fs::absolute(map_path, error).parent_path();
  if (error) return std::nullopt;
  // Normalized first because parent_path works on the text alone: from "/a/b/../c" it would climb
  // through "/a/b", which is not a parent of "/a/c".
  for (fs::path folder = start.lexically_normal();; folder = folder.parent_path()) {
    const fs::path candidate = folder / CONFIG_FILE_NAME;
    // A folder of that name, or a candidate that can't be examined, counts as not found and the
    // climb goes on.
    if (fs::is_regular_file(candidate, error)) return candidate.string();
    // The root is its own parent, which ends the loop; tested after the candidate, so a file in
    // the root is still found.
    if (folder == folder.parent_path() || folder.empty()) return std::nullopt;
  }
}

std::variant<CheckConfig, std::string> CheckConfigFor(const std::string& map_path) {
  const std::optional<std::string> path = FindCheckConfig(map_path);
  if (!path) return CheckConfig{};
  // The nearest file alone decides: a mistake in it is returned as an error, with no fallback to a
  // file further up or to the defaults.
  return ReadCheckConfig(*path);
}

}  // namespace nodetools
