// Meredian cell numbering, per-cell counts and the overfull-cell report.
#include "meredian.h"

#include <cstdio>

#include "numeric.h"

// Sorts nodes into a grid of square cells. CountMeredians fills the shared Meredians table from
// Nodes, and AnalyseMeredians only reads it, so counting must come first.
int32_t Meredians[MEREDIAN_GRID][MEREDIAN_GRID];

void VectorToMeredian(Vector vOrigin, int32_t& iX, int32_t& iY) {
  const int32_t iCoordX = RoundToInt32(static_cast<double>(vOrigin.x) + 8192.0);
  const int32_t iCoordY = RoundToInt32(static_cast<double>(vOrigin.y) + 8192.0);
  // Coordinate 100 becomes 8292, and 8292 / 256 gives cell 32.
  iX = iCoordX / 256;
  iY = iCoordY / 256;
}

void CountMeredians() {
  for (auto& column : Meredians) {
    for (int32_t& count : column) count = 0;
  }
  for (const tNode& node : Nodes) {
    if (node.origin == UNUSED_ORIGIN) continue;
    int32_t iX = 0;
    int32_t iY = 0;
    VectorToMeredian(node.origin, iX, iY);
    // Guards the array index: a NaN coordinate converts to INT32_MIN, giving cell -8388608, which
    // is skipped.
    if (iX >= 0 && iX < MEREDIAN_GRID && iY >= 0 && iY < MEREDIAN_GRID) Meredians[iX][iY]++;
  }
}

void AnalyseMeredians() {
  for (int32_t i = 0; i < MEREDIAN_GRID; i++) {
    for (int32_t j = 0; j < MEREDIAN_GRID; j++) {
      if (Meredians[i][j] > MEREDIAN_CAPACITY - 1) {
        std::printf("Too many nodes on meredians(%d,%d): %d (max %d)\n", i, j, Meredians[i][j], MEREDIAN_CAPACITY);
      }
    }
  }
}
