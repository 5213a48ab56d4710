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

// A square column of the grid in x and y, packed into one sortable key;
// nodes on top of each other share a column and are told apart in 3D.
using Column = uint64_t;

// Grid column index of one coordinate, clamped to 32 bits.
uint64_t ColumnIndex(float coordinate, double cell_size) {
  const double cell = std::floor(static_cast<double>(coordinate) / cell_size);
  const double clamped = std::clamp(cell, -2147483000.0, 2147483000.0);
  return static_cast<uint64_t>(static_cast<int64_t>(clamped) + 2147483648LL);
}

Column ColumnOf(uint64_t x, uint64_t y) { return x << 32 | y; }

struct Placed {
  Column column;
  uint64_t x, y;
  int32_t slot;
  bool operator<(const Placed& other) const { return std::tie(column, slot) < std::tie(other.column, other.slot); }
};

// Nodes with finite positions, sorted by their grid column of side `spacing`.
std::vector<Placed> PlaceOnGrid(const NodeGraph& graph, double spacing) {
  std::vector<Placed> placed;
  placed.reserve(graph.Nodes().size());
  for (int32_t slot : graph.Nodes()) {
    const Vector& p = graph.Position(slot);
    if (HasBadPosition(p)) continue;
    const uint64_t x = ColumnIndex(p.x, spacing);
    const uint64_t y = ColumnIndex(p.y, spacing);
    placed.push_back({ColumnOf(x, y), x, y, slot});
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
  // A pair closer than the cell side lies in the same or a neighbouring column.
  for (const Placed& node : placed) {
    for (uint64_t dx = 0; dx < 3; dx++) {
      for (uint64_t dy = 0; dy < 3; dy++) {
        const Column column = ColumnOf(node.x + dx - 1, node.y + dy - 1);
        auto it = std::lower_bound(placed.begin(), placed.end(), column,
                                   [](const Placed& p, Column c) { return p.column < c; });
        for (; it != placed.end() && it->column == column; ++it) {
          if (it->slot <= node.slot) continue;
          const double distance = Distance(graph.Position(node.slot), graph.Position(it->slot));
          if (distance < spacing) groups.Join(node.slot, it->slot, distance);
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
