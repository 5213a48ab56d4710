// Reachability colouring: a depth-first walk from the node at a start
// position that recolours every walked link by its depth, and its report.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

#include "NodeMachine.h"

constexpr uint8_t UNREACHED = 255;
constexpr int32_t FIRST_WALK_COLOR = 20;

// Smallest depth at which the walk reached each slot; UNREACHED otherwise.
extern uint8_t PassedHere[NODE_SLOTS];

// The links the walk follows from one slot: the entries before the first
// negative one that name a slot.
struct tWalkLinks {
  uint8_t count;
  uint16_t slot[NEIGHBOUR_SLOTS];
};

// The walk from a start position, worked out before any line is drawn.
// PlanConnectedNodes is its only writer. PlotNodes reads it to leave out
// (through RedrawnSlots) the links the walk draws over; PlotConnectedNodes
// draws it.
struct tWalkPlan {
  int32_t start_node = -1;           // -1 when no node lies at the start position
  std::optional<int64_t> bad_index;  // first index off the canvas, where the drawing stops
  uint8_t distance[NODE_SLOTS];      // shortest distances; UNREACHED from 255 links on
  tWalkLinks links[NODE_SLOTS];

  // Whether the walk draws every link of `slot` again, covering their
  // pixels (true for each slot it reaches).
  bool RedrawsLinksOf(int32_t slot) const { return start_node >= 0 && distance[slot] != UNREACHED; }
  // RedrawsLinksOf of every slot.
  std::bitset<NODE_SLOTS> RedrawnSlots() const;
};

// Finds the start node within one world unit of (x, y) and works out the
// walk from it into `plan`. Draws and prints nothing.
void PlanConnectedNodes(float x, float y, tWalkPlan& plan);

// Draws the walk of `plan`, planned from (x, y), and prints the report, or
// a message when no node is there.
void PlotConnectedNodes(float x, float y, const tWalkPlan& plan);

// Plans the walk from (x, y), then draws it as above.
void PlotConnectedNodes(float x, float y);
