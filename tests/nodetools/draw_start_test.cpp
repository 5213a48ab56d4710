// The start option shared by draw and view (slots, nearest positions, the
// refusals) and the palette (viridis ends, order, distinct special colours,
// a tint of its own for each kind of area).
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "checks/finding_kinds.h"
#include "commands/start_option.h"
#include "format/palette.h"
#include "node_file.h"

namespace nodetools {
namespace {

NodeGraph GraphOf(const NodeFile& file) {
  const std::string bytes = file.Bytes();
  LoadedMap loaded = DecodeNodeGraph("map.tzk", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return std::get<NodeGraph>(std::move(loaded));
}

// Slot 1 has no finite position, slots 2 and 4 lie level, slot 6 high above between them.
NodeFile StartMap() {
  return NodeFile().RawOrigin(1, FLOAT_NAN, 0, 0).Node(2, 0, 0, 0, {4}).Node(4, 20, 0, 0, {2}).Node(6, 10, 0, 500);
}

std::string Describe(const std::variant<StartNode, std::string>& result) {
  if (const auto* start = std::get_if<StartNode>(&result))
    return std::to_string(start->slot) + (start->from_position ? " by position" : " by slot");
  return std::get<std::string>(result);
}

TEST(ResolveStart, TakesSlotsAndNearestNodes) {
  const NodeGraph graph = GraphOf(StartMap());
  const std::string usage = "--from takes SLOT, X,Y or X,Y,Z, not '";
  const std::pair<std::string, std::string> cases[] = {
      {"2", "2 by slot"},
      {"6", "6 by slot"},
      {"3", "slot 3 holds no node"},
      {"4096", "slot 4096 is outside the table (0-4095)"},
      {"-1", "slot -1 is outside the table (0-4095)"},
      {"99999999999999999999", "slot 99999999999999999999 is outside the table (0-4095)"},
      {"10,0", "6 by position"},    // 2D: slot 6 lies right above
      {"10,0,0", "2 by position"},  // 3D: slots 2 and 4 tie, the lower wins
      {"19,0,0", "4 by position"},
      {"-1e9,0.5", "2 by position"},  // the NaN slot 1 is never taken
      {"", usage + "'"},
      {"abc", usage + "abc'"},
      {"1.5", usage + "1.5'"},
      {"1,", usage + "1,'"},
      {"1,2,3,4", usage + "1,2,3,4'"},
      {"nan,0", usage + "nan,0'"},
      {"inf,0", usage + "inf,0'"},
      // Past the largest float no node can lie (and squared distances from
      // there overflow and all tie); up to it a position is taken, though so
      // far out every node ties and the lower slot wins.
      {"1e300,1e300", usage + "1e300,1e300'"},
      {"0,-3.5e38", usage + "0,-3.5e38'"},
      {"3.4e38,0", "2 by position"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Describe(ResolveStart(graph, text)), expected) << text;
}

TEST(ResolveStart, PositionNeedsANodeWithAFinitePosition) {
  const char* refusal = "no node with a finite position to start from";
  EXPECT_EQ(Describe(ResolveStart(GraphOf(NodeFile()), "0,0")), refusal);
  EXPECT_EQ(Describe(ResolveStart(GraphOf(NodeFile().RawOrigin(5, 0, FLOAT_INFINITY, 0)), "0,0,0")), refusal);
}

TEST(ResolveStart, NoteNamesTheChosenNode) {
  const NodeGraph graph = GraphOf(StartMap());
  EXPECT_EQ(NearestNodeNote(graph, "19,0,0", StartNode{4, true}), "nearest node to 19,0,0 is slot 4 at (20, 0, 0)");
}

double Luminance(const Rgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

TEST(Palette, DepthRunsThroughViridisFromDarkToLight) {
  EXPECT_EQ(CssColour(DepthColour(0, 40)), "#440154");
  EXPECT_EQ(CssColour(DepthColour(20, 40)), "#21918c");
  EXPECT_EQ(CssColour(DepthColour(40, 40)), "#fde725");
  EXPECT_EQ(CssColour(DepthColour(0, 0)), "#440154");
  for (int32_t depth = 1; depth <= 50; depth++)
    EXPECT_GT(Luminance(DepthColour(depth, 50)), Luminance(DepthColour(depth - 1, 50))) << depth;
}

TEST(Palette, CssColourRoundsAndClamps) {
  EXPECT_EQ(CssColour({1.0, 0.0, 0.5}), "#ff0080");
  EXPECT_EQ(CssColour({2.0, -1.0, NAN}), "#ff0000");
}

// The colours that mean something apart from depth must not be mistaken for a depth.
TEST(Palette, SpecialColoursStayAwayFromViridis) {
  for (const Rgb& special : {UNREACHABLE_NODE_COLOUR, ERROR_MARK_COLOUR, WARNING_MARK_COLOUR}) {
    for (int32_t depth = 0; depth <= 100; depth++) {
      const Rgb c = DepthColour(depth, 100);
      const double distance = std::hypot(c.r - special.r, c.g - special.g, c.b - special.b);
      EXPECT_GT(distance, 0.3) << CssColour(special) << " near depth " << depth;
    }
  }
}

// Each kind of area is told apart by its tint alone.
TEST(Palette, EachAreaKindHasATintOfItsOwn) {
  std::vector<std::string> tints;
  for (const KindInfo& info : FindingKinds()) {
    if (!info.tint) continue;
    const std::string tint = CssColour(*info.tint);
    EXPECT_EQ(std::count(tints.begin(), tints.end(), tint), 0) << info.name << " takes the tint " << tint;
    tints.push_back(tint);
  }
}

}  // namespace
}  // namespace nodetools
