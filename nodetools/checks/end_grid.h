// A grid of the possible ends of suggested links over their x and y, for
// the searches of the nearest walkable partner.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/node_graph.h"

namespace nodetools {

// The possible ends of a link, by cell of a grid over their x and y.
class EndGrid {
 public:
  EndGrid(const NodeGraph& graph, const std::vector<int32_t>& ends) {
    if (ends.empty()) return;
    min_x_ = max_x_ = graph.Position(ends[0]).x;
    min_y_ = max_y_ = graph.Position(ends[0]).y;
    for (int32_t slot : ends) {
      const Vector& p = graph.Position(slot);
      min_x_ = std::min(min_x_, static_cast<double>(p.x)), max_x_ = std::max(max_x_, static_cast<double>(p.x));
      min_y_ = std::min(min_y_, static_cast<double>(p.y)), max_y_ = std::max(max_y_, static_cast<double>(p.y));
    }
    cell_ = std::max({(max_x_ - min_x_) / SIDE, (max_y_ - min_y_) / SIDE, 1.0});
    // By cell, counted, and each cell's slots in increasing order.
    std::vector<int32_t> cells;
    cells.reserve(ends.size());
    begin_.assign(SIDE * SIDE + 1, 0);
    for (int32_t slot : ends) {
      cells.push_back(CellOf(graph.Position(slot)));
      begin_[static_cast<std::size_t>(cells.back()) + 1]++;
    }
    for (std::size_t i = 1; i < begin_.size(); i++) begin_[i] += begin_[i - 1];
    std::vector<int32_t> fill(begin_.begin(), begin_.end() - 1);
    slots_.resize(ends.size());
    for (std::size_t i = 0; i < ends.size(); i++)
      slots_[static_cast<std::size_t>(fill[static_cast<std::size_t>(cells[i])]++)] = ends[i];
    if (!std::is_sorted(ends.begin(), ends.end())) {
      for (std::size_t cell = 0; cell + 1 < begin_.size(); cell++)
        std::sort(slots_.begin() + begin_[cell], slots_.begin() + begin_[cell + 1]);
    }
  }

  // The ends ring by ring of cells around `at`, nearest rings first, until
  // `done(distance)` says that no end at `distance` or more in x and y
  // could matter: every end not yet visited is at least that far from `at`
  // in x and y.
  template <typename Visit, typename Done>
  void Outward(const Vector& at, Visit&& visit, Done&& done) const {
    if (slots_.empty()) return;
    const int32_t x0 = Column(at.x, min_x_), y0 = Column(at.y, min_y_);
    // Less than any rounding of a cell's number or side could take off a
    // distance to the cells' sides.
    const double slack = 1e-9 * (std::abs(static_cast<double>(at.x)) + std::abs(static_cast<double>(at.y)) +
                                 std::abs(min_x_) + std::abs(min_y_) + SIDE * cell_);
    for (int32_t ring = 0; ring < SIDE; ring++) {
      const int32_t left = x0 - ring, right = x0 + ring;
      for (int32_t y = std::max(0, y0 - ring); y <= std::min(SIDE - 1, y0 + ring); y++) {
        if (y == y0 - ring || y == y0 + ring) {
          for (int32_t x = std::max(0, left); x <= std::min(SIDE - 1, right); x++) Cell(x, y, visit);
          continue;
        }
        // Within the ring's rows, only its two side cells.
        if (left >= 0) Cell(left, y, visit);
        if (right < SIDE) Cell(right, y, visit);
      }
      if (done(Beyond(at, x0, y0, ring) - slack)) return;
    }
  }

  // Every end within `radius` of `at` in x and y (and some beyond).
  template <typename Visit>
  void Near(const Vector& at, double radius, Visit&& visit) const {
    if (slots_.empty()) return;
    const int32_t x0 = Column(at.x - radius, min_x_), x1 = Column(at.x + radius, min_x_);
    const int32_t y0 = Column(at.y - radius, min_y_), y1 = Column(at.y + radius, min_y_);
    for (int32_t y = y0; y <= y1; y++) {
      for (int32_t x = x0; x <= x1; x++) {
        Cell(x, y, visit);
      }
    }
  }

 private:
  static constexpr int32_t SIDE = 64;
  template <typename Visit>
  void Cell(int32_t x, int32_t y, Visit&& visit) const {
    const std::size_t cell = static_cast<std::size_t>(y * SIDE + x);
    for (int32_t i = begin_[cell]; i < begin_[cell + 1]; i++) visit(slots_[static_cast<std::size_t>(i)]);
  }
  int32_t Column(double value, double low) const {
    const double column = std::floor((value - low) / cell_);
    if (!(column > 0)) return 0;
    return static_cast<int32_t>(std::clamp(column, 0.0, static_cast<double>(SIDE - 1)));
  }
  int32_t CellOf(const Vector& p) const { return Column(p.y, min_y_) * SIDE + Column(p.x, min_x_); }
  // The distance in x and y from `at`, in cell (x0, y0), to the nearest
  // side of the square of rings up to `ring` that has cells beyond it.
  double Beyond(const Vector& at, int32_t x0, int32_t y0, int32_t ring) const {
    double beyond = INFINITY;
    if (x0 - ring > 0) beyond = std::min(beyond, at.x - (min_x_ + (x0 - ring) * cell_));
    if (x0 + ring < SIDE - 1) beyond = std::min(beyond, min_x_ + (x0 + ring + 1) * cell_ - at.x);
    if (y0 - ring > 0) beyond = std::min(beyond, at.y - (min_y_ + (y0 - ring) * cell_));
    if (y0 + ring < SIDE - 1) beyond = std::min(beyond, min_y_ + (y0 + ring + 1) * cell_ - at.y);
    return beyond;
  }

  double min_x_ = 0, max_x_ = 0, min_y_ = 0, max_y_ = 0, cell_ = 1;
  std::vector<int32_t> begin_, slots_;
};

}  // namespace nodetools
