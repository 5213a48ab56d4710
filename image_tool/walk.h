// Reachability colouring: a depth-first walk from the node at a start
// position that recolours every walked link by its depth, and its report.
#pragma once

#include <cstdint>

#include "NodeMachine.h"

constexpr uint8_t UNREACHED = 255;
constexpr int32_t FIRST_WALK_COLOR = 20;

// Smallest depth at which the walk reached each slot; UNREACHED otherwise.
extern uint8_t PassedHere[NODE_SLOTS];

// Finds the start node within one world unit of (x, y), colours what it
// reaches and prints the report; prints a message when no node is there.
void PlotConnectedNodes(float x, float y);

// One step of the walk: slot i reached at `depth` with the path's colour.
void RecurseNodes(int32_t i, int32_t depth, int32_t color);
