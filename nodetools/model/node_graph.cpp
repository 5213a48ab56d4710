// Builds the shared graph model from a decoded node table.
#include "model/node_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "model/node_file_read.h"

namespace nodetools {

// Decoding comes first, then one pass fills used_, nodes_ and the entry counts; BuildEdges runs
// last because it reads all of them.
NodeGraph::NodeGraph(std::string path, const unsigned char* bytes)
    : path_(std::move(path)), table_(NODE_SLOTS), entry_count_(NODE_SLOTS, 0) {
  DecodeNodeRecords(bytes, table_.data());
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const tNode& node = table_[static_cast<std::size_t>(slot)];
    // An unused slot keeps an entry count of 0, so its stored entries never reach Entries() or the
    // edges.
    if (node.origin == UNUSED_ORIGIN) continue;
    used_.set(static_cast<std::size_t>(slot));
    nodes_.push_back(slot);
    // The list ends at its first negative entry: 5, 9, -1, 7 counts 2, and the 7 is ignored.
    int32_t count = 0;
    while (count < NEIGHBOUR_SLOTS && node.iNeighbour[count] >= 0) count++;
    entry_count_[static_cast<std::size_t>(slot)] = count;
    link_entries_ += count;
  }
  BuildEdges();
}

// These are the raw entries, so self links, repeats and targets that are no used node are still
// among them. The span points into table_ and lasts only as long as the graph's storage.
std::span<const int32_t> NodeGraph::Entries(int32_t slot) const {
  const tNode& node = table_[static_cast<std::size_t>(slot)];
  return {node.iNeighbour, static_cast<std::size_t>(entry_count_[static_cast<std::size_t>(slot)])};
}

void NodeGraph::BuildEdges() {
  out_begin_.assign(NODE_SLOTS + 1, 0);
  in_begin_.assign(NODE_SLOTS + 1, 0);
  out_targets_.resize(static_cast<std::size_t>(link_entries_));  // at most one edge per entry
  // Per target, the last slot that linked to it: an entry repeating a
  // target of its slot is left out without searching the slot's edges.
  std::vector<int32_t> linked_from(NODE_SLOTS, -1);
  std::size_t edges = 0;
  for (int32_t slot : nodes_) {
    const auto s = static_cast<std::size_t>(slot);
    const std::size_t begin = edges;
    const int32_t* const entries = table_[s].iNeighbour;
    for (int32_t i = 0; i < entry_count_[s]; i++) {
      const auto target = static_cast<std::size_t>(entries[i]);  // entries before the end are not negative
      // The range test must stand before used_[target] and linked_from[target], which are indexed
      // without a check.
      if (target == s || target >= NODE_SLOTS || !used_[target] || linked_from[target] == slot) continue;
      linked_from[target] = slot;
      out_targets_[edges++] = static_cast<int32_t>(target);
      // Counts go one place above their slot, so that the running sums below turn them into start
      // offsets.
      in_begin_[target + 1]++;
    }
    out_begin_[s + 1] = static_cast<int32_t>(edges - begin);
  }
  out_targets_.resize(edges);
  // With out counts 2, 0, 3 for the first three slots, out_begin_ goes from 0, 2, 0, 3 to 0, 2, 2,
  // 5. Out() and In() give correct ranges only after this loop.
  for (std::size_t s = 0; s < NODE_SLOTS; s++) {
    out_begin_[s + 1] += out_begin_[s];
    in_begin_[s + 1] += in_begin_[s];
  }
  // Sources are visited in increasing slot order, so each In() list is sorted.
  in_sources_.resize(out_targets_.size());
  // A copy serves as the write cursors, since in_begin_ itself must keep the starts.
  std::vector<int32_t> fill(in_begin_.begin(), in_begin_.end() - 1);
  for (int32_t slot : nodes_) {
    for (int32_t target : Out(slot))
      in_sources_[static_cast<std::size_t>(fill[static_cast<std::size_t>(target)]++)] = slot;
  }
  // An edge links back when its target is among the slot's sources.
  out_back_.assign(out_targets_.size(), 0);
  // Marks carry the slot they were made for, so those left by earlier slots never match and no
  // clearing is needed.
  std::vector<int32_t> source_of(NODE_SLOTS, -1);
  for (int32_t slot : nodes_) {
    for (int32_t source : In(slot)) source_of[static_cast<std::size_t>(source)] = slot;
    const auto begin = static_cast<std::size_t>(out_begin_[static_cast<std::size_t>(slot)]);
    const std::span<const int32_t> out = Out(slot);
    for (std::size_t i = 0; i < out.size(); i++)
      out_back_[begin + i] = source_of[static_cast<std::size_t>(out[i])] == slot ? 1 : 0;
  }
}

LoadedMap DecodeNodeGraph(const std::string& path, const unsigned char* bytes, std::size_t size) {
  // The constructor takes no size, so the bytes must pass this test before it decodes them.
  std::string refusal = NodeFileRefusal(path, bytes, size);
  if (!refusal.empty()) return refusal;
  return NodeGraph(path, bytes);
}

LoadedMap LoadNodeGraph(const std::string& path) {
  const auto read = ReadNodeFile(path);
  if (const auto* refusal = std::get_if<std::string>(&read)) return *refusal;
  const std::string& bytes = std::get<FilePrefix>(read).bytes;
  return DecodeNodeGraph(path, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// `start` indexes the table unchecked and must lie in 0..NODE_SLOTS-1. A depth of 0 or more also
// marks a slot as queued, so each enters once, at its smallest depth.
std::vector<int32_t> BreadthFirstDepths(const NodeGraph& graph, int32_t start) {
  std::vector<int32_t> depth(NODE_SLOTS, -1);
  std::vector<int32_t> queue;
  queue.reserve(graph.Nodes().size());
  depth[static_cast<std::size_t>(start)] = 0;
  queue.push_back(start);
  for (std::size_t head = 0; head < queue.size(); head++) {
    const int32_t slot = queue[head];
    for (int32_t next : graph.Out(slot)) {
      if (depth[static_cast<std::size_t>(next)] >= 0) continue;
      depth[static_cast<std::size_t>(next)] = depth[static_cast<std::size_t>(slot)] + 1;
      queue.push_back(next);
    }
  }
  return depth;
}

}  // namespace nodetools
