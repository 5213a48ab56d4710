// Reachability colouring: a depth-first walk from the node at a start
// position that recolours every walked link by its depth, and its report.
#pragma once

#include <cstdint>

#include "NodeMachine.h"

constexpr uint8_t UNREACHED = 255;
constexpr int32_t FIRST_WALK_COLOR = 20;

// Smallest depth at which the walk reached each slot; UNREACHED otherwise.
extern uint8_t PassedHere[NODE_SLOTS];

// Finds the start node within one world unit of (x, y) and runs the walk
// without drawing, so that PlotNodes can leave out the links the walk will
// draw over. Prints nothing; PlotConnectedNodes finishes the job.
void PlanConnectedNodes(float x, float y);

// Whether the planned walk draws every link of `slot` again, covering
// their pixels (true for each slot it reaches).
bool WalkRedrawsLinksOf(int32_t slot);

// Drops a planned walk that will not be drawn.
void ForgetPlannedWalk();

// Draws the walk planned from (x, y) (planning it first if that has not
// been done) and prints the report, or a message when no node is there.
void PlotConnectedNodes(float x, float y);

// The last walk of slot i, at its shortest distance `depth`: draws its
// links in the colour of that depth, each followed by the last walk of the
// neighbour when this is it.
void RecurseNodes(int32_t i, int32_t depth);
