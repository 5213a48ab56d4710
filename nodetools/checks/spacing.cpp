// Nodes stacked on top of each other: groups joined by pairs closer than the
// minimum spacing, found in cells of the x-y plane (or, where the nodes
// crowd a few cells, by a sweep along their widest axis; copies at one
// position joined first) instead of comparing all pairs. Which pairs are
// joined, and in what order, does not change the groups or their closest
// pairs: the paths below differ only in cost.
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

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

// Union-find over slots, each group remembering its closest pair; its
// tables are made with the first pair joined (most maps have none).
class Groups {
 public:
  void Join(int32_t a, int32_t b, double distance) {
    if (parent_.empty()) {
      parent_.resize(NODE_SLOTS);
      for (std::size_t slot = 0; slot < NODE_SLOTS; slot++) parent_[slot] = static_cast<int32_t>(slot);
      closest_.assign(NODE_SLOTS, Pair{INFINITY, -1, -1});
    }
    const int32_t root_a = Root(a);
    const int32_t root_b = Root(b);
    const int32_t root = std::min(root_a, root_b);
    closest_[At(root)] =
        std::min({closest_[At(root_a)], closest_[At(root_b)], Pair{distance, std::min(a, b), std::max(a, b)}});
    parent_[At(std::max(root_a, root_b))] = root;
  }
  bool AnyJoined() const { return !parent_.empty(); }
  int32_t Root(int32_t slot) {
    if (parent_.empty()) return slot;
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

// Sorts by digits of 11 bits, lowest first, over the bits in use: a few
// passes over the nodes instead of a comparison sort.
void SortPacked(std::vector<uint64_t>& packed) {
  constexpr int DIGIT = 11;
  constexpr uint64_t MASK = (uint64_t{1} << DIGIT) - 1;
  uint64_t used = 0;
  for (uint64_t code : packed) used |= code;
  std::vector<uint64_t> sorted(packed.size());
  std::vector<uint32_t> start(std::size_t{1} << DIGIT);
  const auto bits = static_cast<int>(std::bit_width(used));
  for (int shift = 0; shift < bits; shift += DIGIT) {
    std::fill(start.begin(), start.end(), 0);
    for (uint64_t code : packed) start[(code >> shift) & MASK]++;
    uint32_t total = 0;
    for (uint32_t& at : start) total += std::exchange(at, total);
    for (uint64_t code : packed) sorted[start[(code >> shift) & MASK]++] = code;
    packed.swap(sorted);
  }
}

// The cells of the x-y plane that hold nodes, twice the spacing wide, in
// (column, row) order: each node's cell number and slot packed in one
// integer, so that one sort of integers puts them in place.
class CellTable {
 public:
  // None where a cell number could lose precision or the numbers do not fit
  // (the nodes then go through the sorted cells, which fall back on the
  // sweep).
  static std::optional<CellTable> Of(const NodeGraph& graph, double spacing);

  // Joins the copies at one position to the lowest slot there and keeps only
  // that one in its cell; the nodes kept.
  std::vector<int32_t> JoinIdentical(const NodeGraph& graph, Groups& groups);
  // Compares each node with the others of its cell and of the neighbouring
  // cells after it, (column, row + 1) and (column + 1, row - 1 to row + 1),
  // so that each pair is measured once; false, having compared too many
  // pairs, where the nodes crowd a few cells.
  bool JoinClose(const NodeGraph& graph, std::size_t nodes, double spacing, Groups& groups) const;

 private:
  std::span<const int32_t> Nodes(std::size_t cell) const {
    return {slots_.data() + begin_[cell], static_cast<std::size_t>(end_[cell] - begin_[cell])};
  }
  // A cell's number: column * stride_ + row, the rows counted from 1 with an
  // empty row either side, so that a neighbour's number never lands in the
  // next column.
  uint64_t stride_ = 0;
  std::vector<uint64_t> numbers_;             // per cell that holds nodes, increasing
  std::vector<int32_t> begin_, end_, slots_;  // a cell's nodes: slots_[begin_[cell]..end_[cell])
};

std::optional<CellTable> CellTable::Of(const NodeGraph& graph, double spacing) {
  constexpr double FARTHEST_CELL = 1e12;
  constexpr int SLOT_BITS = 12;
  static_assert(NODE_SLOTS <= (1 << SLOT_BITS));
  const double width = 2 * spacing;
  std::vector<int32_t> slots;
  slots.reserve(graph.Nodes().size());
  float low_x = INFINITY, high_x = -INFINITY, low_y = INFINITY, high_y = -INFINITY;
  for (int32_t slot : graph.Nodes()) {
    const Vector& p = graph.Position(slot);
    if (HasBadPosition(p)) continue;
    slots.push_back(slot);
    low_x = std::min(low_x, p.x), high_x = std::max(high_x, p.x);
    low_y = std::min(low_y, p.y), high_y = std::max(high_y, p.y);
  }
  if (slots.empty()) return std::nullopt;
  // A cell's number only grows with the coordinate: the extremes bound them all.
  const auto cell_number = [width](float coordinate) { return std::floor(coordinate / width); };
  const double first_column = cell_number(low_x), last_column = cell_number(high_x);
  const double first_row = cell_number(low_y), last_row = cell_number(high_y);
  // Far out, where a cell number could lose a unit, none is made.
  for (double number : {first_column, last_column, first_row, last_row}) {
    if (!(std::abs(number) < FARTHEST_CELL)) return std::nullopt;
  }
  CellTable table;
  table.stride_ = static_cast<uint64_t>(last_row - first_row) + 3;
  const auto columns = static_cast<uint64_t>(last_column - first_column) + 1;
  if (columns > (uint64_t{1} << (63 - SLOT_BITS)) / table.stride_) return std::nullopt;
  std::vector<uint64_t> packed(slots.size());
  for (std::size_t i = 0; i < slots.size(); i++) {
    const Vector& p = graph.Position(slots[i]);
    const uint64_t number = static_cast<uint64_t>(cell_number(p.x) - first_column) * table.stride_ +
                            static_cast<uint64_t>(cell_number(p.y) - first_row) + 1;
    packed[i] = number << SLOT_BITS | static_cast<uint64_t>(slots[i]);
  }
  SortPacked(packed);
  table.slots_.reserve(slots.size());
  table.numbers_.reserve(slots.size());
  table.begin_.reserve(slots.size() + 1);
  for (uint64_t code : packed) {
    const uint64_t number = code >> SLOT_BITS;
    if (table.numbers_.empty() || table.numbers_.back() != number) {
      table.numbers_.push_back(number);
      table.begin_.push_back(static_cast<int32_t>(table.slots_.size()));
    }
    table.slots_.push_back(static_cast<int32_t>(code & ((uint64_t{1} << SLOT_BITS) - 1)));
  }
  table.end_.assign(table.begin_.begin() + 1, table.begin_.end());
  table.end_.push_back(static_cast<int32_t>(table.slots_.size()));
  return table;
}

std::vector<int32_t> CellTable::JoinIdentical(const NodeGraph& graph, Groups& groups) {
  // A crowded cell is sorted by position; a few nodes are compared in turn.
  constexpr int32_t FEW = 16;
  if (numbers_.size() == slots_.size()) return slots_;  // a node to a cell: no copies
  std::vector<int32_t> distinct;
  distinct.reserve(slots_.size());
  for (std::size_t cell = 0; cell < numbers_.size(); cell++) {
    const auto first = slots_.begin() + begin_[cell], last = slots_.begin() + end_[cell];
    auto kept = first;
    if (end_[cell] - begin_[cell] > FEW) {
      std::sort(first, last, [&graph](int32_t a, int32_t b) {
        const Vector &p = graph.Position(a), &q = graph.Position(b);
        return std::tie(p.x, p.y, p.z, a) < std::tie(q.x, q.y, q.z, b);
      });
      for (auto at = first; at != last; at++) {
        if (kept != first && graph.Position(*(kept - 1)) == graph.Position(*at)) groups.Join(*(kept - 1), *at, 0.0);
        else *kept++ = *at;
      }
    } else {
      for (auto at = first; at != last; at++) {
        const auto copy_of =
            std::find_if(first, kept, [&](int32_t other) { return graph.Position(other) == graph.Position(*at); });
        if (copy_of != kept) groups.Join(*copy_of, *at, 0.0);
        else *kept++ = *at;
      }
    }
    end_[cell] = static_cast<int32_t>(kept - slots_.begin());
    for (auto at = first; at != kept; at++) distinct.push_back(*at);
  }
  return distinct;
}

bool CellTable::JoinClose(const NodeGraph& graph, std::size_t nodes, double spacing, Groups& groups) const {
  std::size_t compared = 0;
  const auto join_all = [&](int32_t slot, std::span<const int32_t> others) {
    const Vector& a = graph.Position(slot);
    for (int32_t other : others) {
      const double distance = Distance(a, graph.Position(other));
      if (distance < spacing) groups.Join(slot, other, distance);
    }
    compared += others.size();
  };
  // The cells of the next column only move on as the cells do: a cursor follows them.
  std::size_t beside = 0;
  for (std::size_t cell = 0; cell < numbers_.size(); cell++) {
    const uint64_t number = numbers_[cell];
    const bool above = cell + 1 < numbers_.size() && numbers_[cell + 1] == number + 1;
    while (beside < numbers_.size() && numbers_[beside] < number + stride_ - 1) beside++;
    const std::span<const int32_t> here = Nodes(cell);
    for (std::size_t i = 0; i < here.size(); i++) {
      join_all(here[i], here.subspan(i + 1));
      if (above) join_all(here[i], Nodes(cell + 1));
      for (std::size_t next = beside; next < numbers_.size() && numbers_[next] <= number + stride_ + 1; next++)
        join_all(here[i], Nodes(next));
      if (compared > 64 * nodes) return false;
    }
  }
  return true;
}

void JoinStacked(const NodeGraph& graph, double spacing, Groups& groups) {
  std::optional<CellTable> table = CellTable::Of(graph, spacing);
  if (!table) return JoinClosePairs(graph, spacing, groups);
  const std::vector<int32_t> distinct = table->JoinIdentical(graph, groups);
  // Crowded cells: the sweep along the widest axis does better; joining again is harmless.
  if (!table->JoinClose(graph, distinct.size(), spacing, groups)) SweepClosePairs(graph, distinct, spacing, groups);
}

}  // namespace

void CheckSpacing(const NodeGraph& graph, double spacing, FindingList& findings) {
  if (!(spacing > 0)) return;
  Groups groups;
  JoinStacked(graph, spacing, groups);
  if (!groups.AnyJoined()) return;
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
