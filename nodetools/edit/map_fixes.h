// The mends of `nodetools fix` that need no human: entries that cannot be
// links (outside the table, to unused slots, to the node itself, repeated)
// removed, and on request nodes at one position merged and the suggested
// bridges of `check` added.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "checks/walk_limits.h"
#include "node_image.h"

namespace nodetools {

// What a fix mended, named as the finding kind it mends (a bridge mends an
// area); FixKindName gives the words fix prints for each.
enum class FixKind { link_out_of_table, link_to_empty_slot, self_link, duplicate_link, stacked_nodes, bridge };

struct Fix {
  FixKind kind;
  int32_t slot;    // the node changed
  int32_t target;  // the entry removed, the slot merged into `slot`, or the bridge's other end
  double length = std::numeric_limits<double>::quiet_NaN();  // a bridge's length and rise; a merge's distance
  double rise = std::numeric_limits<double>::quiet_NaN();
};

// A link to add, with what it measures.
struct Bridge {
  int32_t from, to;
  double length, rise;
};

// The mends to make: the merges of stacked copies first, then the links.
struct MendPlan {
  std::vector<SuggestedMerge> merges;
  std::vector<Bridge> bridges;
};

struct FixOptions {
  bool merge_stacked = false;
  double merge_spacing = 0;  // nodes closer than this are stacked; 0: only those at one position
  bool remove_bad_entries = true;
  // With it set: the merges and links that mend the otherwise mended map,
  // e.g. the suggestions of `check`; each merge made as `merge` of edit
  // makes it, then each link that is not there and fits added.
  std::function<MendPlan(const NodeImage&)> bridges;
  // With it set: of the bridges `added` to `before` giving `after`, those
  // that must be left out (index, why), e.g. for a finding they make.
  std::function<std::vector<std::pair<std::size_t, std::string>>(const NodeImage& before, const NodeImage& after,
                                                                 const std::vector<Bridge>& added)>
      refuse_bridges;
};

struct FixRun {
  std::vector<Fix> fixes;
  std::vector<std::string> notes;  // mends that could not be made
};

// Mends `image` in place: the bad entries removed, then stacked nodes
// merged (of each pair, nearest first, the node KeptOfPair names kept), then
// the merges of the bridges' plan made and the bridges added, again without
// those refused until none is.
FixRun FixMap(NodeImage& image, const FixOptions& options);

// "outside-table", "unused-slot", ... for JSON.
const char* FixKindName(FixKind kind);
// "slot 12: removed entry 5000 (outside the table)".
std::string FixText(const Fix& fix);

}  // namespace nodetools
