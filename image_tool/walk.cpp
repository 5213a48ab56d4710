// Reachability colouring. The walk is a depth-first recursion that walks a
// slot again whenever a strictly shorter path reaches it, and redraws all
// its links each time. Only the last drawing of a link can show, and what
// the last drawings are follows from the shortest distances:
// - a slot's last walk is the one at its shortest distance, as the depth
//   recorded for it only ever falls;
// - a walk at a longer depth reaches every neighbour at a depth longer than
//   the neighbour's shortest one, so nothing inside it is a last walk, and
//   everything it draws is drawn again, later, by the same links' last walks.
// So the distances are found first, by a breadth-first search, and then only
// the last walks are run, each slot once, drawing each link once, in the
// order of the full recursion.
#include "walk.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "plot.h"

uint8_t PassedHere[NODE_SLOTS];

namespace {

constexpr int32_t DEPTHS_PER_COLOR = 5;
// Depths 0 to 254 are recorded; a slot at 255 links or more counts as unreached.
constexpr int32_t DEEPEST_WALK = UNREACHED - 1;

// The links the walk follows from each slot: the entries before the first
// negative one that name a slot.
struct tWalkLinks {
  uint8_t count;
  uint16_t slot[NEIGHBOUR_SLOTS];
};
tWalkLinks WalkLinks[NODE_SLOTS];

bool WalkPlanned;
int32_t StartNode = -1;
// Whether the last walk of each slot has been run.
bool Walked[NODE_SLOTS];
// Index of the pixel where the drawing of the walk stops.
std::optional<int64_t> WalkBadIndex;

void CollectWalkLinks() {
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    tWalkLinks& links = WalkLinks[i];
    links.count = 0;
    for (int32_t j = 0; j < NEIGHBOUR_SLOTS && Nodes[i].iNeighbour[j] >= 0; j++) {
      const int32_t n = Nodes[i].iNeighbour[j];
      if (n < NODE_SLOTS) links.slot[links.count++] = static_cast<uint16_t>(n);  // others name no slot
    }
  }
}

// Shortest distances from the start into PassedHere, up to DEEPEST_WALK.
void FindDistances(int32_t start) {
  static uint16_t queue[NODE_SLOTS];
  std::memset(PassedHere, UNREACHED, sizeof PassedHere);
  PassedHere[start] = 0;
  queue[0] = static_cast<uint16_t>(start);
  for (int32_t head = 0, tail = 1; head < tail; head++) {
    const int32_t i = queue[head];
    if (PassedHere[i] == DEEPEST_WALK) continue;
    const tWalkLinks& links = WalkLinks[i];
    for (int32_t k = 0; k < links.count; k++) {
      const int32_t n = links.slot[k];
      if (PassedHere[n] != UNREACHED) continue;
      PassedHere[n] = static_cast<uint8_t>(PassedHere[i] + 1);
      queue[tail++] = static_cast<uint16_t>(n);
    }
  }
}

bool EveryWalkedLinkOnCanvas() {
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    if (PassedHere[i] == UNREACHED) continue;
    if (!PixelOnCanvas(NodePixels[i])) return false;
    for (int32_t k = 0; k < WalkLinks[i].count; k++) {
      if (!PixelOnCanvas(NodePixels[WalkLinks[i].slot[k]])) return false;
    }
  }
  return true;
}

// The full recursion without drawing, with its own depths: finds the
// first drawing of a link whose line leaves the canvas, where the drawing
// stops. Each link is tested at its first drawing only.
bool Tested[NODE_SLOTS][NEIGHBOUR_SLOTS];
uint8_t Depth[NODE_SLOTS];

void FindStop(int32_t i, int32_t depth) {
  Depth[i] = static_cast<uint8_t>(depth);
  for (int32_t k = 0; k < WalkLinks[i].count && !WalkBadIndex; k++) {
    const int32_t n = WalkLinks[i].slot[k];
    if (!Tested[i][k]) {
      Tested[i][k] = true;
      WalkBadIndex = FirstIndexOffCanvas(NodePixels[i], NodePixels[n]);
      if (WalkBadIndex) return;
    }
    if (Depth[n] > depth + 1) FindStop(n, depth + 1);
  }
}

// The colour of the links of a slot walked at `depth`: 20, one more every
// five depths, counted from depth + 1.
uint8_t WalkColor(int32_t depth) { return static_cast<uint8_t>(FIRST_WALK_COLOR + (depth + 1) / DEPTHS_PER_COLOR); }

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
  Walked[i] = true;
  const uint8_t color = WalkColor(depth);
  const tWalkLinks& links = WalkLinks[i];
  for (int32_t k = 0; k < links.count; k++) {
    const int32_t n = links.slot[k];
    DrawLineBetweenPixels(NodePixels[i], NodePixels[n], color);
    if (depth < DEEPEST_WALK && PassedHere[n] == depth + 1 && !Walked[n]) RecurseNodes(n, depth + 1);
  }
}

void PlanConnectedNodes(float x, float y) {
  WalkPlanned = true;
  WalkBadIndex.reset();
  StartNode = FindStartNode(x, y);
  if (StartNode < 0) return;
  CollectWalkLinks();
  FindDistances(StartNode);
  if (EveryWalkedLinkOnCanvas()) return;
  std::memset(Tested, 0, sizeof Tested);
  std::memset(Depth, UNREACHED, sizeof Depth);
  FindStop(StartNode, 0);
}

bool WalkRedrawsLinksOf(int32_t slot) { return WalkPlanned && StartNode >= 0 && PassedHere[slot] != UNREACHED; }

void ForgetPlannedWalk() { WalkPlanned = false; }

void PlotConnectedNodes(float x, float y) {
  if (!WalkPlanned) PlanConnectedNodes(x, y);
  ForgetPlannedWalk();
  if (StartNode < 0) {
    std::fprintf(stderr, "Cannot find nodes (%.0f,%.0f,*)\n", static_cast<double>(x), static_cast<double>(y));
    return;
  }
  if (WalkBadIndex) StopAtBadIndex(*WalkBadIndex);
  std::memset(Walked, 0, sizeof Walked);
  RecurseNodes(StartNode, 0);
  PrintReport(x, y);
}
