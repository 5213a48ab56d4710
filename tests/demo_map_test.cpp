// The demo map keeps what it is there to show: a start on the hub of the
// centre hall, every kind of Tumbrin finding, one-way drops, a walk that
// runs past the colour gradient and a rooftop it never reaches.
#include "demo_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "NodeMachine.h"
#include "bitmap.h"
#include "canvas_test.h"
#include "meredian.h"
#include "neighbours.h"
#include "plot.h"
#include "test_support.h"
#include "walk.h"
#include "walk_reference.h"

namespace {

// EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a test
// therefore runs on after a failure here.
DemoMap LoadDemoMap() {
  DemoMap map = MakeDemoMap();
  EXPECT_EQ(map.error, "");
  LoadNodeTable(map.file);
  EXPECT_EQ(iMaxUsedNodes, map.nodes - 1);
  return map;
}

// Searches the whole entry array, even past a negative entry that ends the list.
bool Lists(int32_t slot, int32_t other) {
  const int32_t* entries = Nodes[slot].iNeighbour;
  return std::find(entries, entries + NEIGHBOUR_SLOTS, other) != entries + NEIGHBOUR_SLOTS;
}

using DemoMapTest = CanvasTest;

}  // namespace

TEST_F(DemoMapTest, StartIsTheHubWithSixteenLinks) {
  const DemoMap map = LoadDemoMap();
  const int32_t start = ReferenceStartNode(static_cast<float>(map.start_x), static_cast<float>(map.start_y));
  ASSERT_GE(start, 0);
  EXPECT_GE(Nodes[start].iNeighbour[NEIGHBOUR_SLOTS - 1], 0);
}

TEST_F(DemoMapTest, TumbrinFindsEveryKindOfSuspiciousNode) {
  LoadDemoMap();
  CountMeredians();
  const std::string report = CaptureOutput([] {
                               AnalyseNeighbours();
                               AnalyseMeredians();
                             }).out;
  // Cut from the second heading on, so that a distance printed under the first heading cannot
  // satisfy the check. A missing heading makes substr throw, which fails the test.
  const std::string close_to_next = report.substr(report.find(SECOND_PAIRS_HEADING));
  EXPECT_NE(close_to_next.find("dist("), std::string::npos) << report;
  for (const char* text : {"Isolated nodes are at: ", "altitude diff=", "One Meredian does not match!",
                           "Too many nodes on meredians(36,24)"}) {
    EXPECT_NE(report.find(text), std::string::npos) << text << " missing in\n" << report;
  }
}

TEST_F(DemoMapTest, WalkRunsPastTheGradientAndMissesTheRooftopAndTheStrays) {
  const DemoMap map = LoadDemoMap();
  // The walk draws, so the frame and then the canvas must be in place before it; the fixture frees
  // the canvas afterwards.
  FindMinMax();
  InitDebugBitmap();
  CaptureOutput([&] { PlotConnectedNodes(static_cast<float>(map.start_x), static_cast<float>(map.start_y)); });
  // UNREACHED counts as 0 here, so that it cannot pass for the greatest depth: 3, UNREACHED and 80
  // compare as 3, 0 and 80. The range leaves out the highest used slot.
  const int32_t deepest = *std::max_element(PassedHere, PassedHere + iMaxUsedNodes, [](uint8_t a, uint8_t b) {
    return (a == UNREACHED ? 0 : a) < (b == UNREACHED ? 0 : b);
  });
  EXPECT_GT(deepest, 79) << "the last colour is reached after 79 links";
  // More than 45, so at least 46 slots below the highest must be left unreached.
  EXPECT_GT(std::count(PassedHere, PassedHere + iMaxUsedNodes, UNREACHED), 36 + 9) << "rooftop hall and strays";
}

TEST_F(DemoMapTest, OneWayDropsAndADeadEndInTheHighestSlot) {
  LoadDemoMap();
  int32_t one_way = 0;
  // Unlike the walk checks, this includes the highest slot. Each entry whose target does not list
  // the node back counts once, so a pair linked both ways adds nothing, nor does a self-link.
  for (int32_t i = 0; i <= iMaxUsedNodes; i++) {
    for (int32_t j = 0; j < NEIGHBOUR_SLOTS && Nodes[i].iNeighbour[j] >= 0; j++) {
      if (!Lists(Nodes[i].iNeighbour[j], i)) one_way++;
    }
  }
  EXPECT_EQ(one_way, 5);
  // Exactly one link: the first entry is in use and the second, being negative, ends the list.
  EXPECT_GE(Nodes[iMaxUsedNodes].iNeighbour[0], 0);
  EXPECT_LT(Nodes[iMaxUsedNodes].iNeighbour[1], 0);
}
