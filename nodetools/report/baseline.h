// Baselines: the findings of an earlier run, so that a run reports only new
// ones. A finding is matched by its map and its kind's identity (its slots,
// its cell, its links, or for a piece the nodes it shares: report/
// finding_pairs), not by order or message; maps are named by their path
// from the baseline's folder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "report/finding_pairs.h"
#include "report/review.h"

namespace nodetools {

struct BaselineEntry {
  std::string map;  // empty once the entry is in a Baseline, which keys its entries by map
  std::string kind;
  std::vector<int32_t> slots;                // sorted, without repeats
  std::optional<Cell> cell;                  // a crowded cell's
  std::optional<std::vector<int32_t>> path;  // a one-way path's slots in order
  auto operator<=>(const BaselineEntry&) const = default;
};

// The entries of one map.
using MapBaseline = std::span<const BaselineEntry>;

class Baseline {
 public:
  void Add(BaselineEntry entry);
  // One map's entries, for matching that map's findings.
  MapBaseline ForMap(const std::string& map) const;
  // Every entry, sorted: the file's text, one finding per line.
  std::string Text() const;

 private:
  std::map<std::string, std::vector<BaselineEntry>> maps_;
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
// Moves the findings paired with an entry of `baseline` out of the reported
// ones (each entry pairs with one finding), counting them.
void LeaveOutBaseline(ReviewedMap& reviewed, MapBaseline baseline);

}  // namespace nodetools
