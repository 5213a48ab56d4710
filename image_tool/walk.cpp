// Reachability colouring. The walk is the depth-first recursion that
// revisits a slot whenever a strictly shorter path reaches it and redraws
// all its links each time. Only the last drawing of a link can show (every
// drawing of a link covers the same pixels, and a slot's last walk is at
// its final depth, which fixes the colour), so the recursion only records
// when each directed link was last drawn; the links are then drawn once
// each, in the order of those last drawings.
#include "walk.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "plot.h"

uint8_t PassedHere[NODE_SLOTS];

namespace {

constexpr int32_t DEPTHS_PER_COLOR = 5;
constexpr std::size_t LINKS = static_cast<std::size_t>(NODE_SLOTS) * NEIGHBOUR_SLOTS;

// The links the walk follows from each slot: the entries before the first
// negative one that name a slot, numbered 0 to count - 1 in entry order.
struct tWalkLinks {
  uint8_t count;
  uint8_t entry[NEIGHBOUR_SLOTS];
  uint16_t slot[NEIGHBOUR_SLOTS];
};
tWalkLinks WalkLinks[NODE_SLOTS];

// Sequence number of the last drawing of each walk link (index slot * 16 +
// its number; 0: never drawn). Fewer than 2^24 drawings fit in any walk
// (4096 slots, 255 depths, 16 links).
uint32_t LastDrawing[LINKS];

bool WalkPlanned;
int32_t StartNode = -1;
// Index of the pixel that ends the walk, where the drawing would stop.
std::optional<int64_t> WalkBadIndex;

void CollectWalkLinks() {
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    tWalkLinks& links = WalkLinks[i];
    links.count = 0;
    for (int32_t j = 0; j < NEIGHBOUR_SLOTS && Nodes[i].iNeighbour[j] >= 0; j++) {
      const int32_t n = Nodes[i].iNeighbour[j];
      if (n >= NODE_SLOTS) continue;  // names no slot: nothing to draw or walk
      links.entry[links.count] = static_cast<uint8_t>(j);
      links.slot[links.count] = static_cast<uint16_t>(n);
      links.count++;
    }
  }
}

bool EveryNodeOnCanvas() {
  for (const tPixel& p : NodePixels) {
    if (!PixelOnCanvas(p)) return false;
  }
  return true;
}

// Walks slot i at `depth` (its PassedHere is greater). `drawings` counts
// the drawings so far; the new count is returned, which keeps it in a
// register rather than a global. With CheckCanvas, the first drawing of
// each link is tested for pixels off the canvas and the first such link
// ends the walk; without it every line is known to lie on the canvas.
template <bool CheckCanvas>
uint32_t Walk(int32_t i, int32_t depth, uint32_t drawings) {
  PassedHere[i] = static_cast<uint8_t>(depth);
  const int32_t next = depth + 1;
  const tWalkLinks& links = WalkLinks[i];
  uint32_t* last = LastDrawing + static_cast<std::size_t>(i) * NEIGHBOUR_SLOTS;
  for (int32_t k = 0; k < links.count; k++) {
    const int32_t n = links.slot[k];
    if constexpr (CheckCanvas) {
      if (last[k] == 0) WalkBadIndex = FirstIndexOffCanvas(NodePixels[i], NodePixels[n]);
      if (WalkBadIndex) return drawings;
    }
    last[k] = ++drawings;
    // A slot is walked again only on a strictly shorter path; as PassedHere
    // holds at most 255, nothing is walked at depth 255 or more.
    if (PassedHere[n] > next) drawings = Walk<CheckCanvas>(n, next, drawings);
    if constexpr (CheckCanvas) {
      if (WalkBadIndex) return drawings;
    }
  }
  return drawings;
}

// One pass of a radix sort of links by 12 bits of their sequence numbers.
void SortByDigit(const uint16_t* from, uint16_t* to, std::size_t count, int shift) {
  static std::array<uint32_t, 4097> start;
  start.fill(0);
  const auto digit = [shift](uint16_t link) { return (LastDrawing[link] >> shift) & 0xFFFu; };
  for (std::size_t k = 0; k < count; k++) start[digit(from[k]) + 1]++;
  for (std::size_t d = 1; d < start.size(); d++) start[d] += start[d - 1];
  for (std::size_t k = 0; k < count; k++) to[start[digit(from[k])]++] = from[k];
}

// The colour of the links of a slot walked at `depth`: 20, one more every
// five depths, counted from depth + 1.
uint8_t WalkColor(int32_t depth) { return static_cast<uint8_t>(FIRST_WALK_COLOR + (depth + 1) / DEPTHS_PER_COLOR); }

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
    const int32_t n = WalkLinks[i].slot[in_order[k] % NEIGHBOUR_SLOTS];
    DrawLineBetweenPixels(NodePixels[i], NodePixels[n], WalkColor(PassedHere[i]));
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

void RecurseNodes(int32_t i, int32_t depth) {
  if (depth > UNREACHED || PassedHere[i] <= depth) return;
  CollectWalkLinks();
  if (EveryNodeOnCanvas()) {
    Walk<false>(i, depth, 0);
  } else {
    Walk<true>(i, depth, 0);
  }
}

void PlanConnectedNodes(float x, float y) {
  std::memset(LastDrawing, 0, sizeof LastDrawing);
  WalkBadIndex.reset();
  WalkPlanned = true;
  StartNode = FindStartNode(x, y);
  if (StartNode < 0) return;
  std::memset(PassedHere, UNREACHED, sizeof PassedHere);
  RecurseNodes(StartNode, 0);
}

bool WalkRedrawsLink(int32_t slot, int32_t entry) {
  if (!WalkPlanned) return false;
  const tWalkLinks& links = WalkLinks[slot];
  const uint32_t* last = LastDrawing + static_cast<std::size_t>(slot) * NEIGHBOUR_SLOTS;
  for (int32_t k = 0; k < links.count; k++) {
    if (links.entry[k] == entry) return last[k] != 0;
  }
  return false;
}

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
