// Tarjan's strongly connected components and plain reachability.
#include "model/strong_components.h"

#include <algorithm>
#include <limits>

namespace nodetools {

namespace {

// The index of a node whose component is found: above every other, so an
// edge to it lowers nothing, and no stack flag is needed.
constexpr int32_t DONE = std::numeric_limits<int32_t>::max();

struct TarjanState {
  std::vector<int32_t> index, low;  // index -1: not entered yet
  std::vector<int32_t> stack;
  int32_t next_index = 0;
};

struct Frame {
  int32_t slot;
  uint32_t edge;
};

// The component of `root` is the top of the stack down to `root`; only
// its size is kept (in `begin`) until every component is found.
void PopComponent(int32_t root, TarjanState& s, Components& result) {
  const auto component = static_cast<int32_t>(result.Count());
  int32_t slot = -1, size = 0;
  while (slot != root) {
    slot = s.stack.back();
    s.stack.pop_back();
    s.index[static_cast<std::size_t>(slot)] = DONE;
    result.component_of[static_cast<std::size_t>(slot)] = component;
    size++;
  }
  result.begin.push_back(size);
}

// The members of each component, in increasing order: the slots placed in
// slot order after the sizes are summed, without a sort.
void PlaceMembers(const NodeGraph& graph, Components& result) {
  for (std::size_t c = 1; c < result.begin.size(); c++) result.begin[c] += result.begin[c - 1];
  result.slots.resize(graph.Nodes().size());
  std::vector<int32_t> fill(result.begin.begin(), result.begin.end() - 1);
  for (int32_t slot : graph.Nodes()) {
    const auto c = static_cast<std::size_t>(result.component_of[static_cast<std::size_t>(slot)]);
    result.slots[static_cast<std::size_t>(fill[c]++)] = slot;
  }
}

void Visit(const NodeGraph& graph, int32_t root, TarjanState& s, std::vector<Frame>& frames, Components& result) {
  auto enter = [&s](int32_t slot) {
    const auto u = static_cast<std::size_t>(slot);
    s.index[u] = s.low[u] = s.next_index++;
    s.stack.push_back(slot);
  };
  frames.push_back({root, 0});
  enter(root);
  while (!frames.empty()) {
    // The node's edges up to the first that leads to a node not yet
    // entered, which is entered and followed first.
    const int32_t slot = frames.back().slot;
    const auto u = static_cast<std::size_t>(slot);
    const std::span<const int32_t> out = graph.Out(slot);
    std::size_t edge = frames.back().edge;
    int32_t unentered = -1;
    int32_t low = s.low[u];
    while (edge < out.size()) {
      const int32_t next = out[edge++];
      const int32_t index = s.index[static_cast<std::size_t>(next)];
      if (index < 0) {
        unentered = next;
        break;
      }
      low = std::min(low, index);
    }
    s.low[u] = low;
    frames.back().edge = static_cast<uint32_t>(edge);
    if (unentered >= 0) {
      enter(unentered);
      frames.push_back({unentered, 0});
      continue;
    }
    if (low == s.index[u]) PopComponent(slot, s, result);
    const int32_t done = slot;
    frames.pop_back();
    if (!frames.empty()) {
      const auto parent = static_cast<std::size_t>(frames.back().slot);
      s.low[parent] = std::min(s.low[parent], s.low[static_cast<std::size_t>(done)]);
    }
  }
}

}  // namespace

Components StrongComponents(const NodeGraph& graph) {
  Components result;
  result.component_of.assign(NODE_SLOTS, -1);
  TarjanState state;
  state.index.assign(NODE_SLOTS, -1);
  state.low.assign(NODE_SLOTS, 0);
  state.stack.reserve(graph.Nodes().size());
  result.begin.reserve(graph.Nodes().size() + 1);
  std::vector<Frame> frames;
  frames.reserve(graph.Nodes().size());
  for (int32_t slot : graph.Nodes()) {
    if (state.index[static_cast<std::size_t>(slot)] < 0) Visit(graph, slot, state, frames, result);
  }
  PlaceMembers(graph, result);
  return result;
}

int32_t MainComponent(const Components& components) {
  int32_t best = -1;
  for (std::size_t c = 0; c < components.Count(); c++) {
    const std::span<const int32_t> members = components.Members(c);
    if (best < 0) {
      best = static_cast<int32_t>(c);
      continue;
    }
    const std::span<const int32_t> current = components.Members(static_cast<std::size_t>(best));
    if (members.size() > current.size() || (members.size() == current.size() && members[0] < current[0])) {
      best = static_cast<int32_t>(c);
    }
  }
  return best;
}

std::vector<char> Reachable(const NodeGraph& graph, std::span<const int32_t> from, bool forward) {
  std::vector<char> seen(NODE_SLOTS, 0);
  std::vector<int32_t> queue;
  queue.reserve(NODE_SLOTS);
  for (int32_t slot : from) {
    if (seen[static_cast<std::size_t>(slot)]) continue;
    seen[static_cast<std::size_t>(slot)] = 1;
    queue.push_back(slot);
  }
  if (queue.size() == graph.Nodes().size()) return seen;  // every node a start: nothing more to reach
  for (std::size_t head = 0; head < queue.size(); head++) {
    const int32_t slot = queue[head];
    for (int32_t next : forward ? graph.Out(slot) : graph.In(slot)) {
      if (seen[static_cast<std::size_t>(next)]) continue;
      seen[static_cast<std::size_t>(next)] = 1;
      queue.push_back(next);
    }
  }
  return seen;
}

}  // namespace nodetools
