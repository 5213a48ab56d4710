// Literal reachability walk, kept as the reference for the real one.
#include "walk_reference.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plot.h"

// Walks the links depth first and keeps in this table the smallest depth found for each slot.
// LiteralWalk resets the table and starts Recurse, which reports each step to the object it is
// given; ReferencePlotConnectedNodes passes one that draws, then takes its totals from the table.
// The table holds only the latest walk, so read it before starting another.
uint8_t ReferencePassedHere[NODE_SLOTS];

namespace {

constexpr int32_t NEVER = 255;  // depth of a slot not reached; never stored
constexpr int32_t FIRST_COLOR = 20;

void Recurse(int32_t i, int32_t depth, int32_t color, LiteralWalkSteps& steps) {
  steps.Called();
  if (depth > NEVER) return;
  // Reached before at this depth or less.
  if (ReferencePassedHere[i] <= depth) return;
  // The cast loses nothing: depth 255 has already returned, since even an unreached slot holds
  // 255, so 254 is the largest depth stored.
  ReferencePassedHere[i] = static_cast<uint8_t>(depth);
  steps.Walked(i);
  depth++;
  // Links leaving depths 0 to 3 get colour 20, those leaving 4 to 8 get 21, and so on. The colour
  // is passed by value, so sibling branches do not affect each other.
  if (depth % 5 == 0) color++;
  for (int32_t j = 0; j < NEIGHBOUR_SLOTS; j++) {
    const int32_t n = Nodes[i].iNeighbour[j];
    // A negative entry ends the list: {-5, 3} has no links at all.
    if (n < 0) break;
    if (n >= NODE_SLOTS) continue;  // names no slot: neither drawn nor followed
    steps.Link(i, j, color);
    Recurse(n, depth, color, steps);
  }
}

class DrawingSteps : public LiteralWalkSteps {
 public:
  void Link(int32_t slot, int32_t entry, int32_t color) override {
    const Vector& to = Nodes[Nodes[slot].iNeighbour[entry]].origin;
    DrawLineInDebugBitmap(Nodes[slot].origin, to, static_cast<uint8_t>(color));
  }
};

}  // namespace

int32_t ReferenceStartNode(float x, float y) {
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    // The test is a square with its edges included, and a NaN coordinate never matches.
    if (std::fabs(static_cast<double>(Nodes[i].origin.x) - x) <= 1.0 &&
        std::fabs(static_cast<double>(Nodes[i].origin.y) - y) <= 1.0) {
      return i;
    }
  }
  return -1;
}

void LiteralWalk(int32_t start, LiteralWalkSteps& steps) {
  std::memset(ReferencePassedHere, NEVER, sizeof ReferencePassedHere);
  Recurse(start, 0, FIRST_COLOR, steps);
}

void ReferencePlotConnectedNodes(float x, float y) {
  const int32_t start = ReferenceStartNode(x, y);
  if (start < 0) {
    std::fprintf(stderr, "Cannot find nodes (%.0f,%.0f,*)\n", static_cast<double>(x), static_cast<double>(y));
    return;
  }
  DrawingSteps drawing;
  LiteralWalk(start, drawing);

  std::printf("All nodes connected to (%.0f,%.0f,*) have been drawn in colors.\n", static_cast<double>(x),
              static_cast<double>(y));
  int32_t max = 0;
  int32_t unconnected = 0;
  // Slot iMaxUsedNodes itself is left out: with slots 0 to 2 used, only 0 and 1 are counted. The
  // start has depth 0, so a start without links reports a longest path of 0.
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    if (ReferencePassedHere[i] == NEVER) {
      unconnected++;
    } else if (ReferencePassedHere[i] > max) {
      max = ReferencePassedHere[i];
    }
  }
  std::printf("   The longest path has %d nodes. There are %d nodes unreachable from this node.\n", max, unconnected);
}
