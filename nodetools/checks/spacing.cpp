// Nodes stacked on top of each other: groups joined by pairs closer than the
// minimum spacing, found in cells of the x-y plane (or, where the nodes
// crowd a few cells, by a sweep along their widest axis; copies at one
// position joined first) instead of comparing all pairs.
#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "checks/checks.h"
#include "format/text_format.h"
#include "model/geometry.h"

namespace nodetools {

namespace {

struct Pair {
  double distance;
  int32_t a, b;  // a < b
  bool operator<(const Pair& other) const {
    return std::tie(distance, a, b) < std::tie(other.distance, other.a, other.b);
  }
};

// Union-find over slots, each group remembering its closest pair.
class Groups {
 public:
  Groups() : parent_(NODE_SLOTS), closest_(NODE_SLOTS, Pair{INFINITY, -1, -1}) {
    for (std::size_t slot = 0; slot < NODE_SLOTS; slot++) parent_[slot] = static_cast<int32_t>(slot);
  }
  void Join(int32_t a, int32_t b, double distance) {
    const int32_t root_a = Root(a);
    const int32_t root_b = Root(b);
    const int32_t root = std::min(root_a, root_b);
    closest_[At(root)] =
        std::min({closest_[At(root_a)], closest_[At(root_b)], Pair{distance, std::min(a, b), std::max(a, b)}});
    parent_[At(std::max(root_a, root_b))] = root;
  }
  int32_t Root(int32_t slot) {
    while (parent_[At(slot)] != slot) {
      parent_[At(slot)] = parent_[At(parent_[At(slot)])];
      slot = parent_[At(slot)];
    }
    return slot;
  }
  const Pair& Closest(int32_t root) const { return closest_[At(root)]; }

 private:
  static std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }
  std::vector<int32_t> parent_;
  std::vector<Pair> closest_;
};

struct Placed {
  double key;  // the coordinate along the sweep axis
  int32_t slot;
};

double Coordinate(const Vector& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The axis along which the nodes spread the most, so that few of them share
// a narrow band of it.
int WidestAxis(const NodeGraph& graph, const std::vector<int32_t>& slots) {
  int widest = 0;
  double widest_extent = -1;
  for (int axis = 0; axis < 3; axis++) {
    double low = INFINITY;
    double high = -INFINITY;
    for (int32_t slot : slots) {
      low = std::min(low, Coordinate(graph.Position(slot), axis));
      high = std::max(high, Coordinate(graph.Position(slot), axis));
    }
    if (high - low > widest_extent) {
      widest = axis;
      widest_extent = high - low;
    }
  }
  return widest;
}

// Joins nodes at the very same position (distance 0) and returns one node
// of each position, so that a pile of copies costs no pairwise comparisons.
std::vector<int32_t> JoinIdentical(const NodeGraph& graph, Groups& groups) {
  std::vector<int32_t> slots;
  for (int32_t slot : graph.Nodes()) {
    if (!HasBadPosition(graph.Position(slot))) slots.push_back(slot);
  }
  auto position = [&graph](int32_t slot) {
    const Vector& p = graph.Position(slot);
    return std::tuple(p.x, p.y, p.z, slot);
  };
  std::sort(slots.begin(), slots.end(), [&](int32_t a, int32_t b) { return position(a) < position(b); });
  std::vector<int32_t> distinct;
  for (int32_t slot : slots) {
    if (!distinct.empty() && graph.Position(distinct.back()) == graph.Position(slot)) {
      groups.Join(distinct.back(), slot, 0.0);
    } else {
      distinct.push_back(slot);
    }
  }
  return distinct;
}

// Sweeps a window of width `spacing` along the widest axis: only nodes inside
// it can be closer than the spacing.
void SweepClosePairs(const NodeGraph& graph, const std::vector<int32_t>& distinct, double spacing, Groups& groups) {
  const int axis = WidestAxis(graph, distinct);
  std::vector<Placed> placed;
  placed.reserve(distinct.size());
  for (int32_t slot : distinct) placed.push_back({Coordinate(graph.Position(slot), axis), slot});
  std::sort(placed.begin(), placed.end(),
            [](const Placed& a, const Placed& b) { return std::tie(a.key, a.slot) < std::tie(b.key, b.slot); });
  for (std::size_t i = 0; i < placed.size(); i++) {
    const Vector& a = graph.Position(placed[i].slot);
    for (std::size_t j = i + 1; j < placed.size() && placed[j].key - placed[i].key < spacing; j++) {
      const double distance = Distance(a, graph.Position(placed[j].slot));
      if (distance < spacing) groups.Join(placed[i].slot, placed[j].slot, distance);
    }
  }
}

// A node in a square cell of the x-y plane.
struct Celled {
  int64_t column, row;
  int32_t slot;
  auto Key() const { return std::tie(column, row, slot); }
};

// The cells are twice the spacing wide, so that two nodes closer than the
// spacing lie in the same or neighbouring cells whatever the rounding of the
// division; far out, where a cell number could lose that, none is made.
std::optional<std::vector<Celled>> Cells(const NodeGraph& graph, const std::vector<int32_t>& distinct, double spacing) {
  constexpr double FARTHEST_CELL = 1e12;
  const double width = 2 * spacing;
  std::vector<Celled> celled;
  celled.reserve(distinct.size());
  for (int32_t slot : distinct) {
    const double column = std::floor(graph.Position(slot).x / width), row = std::floor(graph.Position(slot).y / width);
    if (!(std::abs(column) < FARTHEST_CELL && std::abs(row) < FARTHEST_CELL)) return std::nullopt;
    celled.push_back({static_cast<int64_t>(column), static_cast<int64_t>(row), slot});
  }
  std::sort(celled.begin(), celled.end(), [](const Celled& a, const Celled& b) { return a.Key() < b.Key(); });
  return celled;
}

// Compares each node with the others of its cell and of the neighbouring
// cells after it, so that each pair is measured once; many nodes in a few
// cells (a spacing as wide as the map) go to the sweep instead.
void JoinClosePairs(const NodeGraph& graph, double spacing, Groups& groups) {
  const std::vector<int32_t> distinct = JoinIdentical(graph, groups);
  const std::optional<std::vector<Celled>> cells = Cells(graph, distinct, spacing);
  if (!cells) return SweepClosePairs(graph, distinct, spacing, groups);
  const std::vector<Celled>& celled = *cells;
  // The cells after a node's, (column, row + 1) and (column + 1, row - 1 to
  // row + 1), only move on as the nodes do: two cursors follow them.
  const auto before = [](const Celled& c, int64_t column, int64_t row) {
    return std::tie(c.column, c.row) < std::tie(column, row);
  };
  auto above = celled.begin(), beside = celled.begin();
  std::size_t compared = 0;
  for (auto at = celled.begin(); at != celled.end(); at++) {
    const Vector& a = graph.Position(at->slot);
    const auto join = [&](std::vector<Celled>::const_iterator other) {
      const double distance = Distance(a, graph.Position(other->slot));
      if (distance < spacing) groups.Join(at->slot, other->slot, distance);
      compared++;
    };
    for (auto other = at + 1; other != celled.end() && other->column == at->column && other->row == at->row; other++)
      join(other);
    while (above != celled.end() && before(*above, at->column, at->row + 1)) above++;
    for (auto other = above; other != celled.end() && other->column == at->column && other->row == at->row + 1; other++)
      join(other);
    while (beside != celled.end() && before(*beside, at->column + 1, at->row - 1)) beside++;
    for (auto other = beside; other != celled.end() && other->column == at->column + 1 && other->row <= at->row + 1;
         other++)
      join(other);
    if (compared > 64 * celled.size()) {
      // Crowded cells: the sweep along the widest axis does better; joining again is harmless.
      return SweepClosePairs(graph, distinct, spacing, groups);
    }
  }
}

}  // namespace

void CheckSpacing(const NodeGraph& graph, double spacing, FindingList& findings) {
  if (!(spacing > 0)) return;
  Groups groups;
  JoinClosePairs(graph, spacing, groups);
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
    const Pair& closest = groups.Closest(group.front());
    std::string text = "group of " + std::to_string(group.size()) + " nodes joined by pairs closer than " +
                       FormatLength(spacing) + " units (slots " + FormatSlotRanges(group) + "); closest pair " +
                       std::to_string(closest.a) + "-" + std::to_string(closest.b) + " at " +
                       FormatLength(closest.distance);
    findings.Add(Kind::stacked_nodes, std::move(group), std::move(text));
  }
}

}  // namespace nodetools
