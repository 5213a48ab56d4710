// A graph of nodes named by identity, and the edits of `nodetools edit` on
// it as the merge reads them from a side's file. An edit applies when every
// node it names still exists and no list grows past 16 targets; deleting
// or merging away a node that is already removed changes nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nodetools {

// A base node is its slot; a side's added node is SIDE_STRIDE * side +
// its slot in that side's file; an entry that leads to no node is RAW +
// its value.
using NodeId = int64_t;
constexpr NodeId SIDE_STRIDE = int64_t{1} << 32;
constexpr NodeId RAW_TARGET = 3 * SIDE_STRIDE;
constexpr NodeId NO_HEIR = -1;

// A set of nodes kept as an ascending vector: a node's links and holders
// are few, and the model copies whole graphs for every reading it tries,
// which a vector does in one allocation where a tree takes one per node.
class NodeSet {
 public:
  using const_iterator = std::vector<NodeId>::const_iterator;
  NodeSet() = default;
  // Takes nodes that are already ascending, each once.
  explicit NodeSet(std::vector<NodeId> ascending) : nodes_(std::move(ascending)) {}
  void insert(NodeId node) {
    const auto at = std::lower_bound(nodes_.begin(), nodes_.end(), node);
    if (at == nodes_.end() || *at != node) nodes_.insert(at, node);
  }
  void erase(NodeId node) {
    const auto at = std::lower_bound(nodes_.begin(), nodes_.end(), node);
    if (at != nodes_.end() && *at == node) nodes_.erase(at);
  }
  std::size_t count(NodeId node) const { return std::binary_search(nodes_.begin(), nodes_.end(), node) ? 1 : 0; }
  std::size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  const_iterator begin() const { return nodes_.begin(); }
  const_iterator end() const { return nodes_.end(); }
  bool operator==(const NodeSet&) const = default;

 private:
  std::vector<NodeId> nodes_;  // ascending, each once
};

struct ModelNode {
  std::array<uint32_t, 3> origin{};
  int32_t bits = 0;
  NodeSet links;
};

struct ModelGraph {
  std::map<NodeId, ModelNode> nodes;
  std::map<NodeId, NodeSet> holders;  // target -> the nodes linking to it
  std::map<NodeId, NodeId> gone;      // a removed node -> the node it was merged into, or NO_HEIR
};

enum class ModelEditKind { add, merge, remove, move, bits, unlink, link };

struct ModelEdit {
  ModelEditKind kind = ModelEditKind::link;
  NodeId a = 0, b = 0;  // merge: a takes b over; link, unlink: a -> b
  std::array<uint32_t, 3> origin{};
  int32_t bits = 0;
};

void AddLink(ModelGraph& graph, NodeId from, NodeId to);
void RemoveLink(ModelGraph& graph, NodeId from, NodeId to);

// Applies the edit; false (the graph then partly edited) when it does not apply.
bool ApplyModelEdit(ModelGraph& graph, const ModelEdit& edit);

// The slot that names a node in the file it comes from (or an entry's value).
int64_t SlotNaming(NodeId node);

// "merge 4 2", "link 0 3" in the slots of the side's own file.
std::string DescribeModelEdit(const ModelEdit& edit);

}  // namespace nodetools
