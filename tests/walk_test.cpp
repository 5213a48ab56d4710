// The reachability colouring: start search, colour by depth, redrawing on
// shorter paths, the depth limit and the report.
#include "walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "NodeMachine.h"
#include "bitmap.h"
#include "canvas_test.h"
#include "plot.h"
#include "test_support.h"

namespace {

// A fresh canvas in the frame of `file`.
void Start(const NodeFile& file) {
  LoadNodeTable(file);
  FindMinMax();
  InitDebugBitmap();
}

int64_t IndexOf(float x, float y) { return RowOf(y, scale) * CANVAS_SIDE + ColumnOf(x, scale); }

uint8_t At(float x, float y) { return bmp_buffer[IndexOf(x, y)]; }

RunResult Walk(float x, float y) {
  return CaptureOutput([&] { PlotConnectedNodes(x, y); });
}

std::string Report(float x, float y, int32_t longest, int32_t unreachable) {
  char at[64];
  std::snprintf(at, sizeof at, "%.0f,%.0f", static_cast<double>(x), static_cast<double>(y));
  return WalkReport(at, longest, unreachable);
}

bool Untouched() {
  return std::all_of(bmp_buffer, bmp_buffer + CANVAS_BYTES, [](uint8_t v) { return v == 14; });
}

using WalkTest = CanvasTest;

}  // namespace

TEST_F(WalkTest, ColourGrowsWithDepthAlongAChainLongerThanTheLimit) {
  // Slots 0 to 299 ten units apart, each linking to the next; 299 is the highest.
  NodeFile chain;
  for (int32_t i = 0; i < 300; i++) chain.Node(i, 10.0f * static_cast<float>(i), 0, 0, {i + 1});
  chain.Entries(299, {});
  Start(chain);

  const RunResult printed = Walk(0, 0);
  // Slots 255 to 298 lie beyond the last recorded depth, 254.
  EXPECT_EQ(printed.out, Report(0, 0, 254, 44));
  EXPECT_EQ(printed.err, "");

  struct Case {
    int32_t depth;  // of the slot the link leaves
    uint8_t index;
  };
  const Case cases[] = {{0, 20},
                        {3, 20},
                        {4, 21},
                        {8, 21},
                        {9, 22},
                        {13, 22},
                        {14, 23},
                        {74, 35},
                        {78, 35},
                        {79, 36},
                        {83, 36},
                        {84, 37},
                        {249, 70},
                        {253, 70},
                        {254, 71},  // the link into the first slot that is
                                    // never recorded
                        {255, 14},
                        {298, 14}};
  for (const Case& c : cases) {
    EXPECT_EQ(At(10.0f * static_cast<float>(c.depth) + 5.0f, 0), c.index) << "link from depth " << c.depth;
  }
  for (int32_t i = 0; i < 300; i++) EXPECT_EQ(PassedHere[i], i < 255 ? i : 255) << "slot " << i;
}

TEST_F(WalkTest, LastDrawingOfALinkStays) {
  struct Case {
    const char* name;
    NodeFile file;
    float x, y;     // a pixel of the link under test
    uint8_t index;  // its colour at the end
    int32_t slot, depth;
  };
  const Case cases[] = {
      // 0 reaches 5 through 1 to 4 at depth 5 first, then directly at depth 1:
      // its link to 6 is redrawn in the colour of depth 1.
      {"shorter path redraws",
       NodeFile()
           .Node(0, 0, 0, 0, {1, 5})
           .Node(1, 0, 200, 0, {2})
           .Node(2, 0, 400, 0, {3})
           .Node(3, 0, 600, 0, {4})
           .Node(4, 0, 800, 0, {5})
           .Node(5, 400, 400, 0, {6})
           .Node(6, 800, 400)
           .Node(7, 0, 0),
       600, 400, 20, 5, 1},
      // 3 and 4 list each other at depths 3 and 4: drawn from 3 in 20, then from 4 in 21.
      {"mutual link keeps the deeper end's colour",
       NodeFile()
           .Node(0, 0, 0, 0, {1})
           .Node(1, 100, 0, 0, {2})
           .Node(2, 200, 0, 0, {3})
           .Node(3, 300, 0, 0, {4})
           .Node(4, 400, 0, 0, {3})
           .Node(5, 0, 0),
       350, 0, 21, 4, 4},
  };
  for (const Case& c : cases) {
    Start(c.file);
    const RunResult printed = Walk(0, 0);
    EXPECT_EQ(printed.err, "") << c.name;
    EXPECT_EQ(At(c.x, c.y), c.index) << c.name;
    EXPECT_EQ(PassedHere[c.slot], c.depth) << c.name;
  }
}

TEST_F(WalkTest, StartNodeWithoutNeighbours) {
  Start(NodeFile().Node(0, 0, 0).Node(1, 100, 0, 0, {0}).Node(2, 200, 0, 0, {1}).Node(3, 300, 0));
  const RunResult printed = Walk(0, 0);
  EXPECT_EQ(printed.out, Report(0, 0, 0, 2));
  EXPECT_EQ(printed.err, "");
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(PassedHere[0], 0);
  EXPECT_EQ(std::count(PassedHere, PassedHere + NODE_SLOTS, uint8_t{255}), NODE_SLOTS - 1);
}

TEST_F(WalkTest, StartSearch) {
  constexpr int32_t NONE = -1;
  const NodeFile at_100_200 = NodeFile().Node(0, 100, 200).Node(1, 0, 0);
  const NodeFile at_100_5 = NodeFile().Node(0, 100.5f, 200).Node(1, 0, 0);
  struct Case {
    const char* name;
    NodeFile file;
    float x, y;
    int32_t start;
  };
  const Case cases[] = {
      {"one unit off on both axes", at_100_200, 101, 199, 0},
      {"one unit off the other way", at_100_200, 99, 201, 0},
      {"two units off", at_100_200, 102, 200, NONE},
      {"half a unit from below", at_100_5, 100, 200, 0},
      {"half a unit from above", at_100_5, 101, 200, 0},
      {"one and a half units", at_100_5, 99, 200, NONE},
      {"height plays no part", NodeFile().Node(0, 100, 200, 5000).Node(1, 0, 0), 100, 200, 0},
      // |x - X| is 1 + 2^-30: taken exactly, not rounded to 1 in single precision.
      {"just over one unit", NodeFile().Node(0, 0x1p-30f, 0).Node(1, 9, 9), -1, 0, NONE},
      {"the lower slot wins over a nearer one", NodeFile().Node(0, 100.9f, 0).Node(1, 100, 0).Node(2, 0, 0), 100, 0, 0},
      {"the highest used slot is never a start", NodeFile().Node(0, 0, 0).Node(1, 500, 500), 500, 500, NONE},
      {"no slot below the highest", NodeFile().Node(0, 0, 0), 0, 0, NONE},
  };
  for (const Case& c : cases) {
    Start(c.file);
    std::memset(PassedHere, 7, sizeof PassedHere);
    const RunResult printed = Walk(c.x, c.y);
    if (c.start == NONE) {
      char message[64];
      std::snprintf(message, sizeof message, "Cannot find nodes (%.0f,%.0f,*)\n", static_cast<double>(c.x),
                    static_cast<double>(c.y));
      EXPECT_EQ(printed.err, message) << c.name;
      EXPECT_EQ(printed.out, "") << c.name;
      EXPECT_EQ(std::count(PassedHere, PassedHere + NODE_SLOTS, uint8_t{7}), NODE_SLOTS) << c.name;
    } else {
      EXPECT_EQ(printed.err, "") << c.name;
      EXPECT_EQ(printed.out, Report(c.x, c.y, 0, iMaxUsedNodes - 1)) << c.name;
      EXPECT_EQ(PassedHere[c.start], 0) << c.name;
      EXPECT_EQ(std::count(PassedHere, PassedHere + NODE_SLOTS, uint8_t{255}), NODE_SLOTS - 1) << c.name;
    }
    EXPECT_TRUE(Untouched()) << c.name;
  }
}

TEST_F(WalkTest, FollowsLinksIntoAnySlotAndSkipsEntriesOutsideTheTable) {
  Start(NodeFile()
            .Node(0, 0, 0, 0, {5000, 1, -1, 2})  // 5000 names no slot; 2 lies after the end of the list
            .Node(1, 100, 0, 0, {3})
            // slot 2 keeps the unused-slot origin and is counted by the frame
            .Node(3, 200, 0, 0, {4, 1}));  // highest used slot; 4 lies above it, at the unused-slot origin
  const RunResult printed = Walk(0, 0);
  EXPECT_EQ(printed.err, "");
  EXPECT_EQ(printed.out, Report(0, 0, 1, 1));  // slot 2 is unreachable, slot 3 is in neither number
  EXPECT_EQ(PassedHere[1], 1);
  EXPECT_EQ(PassedHere[2], 255);
  EXPECT_EQ(PassedHere[3], 2);
  EXPECT_EQ(PassedHere[4], 3);
  EXPECT_EQ(At(50, 0), 20);
  EXPECT_EQ(At(150, 0), 20);
  EXPECT_EQ(At(9999, 9999), 20);  // end of the link 3 -> 4
}

TEST_F(WalkTest, LinkOffTheCanvasStopsAtItsFirstDrawingInWalkOrder) {
  // Slot 3, the highest, lies far below; slot 4, above it, at the unused-slot
  // origin far up and right, on the diagonal through slot 2.
  const NodeFile base = NodeFile().Node(0, 0, 0).Node(1, 0, 100, 0, {2}).Node(2, 50, 50, 0, {4}).Node(3, 0, -100000);
  struct Case {
    const char* name;
    std::vector<int32_t> start_links;
    int64_t index;
  };
  const Case cases[] = {
      // 0 -> 1 -> 2 -> 4 runs first: the diagonal leaves the canvas at column and row 2048.
      {"through slot 1 first", {1, 3}, 2048 * 2048 + 2048},
      // 0 -> 3 runs first: straight down from column 395 to row -1.
      {"down to slot 3 first", {3, 1}, 395 - 2048},
  };
  for (const Case& c : cases) {
    Start(NodeFile(base).Entries(0, c.start_links));
    EXPECT_EXIT(PlotConnectedNodes(0, 0), testing::ExitedWithCode(1), testing::StrEq(BadIndex(c.index))) << c.name;
  }
}
