// Reachability colouring. The walk is the depth-first recursion that
// revisits a slot whenever a strictly shorter path reaches it and redraws
// all its links each time. Only the last drawing of a link can show (every
// drawing of a link covers the same pixels), so the recursion records, per
// directed link, when and in which colour it was last drawn, and the links
// are drawn once each afterwards, in the order of those last drawings.
#include "walk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plot.h"

uint8_t PassedHere[NODE_SLOTS];

namespace {

constexpr int32_t MAX_DEPTH = 255;
constexpr int32_t DEPTHS_PER_COLOR = 5;

// Sequence number of the last drawing of link (slot, entry); 0: never drawn.
uint32_t LastDrawing[NODE_SLOTS][NEIGHBOUR_SLOTS];
uint8_t LastColor[NODE_SLOTS][NEIGHBOUR_SLOTS];
uint32_t DrawingsSoFar;

// A link whose line leaves the canvas stops the process at its first
// drawing, as drawing it there would.
void RecordDrawing(int32_t i, int32_t j, int32_t color) {
  if (LastDrawing[i][j] == 0) {
    if (const auto bad = FirstIndexOffCanvas(Nodes[i].origin, Nodes[Nodes[i].iNeighbour[j]].origin)) {
      StopAtBadIndex(*bad);
    }
  }
  LastDrawing[i][j] = ++DrawingsSoFar;
  LastColor[i][j] = static_cast<uint8_t>(color);
}

struct tDrawing {
  uint32_t order;
  uint16_t slot;
  uint8_t entry;
};
std::array<tDrawing, NODE_SLOTS * NEIGHBOUR_SLOTS> Drawings;

void DrawLastDrawings() {
  std::size_t count = 0;
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    for (int32_t j = 0; j < NEIGHBOUR_SLOTS; j++) {
      if (LastDrawing[i][j] != 0) Drawings[count++] = {LastDrawing[i][j], static_cast<uint16_t>(i), static_cast<uint8_t>(j)};
    }
  }
  const auto end = Drawings.begin() + static_cast<std::ptrdiff_t>(count);
  std::sort(Drawings.begin(), end, [](const tDrawing& a, const tDrawing& b) { return a.order < b.order; });
  for (auto d = Drawings.begin(); d != end; ++d) {
    const tNode& node = Nodes[d->slot];
    DrawLineInDebugBitmap(node.origin, Nodes[node.iNeighbour[d->entry]].origin, LastColor[d->slot][d->entry]);
  }
}

// First slot below iMaxUsedNodes within one world unit of (x, y), or -1.
int32_t FindStartNode(float x, float y) {
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    const double dx = static_cast<double>(Nodes[i].origin.x) - x;
    const double dy = static_cast<double>(Nodes[i].origin.y) - y;
    if (std::fabs(dx) <= 1.0 && std::fabs(dy) <= 1.0) return i;
  }
  return -1;
}

void PrintReport(float x, float y) {
  std::printf("All nodes connected to (%.0f,%.0f,*) have been drawn in colors.\n", static_cast<double>(x),
              static_cast<double>(y));
  int32_t max = 0;
  int32_t unconnected = 0;
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    if (PassedHere[i] == UNREACHED) {
      unconnected++;
    } else if (PassedHere[i] > max) {
      max = PassedHere[i];
    }
  }
  std::printf("   The longest path has %d nodes. There are %d nodes unreachable from this node.\n", max, unconnected);
}

}  // namespace

void RecurseNodes(int32_t i, int32_t depth, int32_t color) {
  if (depth > MAX_DEPTH) return;
  if (PassedHere[i] <= depth) return;
  PassedHere[i] = static_cast<uint8_t>(depth);
  depth++;
  if (depth % DEPTHS_PER_COLOR == 0) color++;
  for (int32_t j = 0; j < NEIGHBOUR_SLOTS; j++) {
    const int32_t n = Nodes[i].iNeighbour[j];
    if (n < 0) break;
    if (n >= NODE_SLOTS) continue;  // names no slot: nothing to draw or walk
    RecordDrawing(i, j, color);
    RecurseNodes(n, depth, color);
  }
}

void PlotConnectedNodes(float x, float y) {
  const int32_t start = FindStartNode(x, y);
  if (start < 0) {
    std::fprintf(stderr, "Cannot find nodes (%.0f,%.0f,*)\n", static_cast<double>(x), static_cast<double>(y));
    return;
  }
  std::memset(PassedHere, UNREACHED, sizeof PassedHere);
  std::memset(LastDrawing, 0, sizeof LastDrawing);
  DrawingsSoFar = 0;
  RecurseNodes(start, 0, FIRST_WALK_COLOR);
  DrawLastDrawings();
  PrintReport(x, y);
}
