// Decoding of complete node files into the node table.
#include "NodeMachine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "test_support.h"

// Checks what loading a node file leaves in the global Nodes table and iMaxUsedNodes, and the
// count line that load prints. Most tests build a NodeFile in memory and decode it with
// LoadNodeTable; the last writes one to a temporary directory and calls load. The globals are
// shared, so expectations must directly follow their own load.
TEST(NodeMachineTest, DecodesEveryFieldLittleEndian) {
  LoadNodeTable(NodeFile().Node(0, 1.5f, -2.25f, 300.0f, {7, 4095, 0}, 0x12345678).Entries(1, {-5, 3}));
  EXPECT_EQ(Nodes[0].origin, Vector(1.5f, -2.25f, 300.0f));
  EXPECT_EQ(Nodes[0].iNeighbour[0], 7);
  EXPECT_EQ(Nodes[0].iNeighbour[1], 4095);
  EXPECT_EQ(Nodes[0].iNeighbour[2], 0);
  EXPECT_EQ(Nodes[0].iNeighbour[3], -1);
  EXPECT_EQ(Nodes[0].iNodeBits, 0x12345678);
  // Entries after a negative one are stored as they are.
  EXPECT_EQ(Nodes[1].iNeighbour[0], -5);
  EXPECT_EQ(Nodes[1].iNeighbour[1], 3);
}

// A slot counts as used as soon as one component differs from the unused origin. A file without
// nodes gives 0, just like one using slot 0 alone.
TEST(NodeMachineTest, HighestUsedSlot) {
  struct Case {
    const char* name;
    NodeFile file;
    int32_t expected;
  };
  NodeFile first500;
  for (int32_t i = 0; i < 500; i++) first500.Node(i, static_cast<float>(i), 0);
  const Case cases[] = {
      {"no node", NodeFile(), 0},
      {"slot 0 only", NodeFile().Node(0, 1, 2), 0},
      {"slots 0 to 499", first500, 499},
      {"slots 10 and 100", NodeFile().Node(10, 1, 1).Node(100, 2, 2), 100},
      {"differs in z alone", NodeFile().Node(7, 9999, 9999, 9998), 7},
      {"NaN component", NodeFile().RawOrigin(9, FLOAT_9999, FLOAT_NAN, FLOAT_9999), 9},
      {"slot 4095", NodeFile().Node(4095, 0, 0), 4095},
  };
  for (const Case& c : cases) {
    LoadNodeTable(c.file);
    EXPECT_EQ(iMaxUsedNodes, c.expected) << c.name;
  }
}

TEST(NodeMachineTest, RawFloatPatternsSurvive) {
  LoadNodeTable(NodeFile().RawOrigin(0, FLOAT_MINUS_ZERO, FLOAT_INFINITY, FLOAT_NAN).Node(1, 0, 0));
  // Compared as bits because -0.0 == 0.0 would hide a lost sign; NaN equals nothing, so z is
  // tested with isnan.
  EXPECT_EQ(std::bit_cast<uint32_t>(Nodes[0].origin.x), FLOAT_MINUS_ZERO);
  EXPECT_EQ(std::bit_cast<uint32_t>(Nodes[0].origin.y), FLOAT_INFINITY);
  EXPECT_TRUE(std::isnan(Nodes[0].origin.z));
}

TEST(NodeMachineTest, LoadPrintsCountLinePerTool) {
  TempDir dir;
  NodeFile file;
  for (int32_t i = 0; i < 500; i++) file.Node(i, 10, 10);
  file.Trailing("extra bytes are ignored").Write(dir.File("map.tzk"));
  const std::string map = dir.File("map");

  // Slots 0 to 499 are used: the image tool's line gives the highest slot, 499, and the analysis
  // tool's line the number of nodes, 500. The name is passed without its .tzk ending.
  EXPECT_EQ(CaptureOutput([&] { load(map.c_str(), LOAD_FOR_IMAGE_TOOL); }).out, Loaded(499));
  EXPECT_EQ(CaptureOutput([&] { load(map.c_str(), LOAD_FOR_ANALYSIS_TOOL); }).out, Loaded(500));
  EXPECT_EQ(iMaxUsedNodes, 499);
}
