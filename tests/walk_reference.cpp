// Literal reachability walk, kept as the reference for the real one.
#include "walk_reference.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plot.h"

uint8_t ReferencePassedHere[NODE_SLOTS];

void ReferenceRecurseNodes(int32_t i, int32_t depth, int32_t color) {
  if (depth > 255) return;
  // Reached before at this depth or less (255 means never; it is never stored).
  if (ReferencePassedHere[i] <= depth) return;
  // Stored before any link is followed, so a cycle back to this slot arrives deeper and returns at
  // the check above.
  ReferencePassedHere[i] = static_cast<uint8_t>(depth);
  depth++;
  // Links leaving depths 0 to 3 keep the starting 20; at depth 4 the increment gives 5, so they
  // turn 21.
  if (depth % 5 == 0) color++;
  for (int32_t j = 0; j < NEIGHBOUR_SLOTS; j++) {
    const int32_t n = Nodes[i].iNeighbour[j];
    if (n < 0) break;
    if (n >= NODE_SLOTS) continue;  // names no slot: neither drawn nor followed
    // Drawn before the descent, even if the target was already reached, so the last drawing of a
    // shared pixel depends on this order.
    DrawLineInDebugBitmap(Nodes[i].origin, Nodes[n].origin, static_cast<uint8_t>(color));
    ReferenceRecurseNodes(n, depth, color);
  }
}

void ReferencePlotConnectedNodes(float x, float y) {
  int32_t start = -1;
  // The lowest matching slot wins, and slot iMaxUsedNodes itself is not examined.
  for (int32_t i = 0; i < iMaxUsedNodes && start < 0; i++) {
    if (std::fabs(static_cast<double>(Nodes[i].origin.x) - x) <= 1.0 &&
        std::fabs(static_cast<double>(Nodes[i].origin.y) - y) <= 1.0) {
      start = i;
    }
  }
  if (start < 0) {
    std::fprintf(stderr, "Cannot find nodes (%.0f,%.0f,*)\n", static_cast<double>(x), static_cast<double>(y));
    return;
  }
  std::memset(ReferencePassedHere, 255, sizeof ReferencePassedHere);
  ReferenceRecurseNodes(start, 0, 20);

  std::printf("All nodes connected to (%.0f,%.0f,*) have been drawn in colors.\n", static_cast<double>(x),
              static_cast<double>(y));
  int32_t max = 0;
  int32_t unconnected = 0;
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    // Slots that lie only beyond depth 254 were never recorded, so they count here too.
    if (ReferencePassedHere[i] == 255) {
      unconnected++;
    } else if (ReferencePassedHere[i] > max) {
      max = ReferencePassedHere[i];
    }
  }
  std::printf("   The longest path has %d nodes. There are %d nodes unreachable from this node.\n", max, unconnected);
}
