// The real walk against the literal recursion on many generated graphs:
// the same canvas byte for byte, the same depth table, the same report and
// messages, and the same stop when a walked link leaves the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "NodeMachine.h"
#include "bitmap.h"
#include "canvas_test.h"
#include "plot.h"
#include "test_support.h"
#include "walk.h"
#include "walk_reference.h"
#include "xorshift32.h"

namespace {

struct Graph {
  std::string name;
  NodeFile file;
  float x, y;  // start position
};

std::pair<float, float> OriginOf(const NodeFile& file, int32_t slot) {
  const Vector origin = file.Origin(slot);
  return {origin.x, origin.y};
}

void Start(const NodeFile& file) {
  LoadNodeTable(file);
  FindMinMax();
  InitDebugBitmap();
}

// A w x h grid 50 units apart, slot = row * w + column; every node links to
// its 4 (or 8) neighbours. The start is a node near the middle.
Graph Grid(int32_t w, int32_t h, bool diagonals) {
  Graph g{std::to_string(w) + "x" + std::to_string(h) + (diagonals ? " grid, 8 links" : " grid, 4 links"), NodeFile(),
          0, 0};
  const int32_t steps[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int32_t r = 0; r < h; r++) {
    for (int32_t c = 0; c < w; c++) {
      std::vector<int32_t> links;
      for (int32_t k = 0; k < (diagonals ? 8 : 4); k++) {
        const int32_t nc = c + steps[k][0];
        const int32_t nr = r + steps[k][1];
        if (nc >= 0 && nc < w && nr >= 0 && nr < h) links.push_back(nr * w + nc);
      }
      g.file.Node(r * w + c, 50.0f * static_cast<float>(c), 50.0f * static_cast<float>(r)).Entries(r * w + c, links);
    }
  }
  const int32_t middle_column = w / 2, middle_row = h / 2;
  g.x = 50.0f * static_cast<float>(middle_column);
  g.y = 50.0f * static_cast<float>(middle_row);
  return g;
}

// Random integer positions; every node links to its k nearest, nearest first.
Graph Mesh(uint32_t seed, int32_t n, int32_t k) {
  Xorshift32 random = SeededXorshift32(seed);
  Graph g{"mesh of " + std::to_string(n) + " nodes, " + std::to_string(k) + " nearest, seed " + std::to_string(seed),
          NodeFile(), 0, 0};
  std::vector<std::pair<float, float>> at;
  for (int32_t i = 0; i < n; i++) {
    at.emplace_back(static_cast<float>(random.Between(-3000, 3000)), static_cast<float>(random.Between(-3000, 3000)));
  }
  for (int32_t i = 0; i < n; i++) {
    std::vector<std::pair<double, int32_t>> by_distance;
    for (int32_t j = 0; j < n; j++) {
      if (j == i) continue;
      const double dx = at[j].first - at[i].first;
      const double dy = at[j].second - at[i].second;
      by_distance.emplace_back(dx * dx + dy * dy, j);
    }
    std::sort(by_distance.begin(), by_distance.end());
    std::vector<int32_t> links;
    for (int32_t m = 0; m < k; m++) links.push_back(by_distance[static_cast<std::size_t>(m)].second);
    g.file.Node(i, at[i].first, at[i].second).Entries(i, links);
  }
  g.x = at[0].first;
  g.y = at[0].second;
  return g;
}

// Random links among n nodes, into the highest used slot and the unused
// slots above it, with duplicates, self links, entries of 4096 or more and
// entries after the end of the list. Slot 1 keeps the unused-slot origin,
// so the frame reaches up to it and every link stays on the canvas.
Graph RandomLinks(uint32_t seed, int32_t n, int32_t most_links) {
  Xorshift32 random = SeededXorshift32(seed);
  Graph g{"random links among " + std::to_string(n) + " nodes, seed " + std::to_string(seed), NodeFile(), 0, 0};
  for (int32_t i = 0; i < n; i++) {
    std::vector<int32_t> entries;
    const int32_t count = random.Between(0, most_links);
    for (int32_t m = 0; m < count; m++) {
      if (random.OneIn(10)) {
        entries.push_back(NODE_SLOTS + random.Between(0, 1 << 30));
      } else if (random.OneIn(8) && !entries.empty()) {
        entries.push_back(entries.back());
      } else if (random.OneIn(8)) {
        entries.push_back(i);
      } else {
        entries.push_back(random.Between(0, n + 2));
      }
    }
    if (random.OneIn(6)) {
      entries.push_back(-random.Between(1, 1000));
      entries.push_back(random.Between(0, n - 1));  // after the end: never followed
    }
    if (i == 1) {
      g.file.Entries(1, entries);
      continue;
    }
    g.file.Node(i, static_cast<float>(random.Between(-2000, 2000)), static_cast<float>(random.Between(-2000, 2000)))
        .Entries(i, entries);
  }
  // One unit off a node: the search window still finds it.
  const auto [x, y] = OriginOf(g.file, seed % 2 == 0 ? 0 : 2);
  g.x = x + 1;
  g.y = y - 1;
  return g;
}

// A path of n slots in a snake across the plane, linked both ways, with a
// few random shortcuts of up to 40 slots forward or back: depths still pass
// 255, and the slots behind a shortcut are walked again on shorter paths.
Graph SnakeWithShortcuts(uint32_t seed, int32_t n, int32_t shortcuts) {
  Xorshift32 random = SeededXorshift32(seed);
  Graph g{"snake of " + std::to_string(n) + " with " + std::to_string(shortcuts) + " shortcuts, seed " +
              std::to_string(seed),
          NodeFile(), 0, 0};
  std::vector<std::vector<int32_t>> links(static_cast<std::size_t>(n));
  for (int32_t i = 0; i + 1 < n; i++) {
    links[static_cast<std::size_t>(i)].push_back(i + 1);
    links[static_cast<std::size_t>(i + 1)].push_back(i);
  }
  for (int32_t s = 0; s < shortcuts; s++) {
    const int32_t from = random.Between(0, n - 1);
    const int32_t to = std::clamp(from + random.Between(-40, 40), 0, n - 1);
    if (links[static_cast<std::size_t>(from)].size() < NEIGHBOUR_SLOTS)
      links[static_cast<std::size_t>(from)].push_back(to);
  }
  for (int32_t i = 0; i < n; i++) {
    const int32_t row = i / 20;
    const int32_t column = row % 2 == 0 ? i % 20 : 19 - i % 20;
    g.file.Node(i, 40.0f * static_cast<float>(column), 40.0f * static_cast<float>(row))
        .Entries(i, links[static_cast<std::size_t>(i)]);
  }
  return g;
}

// A one-way chain of n slots on one row, plus the given extra entries per slot.
Graph Chain(int32_t n, bool back_links, bool self_links) {
  Graph g{"chain of " + std::to_string(n) + (back_links ? ", both ways" : "") +
              (self_links ? ", self and double links" : ""),
          NodeFile(), 0, 0};
  for (int32_t i = 0; i < n; i++) {
    std::vector<int32_t> entries;
    if (self_links) entries.push_back(i);
    if (i + 1 < n) entries.push_back(i + 1);
    if (self_links && i + 1 < n) entries.push_back(i + 1);
    if (back_links && i > 0) entries.push_back(i - 1);
    g.file.Node(i, 7.0f * static_cast<float>(i), static_cast<float>(i % 3)).Entries(i, entries);
  }
  return g;
}

// Every node links to 16 random slots among few nodes: many revisits.
Graph Dense(uint32_t seed, int32_t n) {
  Xorshift32 random = SeededXorshift32(seed);
  Graph g{"dense graph of " + std::to_string(n) + " nodes, seed " + std::to_string(seed), NodeFile(), 0, 0};
  for (int32_t i = 0; i < n; i++) {
    std::vector<int32_t> entries;
    for (int32_t m = 0; m < NEIGHBOUR_SLOTS; m++) entries.push_back(random.Between(0, n - 1));
    g.file.Node(i, static_cast<float>(random.Between(-500, 500)), static_cast<float>(random.Between(-500, 500)))
        .Entries(i, entries);
  }
  std::tie(g.x, g.y) = OriginOf(g.file, 3);
  return g;
}

// Both walks on a fresh canvas each, in this process.
void ExpectSameWalk(const Graph& g) {
  SCOPED_TRACE(g.name);
  Start(g.file);
  std::memset(PassedHere, 0, sizeof PassedHere);
  const RunResult real = CaptureOutput([&] { PlotConnectedNodes(g.x, g.y); });
  const std::vector<uint8_t> canvas(bmp_buffer, bmp_buffer + CANVAS_BYTES);

  InitDebugBitmap();
  std::memset(ReferencePassedHere, 0, sizeof ReferencePassedHere);
  const RunResult reference = CaptureOutput([&] { ReferencePlotConnectedNodes(g.x, g.y); });
  EXPECT_EQ(real.out, reference.out);
  EXPECT_EQ(real.err, reference.err);
  ASSERT_FALSE(real.out.empty()) << "the generated start position finds no node";

  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = CANVAS_BYTES; i-- > 0;) {
    if (canvas[i] != bmp_buffer[i]) {
      differing++;
      first = i;
    }
  }
  EXPECT_EQ(differing, 0u) << "first at index " << first << ": " << int{canvas[first]} << " instead of "
                           << int{bmp_buffer[first]};
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    ASSERT_EQ(PassedHere[i], ReferencePassedHere[i]) << "slot " << i;
  }
}

using WalkPropertyTest = CanvasTest;

}  // namespace

TEST_F(WalkPropertyTest, GridsAndMeshes) {
  ExpectSameWalk(Grid(16, 16, false));
  ExpectSameWalk(Grid(12, 12, true));
  ExpectSameWalk(Grid(40, 3, false));
  for (const uint32_t seed : {1u, 2u, 3u}) ExpectSameWalk(Mesh(seed, 90, 6));
  ExpectSameWalk(Mesh(4, 60, 16));
}

TEST_F(WalkPropertyTest, RandomLinks) {
  for (uint32_t seed = 10; seed < 22; seed++) ExpectSameWalk(RandomLinks(seed, 50, 8));
  for (uint32_t seed = 30; seed < 34; seed++) ExpectSameWalk(Dense(seed, 18));
}

TEST_F(WalkPropertyTest, PathsLongerThanTheDepthLimit) {
  ExpectSameWalk(Chain(300, false, false));
  ExpectSameWalk(Chain(280, true, false));
  ExpectSameWalk(Chain(270, true, true));
  for (const uint32_t seed : {40u, 41u, 42u}) ExpectSameWalk(SnakeWithShortcuts(seed, 600, 10));
}

TEST_F(WalkPropertyTest, StartPositionsThatFindNothing) {
  Graph g = Grid(5, 5, false);
  // Only the highest slot lies here, and the search stops below it.
  g.x = 200;
  g.y = 200;
  Start(g.file);
  const std::string reference = CaptureOutput([&] { ReferencePlotConnectedNodes(g.x, g.y); }).err;
  EXPECT_EQ(CaptureOutput([&] { PlotConnectedNodes(g.x, g.y); }).err, reference);
  EXPECT_EQ(reference, "Cannot find nodes (200,200,*)\n");
  EXPECT_TRUE(std::all_of(bmp_buffer, bmp_buffer + CANVAS_BYTES, [](uint8_t v) { return v == 14; }));
}

TEST_F(WalkPropertyTest, LinksOffTheCanvasStopBothWalksAlike) {
  // Random links in a frame that neither the highest used slot, far away,
  // nor the unused slots above it lie in. The start links to the highest
  // slot last, so every walk stops: at the first drawing of an off-canvas
  // link, and both walks must name the same pixel.
  for (uint32_t seed = 50; seed < 62; seed++) {
    Xorshift32 random = SeededXorshift32(seed);
    NodeFile file;
    const int32_t n = 30;
    for (int32_t i = 0; i < n - 1; i++) {
      std::vector<int32_t> entries;
      const int32_t count = random.Between(0, 4);
      for (int32_t m = 0; m < count; m++) entries.push_back(random.Between(0, n + 1));
      if (i == 0) entries.push_back(n - 1);
      file.Node(i, static_cast<float>(random.Between(-300, 300)), static_cast<float>(random.Between(-300, 300)))
          .Entries(i, entries);
    }
    file.Node(n - 1, static_cast<float>(random.Between(-90000, 90000)),
              static_cast<float>(random.Between(3000, 90000)));
    Start(file);
    const auto [x, y] = OriginOf(file, 0);
    const RunResult reference = RunInChild([x = x, y = y] { ReferencePlotConnectedNodes(x, y); });
    const RunResult real = RunInChild([x = x, y = y] { PlotConnectedNodes(x, y); });
    EXPECT_EQ(reference.status, 1) << "seed " << seed;
    EXPECT_EQ(real.status, reference.status) << "seed " << seed;
    EXPECT_EQ(real.out, reference.out) << "seed " << seed;
    EXPECT_EQ(real.err, reference.err) << "seed " << seed;
  }
}
