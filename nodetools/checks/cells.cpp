// Meredian cells holding more nodes than the bot can keep in one cell.
#include <array>

#include "checks/checks.h"
#include "meredian.h"

namespace nodetools {

void CheckCells(const NodeGraph& graph, FindingList& findings) {
  constexpr std::size_t CELLS = std::size_t{MEREDIAN_GRID} * MEREDIAN_GRID;
  constexpr int32_t OUTSIDE = -1;
  // Each node's cell counted first: only a crowded cell's nodes are listed.
  std::array<int32_t, CELLS> count{};
  std::vector<int32_t> cell_of;
  cell_of.reserve(graph.Nodes().size());
  for (int32_t slot : graph.Nodes()) {
    int32_t x = 0;
    int32_t y = 0;
    VectorToMeredian(graph.Position(slot), x, y);
    // Nodes outside the 64 x 64 grid belong to no cell.
    const bool inside = x >= 0 && x < MEREDIAN_GRID && y >= 0 && y < MEREDIAN_GRID;
    cell_of.push_back(inside ? x * MEREDIAN_GRID + y : OUTSIDE);
    if (inside) count[static_cast<std::size_t>(cell_of.back())]++;
  }
  for (std::size_t cell = 0; cell < CELLS; cell++) {
    if (count[cell] < MEREDIAN_CAPACITY) continue;
    std::vector<int32_t> slots;
    slots.reserve(static_cast<std::size_t>(count[cell]));
    for (std::size_t i = 0; i < cell_of.size(); i++) {
      if (cell_of[i] == static_cast<int32_t>(cell)) slots.push_back(graph.Nodes()[i]);
    }
    const auto x = static_cast<int32_t>(cell / MEREDIAN_GRID), y = static_cast<int32_t>(cell % MEREDIAN_GRID);
    const std::string size = std::to_string(slots.size());
    findings.Add(Kind::crowded_cell, std::move(slots),
                 "meredian cell (" + std::to_string(x) + ", " + std::to_string(y) + ") holds " + size +
                     " nodes (the bot keeps at most " + std::to_string(MEREDIAN_CAPACITY) + ")");
  }
}

}  // namespace nodetools
