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
#include <memory>
#include <optional>
#include <vector>

#include "bitmap.h"
#include "line_drawing.h"
#include "plot.h"

uint8_t PassedHere[NODE_SLOTS];

namespace {

constexpr int32_t DEPTHS_PER_COLOR = 5;
// Depths 0 to 254 are recorded; a slot at 255 links or more counts as unreached.
constexpr int32_t DEEPEST_WALK = UNREACHED - 1;

void CollectWalkLinks(tWalkLinks (&walk_links)[NODE_SLOTS]) {
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    tWalkLinks& links = walk_links[i];
    links.count = 0;
    for (int32_t j = 0; j < NEIGHBOUR_SLOTS && Nodes[i].iNeighbour[j] >= 0; j++) {
      const int32_t n = Nodes[i].iNeighbour[j];
      if (n < NODE_SLOTS) links.slot[links.count++] = static_cast<uint16_t>(n);  // others name no slot
    }
  }
}

// Shortest distances from the plan's start, up to DEEPEST_WALK.
void FindDistances(tWalkPlan& plan) {
  uint16_t queue[NODE_SLOTS];
  std::memset(plan.distance, UNREACHED, sizeof plan.distance);
  plan.distance[plan.start_node] = 0;
  queue[0] = static_cast<uint16_t>(plan.start_node);
  for (int32_t head = 0, tail = 1; head < tail; head++) {
    const int32_t i = queue[head];
    if (plan.distance[i] == DEEPEST_WALK) continue;
    const tWalkLinks& links = plan.links[i];
    for (int32_t k = 0; k < links.count; k++) {
      const int32_t n = links.slot[k];
      if (plan.distance[n] != UNREACHED) continue;
      plan.distance[n] = static_cast<uint8_t>(plan.distance[i] + 1);
      queue[tail++] = static_cast<uint16_t>(n);
    }
  }
}

// Whether every link of every reached slot is an inner line, so that no
// drawing of the walk can stop.
bool EveryWalkedLinkInner(const tWalkPlan& plan) {
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    if (plan.distance[i] == UNREACHED) continue;
    if (!PixelOnCanvas(NodePixels[i])) return false;
    for (int32_t k = 0; k < plan.links[i].count; k++) {
      if (!PixelOnCanvas(NodePixels[plan.links[i].slot[k]])) return false;
    }
  }
  return true;
}

// The full recursion without drawing, with its own depths, looking for
// the first drawing of a link whose line meets an index off the canvas.
// Each link is tested at its first drawing only.
struct tBadIndexSearch {
  const tWalkLinks* links;
  bool tested[NODE_SLOTS][NEIGHBOUR_SLOTS];
  uint8_t depth[NODE_SLOTS];
  std::optional<int64_t> bad_index;
};

void FindFirstBadIndexOfWalk(tBadIndexSearch& search, int32_t i, int32_t depth) {
  search.depth[i] = static_cast<uint8_t>(depth);
  const tWalkLinks& links = search.links[i];
  for (int32_t k = 0; k < links.count && !search.bad_index; k++) {
    const int32_t n = links.slot[k];
    if (!search.tested[i][k]) {
      search.tested[i][k] = true;
      search.bad_index = FirstIndexOffCanvas(NodePixels[i], NodePixels[n]);
      if (search.bad_index) return;
    }
    if (search.depth[n] > depth + 1) FindFirstBadIndexOfWalk(search, n, depth + 1);
  }
}

std::optional<int64_t> FirstBadIndexOfWalk(const tWalkPlan& plan) {
  if (EveryWalkedLinkInner(plan)) return std::nullopt;
  const auto search = std::make_unique<tBadIndexSearch>();
  search->links = plan.links;
  std::memset(search->tested, 0, sizeof search->tested);
  std::memset(search->depth, UNREACHED, sizeof search->depth);
  FindFirstBadIndexOfWalk(*search, plan.start_node, 0);
  return search->bad_index;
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

// The drawings of the walk in their order, as the recursion finds them:
// drawn at once, or collected to be drawn by bands.
struct tWalkDrawing {
  const tWalkPlan& plan;
  bool walked[NODE_SLOTS];        // whether the last walk of each slot has run
  std::vector<tSlotLine>* lines;  // null: draw at once
};

// The last walk of slot i, at its shortest distance `depth`: draws its
// links in the colour of that depth, each followed by the last walk of the
// neighbour when this is it.
void RecurseNodes(tWalkDrawing& drawing, int32_t i, int32_t depth) {
  drawing.walked[i] = true;
  const uint8_t color = WalkColor(depth);
  const tWalkLinks& links = drawing.plan.links[i];
  for (int32_t k = 0; k < links.count; k++) {
    const int32_t n = links.slot[k];
    if (drawing.lines == nullptr) {
      DrawLineBetweenPixels(NodePixels[i], NodePixels[n], color);
    } else {
      drawing.lines->push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(n), color});
    }
    if (depth < DEEPEST_WALK && drawing.plan.distance[n] == depth + 1 && !drawing.walked[n]) {
      RecurseNodes(drawing, n, depth + 1);
    }
  }
}

// The last walks draw every link of every slot the walk reaches, once.
tLayerSize SizeOfWalk(const tWalkPlan& plan) {
  tLayerSize size;
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    if (plan.distance[i] == UNREACHED) continue;
    for (int32_t k = 0; k < plan.links[i].count; k++) size.Add(NodePixels[i], NodePixels[plan.links[i].slot[k]]);
  }
  return size;
}

void DrawWalk(const tWalkPlan& plan) {
  std::vector<tSlotLine> lines;
  const bool by_bands = bmp_buffer != nullptr && SizeOfWalk(plan).ByBands();
  if (by_bands) lines.reserve(static_cast<std::size_t>(NODE_SLOTS) * NEIGHBOUR_SLOTS);
  const auto drawing = std::make_unique<tWalkDrawing>(tWalkDrawing{plan, {}, by_bands ? &lines : nullptr});
  RecurseNodes(*drawing, plan.start_node, 0);
  if (by_bands) DrawSlotLines(lines, NodePixels);
}

}  // namespace

std::bitset<NODE_SLOTS> tWalkPlan::RedrawnSlots() const {
  std::bitset<NODE_SLOTS> slots;
  for (int32_t i = 0; i < NODE_SLOTS; i++) slots[static_cast<std::size_t>(i)] = RedrawsLinksOf(i);
  return slots;
}

void PlanConnectedNodes(float x, float y, tWalkPlan& plan) {
  plan.bad_index.reset();
  plan.start_node = FindStartNode(x, y);
  if (plan.start_node < 0) return;
  CollectWalkLinks(plan.links);
  FindDistances(plan);
  plan.bad_index = FirstBadIndexOfWalk(plan);
}

void PlotConnectedNodes(float x, float y, const tWalkPlan& plan) {
  if (plan.start_node < 0) {
    std::fprintf(stderr, "Cannot find nodes (%.0f,%.0f,*)\n", static_cast<double>(x), static_cast<double>(y));
    return;
  }
  std::memcpy(PassedHere, plan.distance, sizeof PassedHere);
  if (plan.bad_index) StopAtBadIndex(*plan.bad_index);
  DrawWalk(plan);
  PrintReport(x, y);
}

void PlotConnectedNodes(float x, float y) {
  const auto plan = std::make_unique<tWalkPlan>();
  PlanConnectedNodes(x, y, *plan);
  PlotConnectedNodes(x, y, *plan);
}
