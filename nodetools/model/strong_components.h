// Strongly connected components of a node graph (Tarjan's algorithm,
// iterative, so deep chains cannot exhaust the stack).
#pragma once

#include <cstdint>
#include <vector>

#include "model/node_graph.h"

namespace nodetools {

struct Components {
  std::vector<int32_t> component_of;          // per slot; -1 for unused slots
  std::vector<std::vector<int32_t>> members;  // per component, slots in increasing order
};

Components StrongComponents(const NodeGraph& graph);

// The main area: the largest component, ties going to the one holding the
// lowest slot; -1 for a map without nodes.
int32_t MainComponent(const Components& components);

// Slots reachable (1) from the `from` slots along links (forward) or against them.
std::vector<char> Reachable(const NodeGraph& graph, const std::vector<int32_t>& from, bool forward);

}  // namespace nodetools
