// Matching the nodes of two maps by position: the same floats first (nodes
// stacked at one position in slot order), then the nearest within the
// tolerance, and never a node without a finite position but by its bits.
#include "diff/node_matching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff/map_diff.h"
#include "graph_of.h"
#include "model/node_graph.h"
#include "test_support.h"

namespace {

using nodetools::NodeGraph;

TEST(NodeMatching, ByPositionSameFloatsThenNearestWithinTolerance) {
  // Old: 1 and 2 stacked at (0, 0, 0); 3 at (100, 0, 0); 4 at (200, 0, 0);
  // 5 without a finite position; 6 far from everything new.
  const NodeGraph old_map = GraphOf(NodeFile()
                                        .Node(1, 0, 0, 0)
                                        .Node(2, 0, 0, 0)
                                        .Node(3, 100, 0, 0)
                                        .Node(4, 200, 0, 0)
                                        .Node(5, 0, 0, 0)
                                        .RawOrigin(5, FLOAT_NAN, 0, 0)
                                        .Node(6, 900, 900, 0));
  // New: the stack at 40 and 41; 3 nudged 0.005 to 42; 4 moved 0.5 to 43;
  // the NaN node, same bits, at 44; a node at (0, 0, 0) again at 45.
  const NodeGraph new_map = GraphOf(NodeFile()
                                        .Node(40, 0, 0, 0)
                                        .Node(41, 0, 0, 0)
                                        .Node(42, 100.005f, 0, 0)
                                        .Node(43, 200.5f, 0, 0)
                                        .Node(44, 0, 0, 0)
                                        .RawOrigin(44, FLOAT_NAN, 0, 0)
                                        .Node(45, 0, 0, 0));
  const nodetools::NodeMatching m = nodetools::MatchByPosition(old_map, new_map, 0.01);
  EXPECT_EQ(m.NewOf(1), 40);
  EXPECT_EQ(m.NewOf(2), 41);
  EXPECT_EQ(m.NewOf(3), 42);
  EXPECT_EQ(m.NewOf(4), -1) << "beyond the tolerance";
  EXPECT_EQ(m.NewOf(5), 44) << "the same bits, NaN or not";
  EXPECT_EQ(m.NewOf(6), -1);
  EXPECT_EQ(m.OldOf(45), -1) << "each old node matches once";
  // The diff then: 4 and 6 removed, 43 and 45 added, 3 within the tolerance not moved.
  const nodetools::MapDiff diff = nodetools::DiffMaps(old_map, new_map, {0.01, true});
  EXPECT_EQ(diff.nodes_removed, (std::vector<int32_t>{4, 6}));
  EXPECT_EQ(diff.nodes_added, (std::vector<int32_t>{43, 45}));
  EXPECT_TRUE(diff.nodes_moved.empty());
  EXPECT_EQ(diff.renumbered.size(), 4u);
}

}  // namespace
