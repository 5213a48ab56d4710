// Meredian cells: the bot's 256 x 256 world-unit squares numbered from
// -8192 on both axes, and the analysis tool's count of nodes per cell.
#pragma once

#include <cstdint>

#include "NodeMachine.h"

// Nodes per cell, first index the X cell, second the Y cell (analysis tool).
extern int32_t Meredians[MEREDIAN_GRID][MEREDIAN_GRID];

// Cell numbers of a position: round(coordinate + 8192) / 256, truncated.
void VectorToMeredian(Vector vOrigin, int32_t& iX, int32_t& iY);

// Counts every used slot of all 4096 into its cell; nodes outside the
// 64 x 64 grid on either axis are counted nowhere.
void CountMeredians();

// Prints one line for every cell holding MEREDIAN_CAPACITY nodes or more.
void AnalyseMeredians();
