// The walk's recursion replayed with counters: a node is walked again on
// every strictly smaller depth, and every walk draws all its links.
#include "walk_census.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "NodeMachine.h"
#include "plot.h"

namespace {

// Measures the work of a walk without drawing. CountWalk picks the first node near a start
// position, and Replay recurses from it over the global Nodes, passing one tReplay down to collect
// depths and counters. The node table and scale must be set beforehand.
constexpr int32_t MAX_DEPTH = 255;

struct tReplay {
  tWalkCensus census;
  uint8_t depth_of[NODE_SLOTS];
  std::vector<bool> link_seen = std::vector<bool>(NODE_SLOTS * NEIGHBOUR_SLOTS);
};

uint64_t PixelsOfLine(const Vector& a, const Vector& b) {
  const int64_t dx = std::llabs(ColumnOf(b.x, scale) - ColumnOf(a.x, scale));
  const int64_t dy = std::llabs(RowOf(b.y, scale) - RowOf(a.y, scale));
  // The longer axis plus one, so both end pixels count: dx 3 and dy 5 give 6.
  return static_cast<uint64_t>((dx > dy ? dx : dy) + 1);
}

void Record(tReplay& r, int32_t i, int32_t j) {
  const uint64_t pixels = PixelsOfLine(Nodes[i].origin, Nodes[Nodes[i].iNeighbour[j]].origin);
  r.census.records++;
  r.census.literal_pixels += pixels;
  const std::size_t k = static_cast<std::size_t>(i * NEIGHBOUR_SLOTS + j);
  if (!r.link_seen[k]) {
    r.link_seen[k] = true;
    r.census.links++;
    r.census.drawn_pixels += pixels;
  }
}

void Replay(tReplay& r, int32_t i, int32_t depth) {
  r.census.calls++;
  // Depths start at 255, so a call at depth 255 returns here and 254 is the deepest walk. Needing
  // a strictly smaller depth also ends cycles.
  if (depth > MAX_DEPTH || r.depth_of[i] <= depth) return;
  r.depth_of[i] = static_cast<uint8_t>(depth);
  r.census.walks++;
  for (int32_t j = 0; j < NEIGHBOUR_SLOTS; j++) {
    const int32_t n = Nodes[i].iNeighbour[j];
    if (n < 0) break;
    if (n >= NODE_SLOTS) continue;
    Record(r, i, j);
    Replay(r, n, depth + 1);
  }
}

}  // namespace

tWalkCensus CountWalk(float x, float y) {
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    if (std::fabs(static_cast<double>(Nodes[i].origin.x) - x) <= 1.0 &&
        std::fabs(static_cast<double>(Nodes[i].origin.y) - y) <= 1.0) {
      tReplay r{};
      for (uint8_t& d : r.depth_of) d = MAX_DEPTH;
      Replay(r, i, 0);
      return r.census;
    }
  }
  return {};
}
