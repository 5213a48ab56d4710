// The literal walk's steps counted: calls, walks, link drawings and their pixels.
#include "walk_census.h"

#include <cstdlib>
#include <vector>

#include "NodeMachine.h"
#include "plot.h"
#include "walk_reference.h"

namespace {

// A line takes one step per pixel along its longer axis and sets both ends, so its pixel count is
// the larger distance plus one: 3 columns and 5 rows apart give 6, and two nodes on the same pixel
// give 1. The canvas edge is not considered.
uint64_t PixelsOfLine(const Vector& a, const Vector& b) {
  const int64_t dx = std::llabs(ColumnOf(b.x, scale) - ColumnOf(a.x, scale));
  const int64_t dy = std::llabs(RowOf(b.y, scale) - RowOf(a.y, scale));
  return static_cast<uint64_t>((dx > dy ? dx : dy) + 1);
}

class CountingSteps : public LiteralWalkSteps {
 public:
  WalkCensus census;

  void Called() override { census.calls++; }
  void Walked(int32_t) override { census.walks++; }
  void Link(int32_t slot, int32_t entry, int32_t) override {
    const uint64_t pixels = PixelsOfLine(Nodes[slot].origin, Nodes[Nodes[slot].iNeighbour[entry]].origin);
    census.records++;
    census.literal_pixels += pixels;
    // Numbers the entry within the whole table: with 16 entries per node, entry 3 of slot 2 is 35.
    // Repeats add to the literal counts, but only the first drawing adds to links and
    // drawn_pixels.
    const std::size_t k = static_cast<std::size_t>(slot * NEIGHBOUR_SLOTS + entry);
    if (!link_seen_[k]) {
      link_seen_[k] = true;
      census.links++;
      census.drawn_pixels += pixels;
    }
  }

 private:
  std::vector<bool> link_seen_ = std::vector<bool>(std::size_t{NODE_SLOTS} * NEIGHBOUR_SLOTS);
};

}  // namespace

WalkCensus CountWalk(float x, float y) {
  const int32_t start = ReferenceStartNode(x, y);
  if (start < 0) return {};
  CountingSteps counting;
  LiteralWalk(start, counting);
  return counting.census;
}
