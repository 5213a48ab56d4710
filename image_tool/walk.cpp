// Reachability colouring. The walk is the depth-first recursion that
// revisits a slot whenever a strictly shorter path reaches it and redraws
// all its links each time. Only the last drawing of a link can show (every
// drawing of a link covers the same pixels), so the recursion only records,
// per directed link, when and in which colour it was last drawn; the links
// are then drawn once each, in the order of those last drawings.
#include "walk.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "plot.h"

uint8_t PassedHere[NODE_SLOTS];

namespace {

constexpr int32_t MAX_DEPTH = 255;
constexpr int32_t DEPTHS_PER_COLOR = 5;
constexpr std::size_t LINKS = static_cast<std::size_t>(NODE_SLOTS) * NEIGHBOUR_SLOTS;

// Per directed link (index slot * 16 + entry): the sequence number of its
// last drawing (0: never drawn) and that drawing's colour. Fewer than 2^24
// drawings fit in any walk (4096 slots, 255 depths, 16 links).
uint32_t LastDrawing[LINKS];
uint8_t LastColor[LINKS];
uint32_t DrawingsSoFar;

std::size_t LinkOf(int32_t slot, int32_t entry) {
  return static_cast<std::size_t>(slot) * NEIGHBOUR_SLOTS + static_cast<std::size_t>(entry);
}

bool WalkPlanned;
int32_t StartNode = -1;
// Index of the pixel that stopped the walk, as the drawing would have.
std::optional<int64_t> WalkBadIndex;

// A link whose line leaves the canvas ends the walk at its first drawing.
void RecordDrawing(int32_t i, int32_t j, int32_t n, int32_t color) {
  const std::size_t link = LinkOf(i, j);
  if (LastDrawing[link] == 0) WalkBadIndex = FirstIndexOffCanvas(Nodes[i].origin, Nodes[n].origin);
  LastDrawing[link] = ++DrawingsSoFar;
  LastColor[link] = static_cast<uint8_t>(color);
}

// One pass of a radix sort by 12 bits of the sequence numbers.
void SortByDigit(const uint16_t* from, uint16_t* to, std::size_t count, int shift) {
  static std::array<uint32_t, 4097> start;
  start.fill(0);
  const auto digit = [shift](uint16_t link) { return (LastDrawing[link] >> shift) & 0xFFFu; };
  for (std::size_t k = 0; k < count; k++) start[digit(from[k]) + 1]++;
  for (std::size_t d = 1; d < start.size(); d++) start[d] += start[d - 1];
  for (std::size_t k = 0; k < count; k++) to[start[digit(from[k])]++] = from[k];
}

// Draws every drawn link once, in the order of the last drawings.
void DrawLastDrawings() {
  static uint16_t links[LINKS];
  static uint16_t half_sorted[LINKS];
  static uint16_t in_order[LINKS];
  std::size_t count = 0;
  for (std::size_t link = 0; link < LINKS; link++) {
    if (LastDrawing[link] != 0) links[count++] = static_cast<uint16_t>(link);
  }
  SortByDigit(links, half_sorted, count, 0);
  SortByDigit(half_sorted, in_order, count, 12);
  for (std::size_t k = 0; k < count; k++) {
    const int32_t i = in_order[k] / NEIGHBOUR_SLOTS;
    const int32_t j = in_order[k] % NEIGHBOUR_SLOTS;
    DrawLineInDebugBitmap(Nodes[i].origin, Nodes[Nodes[i].iNeighbour[j]].origin, LastColor[in_order[k]]);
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
    RecordDrawing(i, j, n, color);
    if (WalkBadIndex) return;
    // The call would return at once; skipping it saves most of the walk's time.
    if (PassedHere[n] > depth && depth <= MAX_DEPTH) RecurseNodes(n, depth, color);
    if (WalkBadIndex) return;
  }
}

void PlanConnectedNodes(float x, float y) {
  std::memset(LastDrawing, 0, sizeof LastDrawing);
  DrawingsSoFar = 0;
  WalkBadIndex.reset();
  WalkPlanned = true;
  StartNode = FindStartNode(x, y);
  if (StartNode < 0) return;
  std::memset(PassedHere, UNREACHED, sizeof PassedHere);
  RecurseNodes(StartNode, 0, FIRST_WALK_COLOR);
}

bool WalkRedrawsLink(int32_t slot, int32_t entry) { return WalkPlanned && LastDrawing[LinkOf(slot, entry)] != 0; }

void PlotConnectedNodes(float x, float y) {
  if (!WalkPlanned) PlanConnectedNodes(x, y);
  WalkPlanned = false;
  if (StartNode < 0) {
    std::fprintf(stderr, "Cannot find nodes (%.0f,%.0f,*)\n", static_cast<double>(x), static_cast<double>(y));
    return;
  }
  if (WalkBadIndex) StopAtBadIndex(*WalkBadIndex);
  DrawLastDrawings();
  PrintReport(x, y);
}
