// The graph model every nodetools command shares: one value per map, built
// from the node file's bytes by the common decoder, with every used slot a
// node (the highest one included) and the links split into usable edges and
// broken entries.
#pragma once

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "NodeMachine.h"

namespace nodetools {

class NodeGraph {
 public:
  // Decodes a complete version-1 image (NODE_FILE_BYTES or more bytes).
  NodeGraph(std::string path, const unsigned char* bytes);

  const std::string& Path() const { return path_; }
  bool IsUsed(int32_t slot) const { return slot >= 0 && slot < NODE_SLOTS && used_[static_cast<std::size_t>(slot)]; }
  const Vector& Position(int32_t slot) const { return table_[static_cast<std::size_t>(slot)].origin; }
  const tNode& Record(int32_t slot) const { return table_[static_cast<std::size_t>(slot)]; }
  // Used slots in increasing order.
  const std::vector<int32_t>& Nodes() const { return nodes_; }

  // Link entries of `slot` before the first negative one, as stored.
  std::span<const int32_t> Entries(int32_t slot) const;
  // Distinct other used nodes that `slot` links to, in stored order.
  std::span<const int32_t> Out(int32_t slot) const { return Span(out_targets_, out_begin_, slot); }
  // Distinct other used nodes that link to `slot`, in increasing order.
  std::span<const int32_t> In(int32_t slot) const { return Span(in_sources_, in_begin_, slot); }
  // Per edge of Out(slot), in the same order, whether its target links back.
  std::span<const char> LinksBack(int32_t slot) const {
    const auto s = static_cast<std::size_t>(slot);
    return {out_back_.data() + out_begin_[s], static_cast<std::size_t>(out_begin_[s + 1] - out_begin_[s])};
  }
  // A node has at most NEIGHBOUR_SLOTS edges out: a scan of them is as
  // quick as any set.
  bool HasEdge(int32_t from, int32_t to) const {
    const std::span<const int32_t> out = Out(from);
    return std::find(out.begin(), out.end(), to) != out.end();
  }

  // Every entry before the first negative one over all used slots.
  int32_t LinkEntryCount() const { return link_entries_; }
  // Edges between distinct used nodes, duplicates counted once.
  int32_t EdgeCount() const { return static_cast<int32_t>(out_targets_.size()); }

 private:
  void BuildEdges();
  static std::span<const int32_t> Span(const std::vector<int32_t>& items, const std::vector<int32_t>& begin,
                                       int32_t slot) {
    const auto s = static_cast<std::size_t>(slot);
    return {items.data() + begin[s], static_cast<std::size_t>(begin[s + 1] - begin[s])};
  }

  std::string path_;
  std::vector<tNode> table_;  // NODE_SLOTS records, on the heap so the graph moves cheaply
  std::bitset<NODE_SLOTS> used_;
  std::vector<int32_t> nodes_;
  std::vector<int32_t> entry_count_;
  int32_t link_entries_ = 0;
  // Compressed adjacency: the edges of slot s are targets[begin[s]..begin[s+1]).
  std::vector<int32_t> out_begin_, out_targets_, in_begin_, in_sources_;
  std::vector<char> out_back_;  // per out edge: whether its target links back
};

// A node file as read from disk: its graph, or the one-line message that
// refuses it (cannot be opened, not a regular file, truncated, another
// version word). A FIFO or device is refused without waiting on it.
using LoadedMap = std::variant<NodeGraph, std::string>;
LoadedMap LoadNodeGraph(const std::string& path);
// The same for bytes already in memory (`path` only names them).
LoadedMap DecodeNodeGraph(const std::string& path, const unsigned char* bytes, std::size_t size);

// Calls visit(from, to, two_way) once per linked pair of nodes: every
// one-way edge, and every two-way pair once, from its lower slot; in slot
// order, then stored link order.
template <typename Visit>
void ForEachLinkedPair(const NodeGraph& graph, Visit&& visit) {
  for (int32_t slot : graph.Nodes()) {
    const std::span<const int32_t> out = graph.Out(slot);
    const std::span<const char> back = graph.LinksBack(slot);
    for (std::size_t i = 0; i < out.size(); i++) {
      const bool two_way = back[i] != 0;
      if (two_way && out[i] < slot) continue;
      visit(slot, out[i], two_way);
    }
  }
}

// Breadth-first depth in links from `start` along edges; -1 where unreachable.
std::vector<int32_t> BreadthFirstDepths(const NodeGraph& graph, int32_t start);

// A coordinate that is NaN or infinite.
inline bool HasBadPosition(const Vector& p) {
  return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
}

}  // namespace nodetools
