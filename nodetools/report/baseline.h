// Baselines: the findings of an earlier run, so that a run reports only new
// ones. A finding is matched by its map, its kind and its set of slots, not
// by order or message; maps are named by their path from the baseline's folder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "report/review.h"

namespace nodetools {

struct BaselineEntry {
  std::string map;
  std::string kind;
  std::vector<int32_t> slots;  // sorted, without repeats
  auto operator<=>(const BaselineEntry&) const = default;
};

// How many findings of each kind and slot set one map had.
using MapBaseline = std::map<std::tuple<std::string, std::vector<int32_t>>, int32_t>;

class Baseline {
 public:
  void Add(BaselineEntry entry);
  // A copy of one map's entries, for matching that map's findings.
  MapBaseline ForMap(const std::string& map) const;
  // Every entry, sorted: the file's text, one finding per line.
  std::string Text() const;

 private:
  std::map<std::string, MapBaseline> maps_;
};

// The name a map has in a baseline file at `baseline_path`.
std::string BaselineMapName(const std::string& map_path, const std::string& baseline_path);
// The entries of every finding of a report (a damaged file's finding is left out).
std::vector<BaselineEntry> BaselineEntries(const MapReport& report, const std::string& map_name);
// A map's name as a baseline holds it: JSON strings hold only UTF-8, so a
// byte that is not part of a valid UTF-8 sequence (or a NUL) is written as
// a NUL and two hex digits ("\u0000ff" in the file). A file name never holds
// a NUL, so a valid UTF-8 name is written as it is, and no two names alike.
std::string EscapedMapName(std::string_view name);
// The name again, or nothing when a NUL is not followed by two hex digits.
std::optional<std::string> UnescapedMapName(std::string_view text);
// Reads a baseline file (at most 128 MiB); the message says why it cannot be used.
std::variant<Baseline, std::string> ReadBaseline(const std::string& path);
// Moves the findings found in `baseline` out of the reported ones (each
// entry matches one finding), counting them.
void LeaveOutBaseline(ReviewedMap& reviewed, MapBaseline baseline);

}  // namespace nodetools
