// The merge as applying both sides' edits in turn. Each node has an
// identity: its slot in the base, or "the node a side added in slot N" (a
// slot that a side emptied and filled again holds a new node). Each side's
// edits are read from base -> side as a list (adds, merges, deletes, moves,
// bits, links, unlinks); where the file reads more than one way (a deleted
// node or one merged into another, a node moved and relinked or deleted
// and its slot filled by an add, nodes merged into one node directly or
// one into the other first), every plausible reading is tried. Both
// lists are applied to the base in both orders: the merge is clean when
// every order that applies, under every reading, gives one graph. Pure:
// images in, a verdict out.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "node_image.h"

namespace nodetools {

// A node of a graph laid out in slots: its position, bits and the set of
// its link targets (slots, or the stored value of an entry that leads to
// no node).
struct PlacedNode {
  std::array<uint32_t, 3> origin{};
  int32_t bits = 0;
  std::vector<int64_t> links;  // ascending, each once
  bool operator==(const PlacedNode&) const = default;
};
using PlacedGraph = std::vector<std::optional<PlacedNode>>;  // one per slot

PlacedGraph PlacedGraphOf(const NodeImage& image);

struct ModelConflict {
  int32_t slot = 0;
  std::string reason;
};

struct ModelVerdict {
  bool clean = false;
  bool both_orders_apply = false;        // under some reading, both orders apply
  PlacedGraph graph;                     // when clean: the merged graph
  std::vector<ModelConflict> conflicts;  // when not: each slot whose outcome is not settled, in slot order
};

// `theirs_moved`: theirs' nodes added in a slot ours added in too, and the
// slot each lies in in the merged file.
ModelVerdict JudgeMerge(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs,
                        const std::map<int32_t, int32_t>& theirs_moved);

}  // namespace nodetools
