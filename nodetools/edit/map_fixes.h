// The mends of `nodetools fix` that need no human: entries that cannot be
// links (outside the table, to unused slots, to the node itself, repeated)
// removed, and on request nodes at one position merged and the suggested
// bridges of `check` added.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "node_image.h"

namespace nodetools {

enum class FixKind { OutsideTable, UnusedTarget, SelfLink, Repeated, MergedStacked, Bridge };

struct Fix {
  FixKind kind;
  int32_t slot;    // the node changed
  int32_t target;  // the entry removed, the slot merged into `slot`, or the bridge's other end
};

struct FixOptions {
  bool merge_stacked = false;
  // With it set: the links (from, to) to add to the otherwise mended map,
  // e.g. the suggestions of `check`; each one that is not there and fits is added.
  std::function<std::vector<std::pair<int32_t, int32_t>>(const NodeImage&)> bridges;
};

struct FixRun {
  std::vector<Fix> fixes;
  std::vector<std::string> notes;  // mends that could not be made
};

// Mends `image` in place: the bad entries removed, then stacked nodes
// merged (lowest slot kept), then the bridges added.
FixRun FixMap(NodeImage& image, const FixOptions& options);

// "outside-table", "unused-slot", ... for JSON.
const char* FixKindName(FixKind kind);
// "slot 12: removed entry 5000 (outside the table)".
std::string FixText(const Fix& fix);

}  // namespace nodetools
