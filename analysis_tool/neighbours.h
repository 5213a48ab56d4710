// Tumbrin's neighbour report: link statistics, isolated nodes and the
// suspicious pairs among the analysed slots (0 to iMaxUsedNodes - 1).
#pragma once

#include <cstdint>

#include "vector.h"

// Two nodes are "close" when their distance is not greater than this.
constexpr float CLOSE_DISTANCE = 90.0f;
// A pair line notes the height difference only above this.
constexpr float ALTITUDE_LIMIT = 5.0f;

void AnalyseNeighbours();

// One pair line: indices, distance, height and meredian-cell remarks.
void PrintNodesPair(int32_t iMe, int32_t iNext, Vector Me, Vector Next);
