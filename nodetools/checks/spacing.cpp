// Nodes stacked on top of each other: groups joined by pairs closer than the
// minimum spacing, found by a sweep along x instead of comparing all pairs.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "checks/checks.h"
#include "model/geometry.h"
#include "report/text_format.h"

namespace nodetools {

namespace {

struct Placed {
  double x;
  int32_t slot;
};

// Nodes with finite positions, sorted by x.
std::vector<Placed> SortByX(const NodeGraph& graph) {
  std::vector<Placed> placed;
  placed.reserve(graph.Nodes().size());
  for (int32_t slot : graph.Nodes()) {
    if (!HasBadPosition(graph.Position(slot))) placed.push_back({graph.Position(slot).x, slot});
  }
  std::sort(placed.begin(), placed.end(),
            [](const Placed& a, const Placed& b) { return std::tie(a.x, a.slot) < std::tie(b.x, b.slot); });
  return placed;
}

// Union-find over slots, each group remembering its closest pair.
class Groups {
 public:
  Groups() : parent_(NODE_SLOTS), closest_(NODE_SLOTS, INFINITY) {
    for (std::size_t slot = 0; slot < NODE_SLOTS; slot++) parent_[slot] = static_cast<int32_t>(slot);
  }
  void Join(int32_t a, int32_t b, double distance) {
    const int32_t root_a = Root(a);
    const int32_t root_b = Root(b);
    const int32_t root = std::min(root_a, root_b);
    closest_[At(root)] = std::min({closest_[At(root_a)], closest_[At(root_b)], distance});
    parent_[At(std::max(root_a, root_b))] = root;
  }
  int32_t Root(int32_t slot) {
    while (parent_[At(slot)] != slot) {
      parent_[At(slot)] = parent_[At(parent_[At(slot)])];
      slot = parent_[At(slot)];
    }
    return slot;
  }
  double Closest(int32_t root) const { return closest_[At(root)]; }

 private:
  static std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }
  std::vector<int32_t> parent_;
  std::vector<double> closest_;
};

// Sweeps a window of width `spacing` along x: only nodes inside it can be
// closer than the spacing, and few nodes of a map share such a narrow band.
void JoinClosePairs(const NodeGraph& graph, const std::vector<Placed>& placed, double spacing, Groups& groups) {
  for (std::size_t i = 0; i < placed.size(); i++) {
    const Vector& a = graph.Position(placed[i].slot);
    for (std::size_t j = i + 1; j < placed.size() && placed[j].x - placed[i].x < spacing; j++) {
      const Vector& b = graph.Position(placed[j].slot);
      if (!(std::fabs(static_cast<double>(a.y) - b.y) < spacing && std::fabs(static_cast<double>(a.z) - b.z) < spacing)) {
        continue;
      }
      const double distance = Distance(a, b);
      if (distance < spacing) groups.Join(placed[i].slot, placed[j].slot, distance);
    }
  }
}

}  // namespace

void CheckSpacing(const NodeGraph& graph, double spacing, FindingList& findings) {
  if (!(spacing > 0)) return;
  Groups groups;
  JoinClosePairs(graph, SortByX(graph), spacing, groups);
  // Each group's root is its lowest slot, so groups come out in slot order.
  std::vector<int32_t> size(NODE_SLOTS, 0);
  for (int32_t slot : graph.Nodes()) size[static_cast<std::size_t>(groups.Root(slot))]++;
  std::vector<int32_t> index_of_root(NODE_SLOTS, -1);
  std::vector<std::vector<int32_t>> stacked;
  for (int32_t slot : graph.Nodes()) {
    const auto root = static_cast<std::size_t>(groups.Root(slot));
    if (size[root] < 2) continue;
    if (index_of_root[root] < 0) {
      index_of_root[root] = static_cast<int32_t>(stacked.size());
      stacked.emplace_back();
    }
    stacked[static_cast<std::size_t>(index_of_root[root])].push_back(slot);
  }
  for (std::vector<int32_t>& group : stacked) {
    std::string text = std::to_string(group.size()) + " nodes closer than " + FormatLength(spacing) +
                       " units to one another (slots " + FormatSlotRanges(group) + "), the closest " +
                       FormatLength(groups.Closest(group.front())) + " apart";
    findings.Add(Severity::warning, "stacked-nodes", std::move(group), std::move(text));
  }
}

}  // namespace nodetools
