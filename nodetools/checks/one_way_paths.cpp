// One-way paths: consecutive links without a link back, in one direction,
// each reported once with its slots in order, so that a drop of twelve
// links is one note. A path runs on through every node with exactly one
// one-way link in and one out, and stops at any other; what is left are
// rings of such nodes.
#include "checks/checks.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }

// The links without a link back, read off the graph's edges; per slot only
// how many go out and come in (a dense map has 65,536 of them).
struct OneWayLinks {
  const NodeGraph& graph;
  std::vector<uint16_t> out, in;  // per slot, how many such links start and end there
  std::vector<char> passes;       // per slot, whether it passes a path on
  std::vector<char> used;         // per slot, its one-way links out already on a path
  int32_t passing = 0;            // nodes that pass a path on

  // Counted without a branch per edge: one-way and two-way links mix
  // unpredictably on a dense map.
  explicit OneWayLinks(const NodeGraph& graph_in)
      : graph(graph_in), out(NODE_SLOTS, 0), in(NODE_SLOTS, 0), passes(NODE_SLOTS, 0), used(NODE_SLOTS, 0) {
    for (int32_t slot : graph.Nodes()) {
      const std::span<const int32_t> targets = graph.Out(slot);
      const std::span<const char> back = graph.LinksBack(slot);
      uint16_t count = 0;
      for (std::size_t i = 0; i < targets.size(); i++) {
        const auto one_way = static_cast<uint16_t>(back[i] ? 0 : 1);
        count = static_cast<uint16_t>(count + one_way);
        in[At(targets[i])] = static_cast<uint16_t>(in[At(targets[i])] + one_way);
      }
      out[At(slot)] = count;
    }
    for (int32_t slot : graph.Nodes()) {
      passes[At(slot)] = in[At(slot)] == 1 && out[At(slot)] == 1 ? 1 : 0;
      passing += passes[At(slot)];
    }
  }
  // Calls visit(target) for each one-way link of `slot`, in stored order.
  template <typename Visit>
  void ForEachOut(int32_t slot, Visit&& visit) const {
    if (out[At(slot)] == 0) return;
    const std::span<const int32_t> targets = graph.Out(slot);
    const std::span<const char> back = graph.LinksBack(slot);
    for (std::size_t i = 0; i < targets.size(); i++) {
      if (!back[i]) visit(targets[i]);
    }
  }
  // The first one-way link's target; `slot` has one.
  int32_t FirstOut(int32_t slot) const {
    const std::span<const int32_t> targets = graph.Out(slot);
    const std::span<const char> back = graph.LinksBack(slot);
    std::size_t i = 0;
    while (back[i]) i++;
    return targets[i];
  }
  bool HasOut(int32_t slot) const { return out[At(slot)] > 0; }
  // A node a path runs through rather than ends at.
  bool PassesOn(int32_t slot) const { return passes[At(slot)] != 0; }
};

void AddPath(const NodeGraph& graph, const std::vector<int32_t>& slots, bool ring, FindingList& findings) {
  if (!findings.Builds(Kind::one_way_path)) {
    findings.Count(Kind::one_way_path, slots.front());
    return;
  }
  const auto links = static_cast<int32_t>(slots.size() - 1);
  const int32_t first = slots.front(), last = slots.back();
  const double rise = static_cast<double>(graph.Position(last).z) - static_cast<double>(graph.Position(first).z);
  std::string message = ring ? "ring of " + Plural(links, "one-way link") + " back to slot " + std::to_string(last)
                             : Plural(links, "one-way link") + " to slot " + std::to_string(last);
  message += std::string(" with no link back along ") + (links == 1 ? "it" : "them");
  if (!ring) message += "; " + FormatRise(rise);
  findings.Add(Kind::one_way_path, slots, std::move(message));
}

// From `slot` along its one-way link to `next`, on while the nodes pass on;
// the path's slots go into `path`.
void Follow(OneWayLinks& links, int32_t slot, int32_t next, std::vector<int32_t>& path) {
  path.clear();
  path.push_back(slot);
  path.push_back(next);
  links.used[At(slot)] = 1;
  while (links.PassesOn(path.back()) && !links.used[At(path.back())]) {
    links.used[At(path.back())] = 1;
    path.push_back(links.FirstOut(path.back()));
  }
}

// The paths from `slot` when they are only counted: the nodes they pass
// through marked as Follow marks them, and one count each.
void CountPathsFrom(OneWayLinks& links, int32_t slot, FindingList& findings) {
  if (!links.HasOut(slot)) return;
  links.used[At(slot)] = 1;
  // Each link out starts a path; only nodes passing it on need following.
  if (links.passing > 0) {
    const std::span<const int32_t> targets = links.graph.Out(slot);
    const std::span<const char> back = links.graph.LinksBack(slot);
    for (std::size_t i = 0; i < targets.size(); i++) {
      int32_t next = targets[i];
      // Passing nodes are few: tested first, the test is seldom true.
      if (links.passes[At(next)] != 0 && back[i] == 0) {
        while (links.PassesOn(next) && !links.used[At(next)]) {
          links.used[At(next)] = 1;
          next = links.FirstOut(next);
        }
      }
    }
  }
  findings.Count(Kind::one_way_path, slot, links.out[At(slot)]);
}

}  // namespace

void CheckOneWayPaths(const NodeGraph& graph, FindingList& findings) {
  OneWayLinks links(graph);
  const bool builds = findings.Builds(Kind::one_way_path);
  std::vector<int32_t> path;
  for (int32_t slot : graph.Nodes()) {
    if (links.PassesOn(slot)) continue;
    if (!builds) {
      CountPathsFrom(links, slot, findings);
      continue;
    }
    links.ForEachOut(slot, [&](int32_t target) {
      Follow(links, slot, target, path);
      AddPath(graph, path, false, findings);
    });
  }
  // Only rings are left, each of nodes that pass on; each starts at its lowest slot.
  for (int32_t slot : graph.Nodes()) {
    if (links.used[At(slot)] || !links.HasOut(slot)) continue;
    Follow(links, slot, links.FirstOut(slot), path);
    AddPath(graph, path, true, findings);
  }
}

}  // namespace nodetools
