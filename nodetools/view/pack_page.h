// The index of a pack of maps (nodetools view DIR -o OUTDIR): a summary
// line, then one row per map with its picture, counts and worst kinds,
// sortable and filterable, each name a link to the map's own page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nodetools {

// One map of the pack, as its check reported it.
struct PackRow {
  std::string file;    // as named on the command line or found in a folder
  std::string page;    // its page, relative to the index; empty: none (damaged)
  std::string reason;  // a damaged map's: why it was not checked
  int32_t nodes = 0, links = 0, errors = 0, warnings = 0, notes = 0;
  int32_t in_baseline = 0;              // findings left out as already in the baseline
  std::vector<std::string> kinds;       // every kind reported, in the order found
  std::vector<std::string> severities;  // those reported, the most severe first
  std::string worst;                    // the kinds of the worst severity, with counts
  std::string picture;                  // an <img> element; empty for a damaged map
};

// The whole index page; `summary` the total line.
std::string PackIndex(const std::vector<PackRow>& rows, const std::string& summary);

}  // namespace nodetools
