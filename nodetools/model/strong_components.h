// Strongly connected components of a node graph (Tarjan's algorithm,
// iterative, so deep chains cannot exhaust the stack).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/node_graph.h"

namespace nodetools {

struct Components {
  std::vector<int32_t> component_of;  // per slot; -1 for unused slots
  // The slots of component c, in increasing order, are
  // slots[begin[c]..begin[c + 1]): one list for the whole map, as a map
  // of one-way links has a component per node.
  std::vector<int32_t> slots, begin{0};

  std::size_t Count() const { return begin.size() - 1; }
  std::span<const int32_t> Members(std::size_t component) const {
    return {slots.data() + begin[component], static_cast<std::size_t>(begin[component + 1] - begin[component])};
  }
};

Components StrongComponents(const NodeGraph& graph);

// The main area: the largest component, ties going to the one holding the
// lowest slot; -1 for a map without nodes.
int32_t MainComponent(const Components& components);

// Slots reachable (1) from the `from` slots along links (forward) or against them.
std::vector<char> Reachable(const NodeGraph& graph, std::span<const int32_t> from, bool forward);

}  // namespace nodetools
