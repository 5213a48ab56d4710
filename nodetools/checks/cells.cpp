// Meredian cells holding more nodes than the bot can keep in one cell.
#include <array>

#include "checks/checks.h"
#include "meredian.h"

namespace nodetools {

void CheckCells(const NodeGraph& graph, FindingList& findings) {
  // Nodes outside the 64 x 64 grid belong to no cell.
  std::array<std::vector<int32_t>, std::size_t{MEREDIAN_GRID} * MEREDIAN_GRID> cells;
  for (int32_t slot : graph.Nodes()) {
    int32_t x = 0;
    int32_t y = 0;
    VectorToMeredian(graph.Position(slot), x, y);
    if (x < 0 || x >= MEREDIAN_GRID || y < 0 || y >= MEREDIAN_GRID) continue;
    cells[static_cast<std::size_t>(x * MEREDIAN_GRID + y)].push_back(slot);
  }
  for (int32_t x = 0; x < MEREDIAN_GRID; x++) {
    for (int32_t y = 0; y < MEREDIAN_GRID; y++) {
      std::vector<int32_t>& slots = cells[static_cast<std::size_t>(x * MEREDIAN_GRID + y)];
      if (static_cast<int32_t>(slots.size()) < MEREDIAN_CAPACITY) continue;
      const std::string count = std::to_string(slots.size());
      findings.Add(Kind::crowded_cell, std::move(slots),
                   "meredian cell (" + std::to_string(x) + ", " + std::to_string(y) + ") holds " + count +
                       " nodes (the bot keeps at most " + std::to_string(MEREDIAN_CAPACITY) + ")");
    }
  }
}

}  // namespace nodetools
