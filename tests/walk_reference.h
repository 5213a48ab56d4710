// The reachability walk written out literally: a depth-first recursion that
// draws every link of a node each time the node is reached by a shorter
// path. It is slow on dense maps but obviously right, so the tests hold
// the real walk to its canvas, depth table, report and messages.
#pragma once

#include <cstdint>

#include "NodeMachine.h"

// The reference's own depth table (the real walk keeps PassedHere).
extern uint8_t ReferencePassedHere[NODE_SLOTS];

// Finds the start node near (x, y), walks and draws from it, and prints the
// report or the message, exactly like PlotConnectedNodes.
void ReferencePlotConnectedNodes(float x, float y);

// One step of the literal walk.
void ReferenceRecurseNodes(int32_t i, int32_t depth, int32_t color);
