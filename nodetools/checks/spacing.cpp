// Nodes stacked on top of each other: groups joined by pairs closer than the
// minimum spacing, found on a grid instead of comparing all pairs.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "checks/checks.h"
#include "model/geometry.h"
#include "report/text_format.h"

namespace nodetools {

namespace {

using Cell = std::tuple<int64_t, int64_t, int64_t>;

// Grid cell of one coordinate, clamped so that huge coordinates stay in range.
int64_t CellOf(float coordinate, double cell_size) {
  const double cell = std::floor(static_cast<double>(coordinate) / cell_size);
  return static_cast<int64_t>(std::clamp(cell, -1e15, 1e15));
}

struct Placed {
  Cell cell;
  int32_t slot;
  bool operator<(const Placed& other) const { return std::tie(cell, slot) < std::tie(other.cell, other.slot); }
};

// Nodes with finite positions, sorted by the grid cell of side `spacing`.
std::vector<Placed> PlaceOnGrid(const NodeGraph& graph, double spacing) {
  std::vector<Placed> placed;
  for (int32_t slot : graph.Nodes()) {
    const Vector& p = graph.Position(slot);
    if (HasBadPosition(p)) continue;
    placed.push_back({{CellOf(p.x, spacing), CellOf(p.y, spacing), CellOf(p.z, spacing)}, slot});
  }
  std::sort(placed.begin(), placed.end());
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

void JoinClosePairs(const NodeGraph& graph, const std::vector<Placed>& placed, double spacing, Groups& groups) {
  // A pair closer than the cell side lies in the same or a neighbouring cell.
  for (const Placed& node : placed) {
    const auto [x, y, z] = node.cell;
    for (int64_t dx = -1; dx <= 1; dx++) {
      for (int64_t dy = -1; dy <= 1; dy++) {
        for (int64_t dz = -1; dz <= 1; dz++) {
          const Cell cell{x + dx, y + dy, z + dz};
          auto it = std::lower_bound(placed.begin(), placed.end(), Placed{cell, -1});
          for (; it != placed.end() && it->cell == cell; ++it) {
            if (it->slot <= node.slot) continue;
            const double distance = Distance(graph.Position(node.slot), graph.Position(it->slot));
            if (distance < spacing) groups.Join(node.slot, it->slot, distance);
          }
        }
      }
    }
  }
}

}  // namespace

void CheckSpacing(const NodeGraph& graph, double spacing, FindingList& findings) {
  if (!(spacing > 0)) return;
  Groups groups;
  JoinClosePairs(graph, PlaceOnGrid(graph, spacing), spacing, groups);
  std::vector<std::vector<int32_t>> members(NODE_SLOTS);
  for (int32_t slot : graph.Nodes()) members[static_cast<std::size_t>(groups.Root(slot))].push_back(slot);
  for (int32_t root : graph.Nodes()) {
    std::vector<int32_t>& group = members[static_cast<std::size_t>(root)];
    if (group.size() < 2) continue;
    std::string text = std::to_string(group.size()) + " nodes closer than " + FormatLength(spacing) +
                       " units to one another (slots " + FormatSlotRanges(group) + "), the closest " +
                       FormatLength(groups.Closest(root)) + " apart";
    findings.Add(Severity::warning, "stacked-nodes", std::move(group), std::move(text));
  }
}

}  // namespace nodetools
