// The reachability walk written out literally: a depth-first recursion that
// draws every link of a node each time the node is reached by a shorter
// path. It is slow on dense maps but obviously right, so the tests hold
// the real walk to its canvas, depth table, report and messages, and the
// walk census counts its steps.
#pragma once

#include <cstdint>

#include "NodeMachine.h"

// The reference's own depth table (the real walk keeps PassedHere).
extern uint8_t ReferencePassedHere[NODE_SLOTS];

// What the literal walk does at each of its steps besides recursing: the
// reference draws the link, the census counts.
class LiteralWalkSteps {
 public:
  virtual ~LiteralWalkSteps() = default;
  // Every call of the recursion, the first included.
  virtual void Called() {}
  // A call that recorded a new, smaller depth for `slot`.
  virtual void Walked(int32_t /*slot*/) {}
  // The drawing of entry `entry` of `slot` in `color`.
  virtual void Link(int32_t slot, int32_t entry, int32_t color) = 0;
};

// The first slot below iMaxUsedNodes within one world unit of (x, y) on
// both axes, or -1.
int32_t ReferenceStartNode(float x, float y);

// Walks from `start` with a fresh ReferencePassedHere, taking `steps`.
void LiteralWalk(int32_t start, LiteralWalkSteps& steps);

// Finds the start node near (x, y), walks and draws from it, and prints the
// report or the message, exactly like PlotConnectedNodes.
void ReferencePlotConnectedNodes(float x, float y);
