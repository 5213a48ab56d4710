// The nearest link a detached pair is offered when no walkable link joins
// it, against every pair of its nodes and the main area's: the searches
// outward through cells must find the same link, ties by slots included.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "checks/pieces.h"
#include "fixed_random.h"
#include "graph_of.h"
#include "model/geometry.h"

namespace {

// The same maps on every platform.
struct Draw : test_random::Lcg {
  explicit Draw(uint32_t seed) : Lcg(seed, 7) {}
};

struct Shape {
  const char* name;
  uint32_t width, height;  // of the lattice, in steps of 10 units
  int32_t main_nodes;
};

// A main area on a lattice (a two-way chain, so ties of length are common)
// and a detached pair after it; no link is walkable.
nodetools::NodeGraph Generate(const Shape& shape, uint32_t seed) {
  Draw draw(seed);
  NodeFile file;
  const int32_t pair = shape.main_nodes;
  for (int32_t slot = 0; slot < pair + 2; slot++) {
    const auto x = static_cast<float>(10 * draw.Below(shape.width));
    const auto y = static_cast<float>(10 * draw.Below(shape.height));
    const auto z = slot < pair ? static_cast<float>(draw.Below(3)) : 0.0f;
    std::vector<int32_t> entries;
    if (slot >= pair) entries.push_back(slot == pair ? pair + 1 : pair);
    if (slot < pair && slot > 0) entries.push_back(slot - 1);
    if (slot + 1 < pair) entries.push_back(slot + 1);
    file.Node(slot, x, y, z);
    file.Entries(slot, entries);
  }
  return GraphOf(file);
}

// The shortest link either way between the pair and the main area, ties
// to the lowest slots.
std::tuple<double, int32_t, int32_t> EveryPair(const nodetools::NodeGraph& graph, int32_t pair) {
  std::optional<std::tuple<double, int32_t, int32_t>> best;
  for (int32_t piece : {pair, pair + 1}) {
    for (int32_t main = 0; main < pair; main++) {
      const double length = nodetools::Distance(graph.Position(piece), graph.Position(main));
      for (const auto& link : {std::tuple(length, piece, main), std::tuple(length, main, piece)}) {
        if (!best || link < *best) best = link;
      }
    }
  }
  return *best;
}

TEST(NearestMend, SameAsEveryPair) {
  const nodetools::WalkLimits limits{5.0, std::nullopt, std::nullopt};
  for (const Shape& shape : {Shape{"square", 40, 40, 300}, Shape{"strip", 400, 2, 120}, Shape{"column", 1, 300, 80},
                             Shape{"crowded", 6, 6, 30}, Shape{"wide", 2000, 2000, 200}}) {
    for (uint32_t seed = 0; seed < 40; seed++) {
      SCOPED_TRACE(testing::Message() << shape.name << ", seed " << seed);
      const nodetools::NodeGraph graph = Generate(shape, seed);
      const auto [length, from, to] = EveryPair(graph, shape.main_nodes);
      if (length <= *limits.max_link) continue;  // the pair on a node of the main area: joined
      const nodetools::AreaMends mends = nodetools::MendAreas(graph, limits);
      ASSERT_EQ(mends.pieces.size(), 1u);
      const std::optional<nodetools::LinkCandidate>& nearest = mends.pieces[0].mend.nearest_candidate;
      ASSERT_TRUE(nearest.has_value());
      EXPECT_EQ(nearest->link.from, from);
      EXPECT_EQ(nearest->link.to, to);
      EXPECT_EQ(nearest->link.length, length);
    }
  }
}

}  // namespace
