// The shortest routes of the graph model: the tie rules, the direction of
// a backward tree, the nodes no route may pass, and a route of no link.
#include "model/routes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_of.h"
#include "model/node_graph.h"
#include "test_support.h"

namespace {

using nodetools::Direction;
using nodetools::NodeGraph;
using nodetools::Route;

std::vector<int32_t> Slots(const std::optional<Route>& route) { return route ? route->slots : std::vector<int32_t>{}; }

TEST(Routes, ShorterWinsThenFewerLinks) {
  // Straight 0 -> 3 (3 units) ties with 0 -> 1 -> 2 -> 3 (1 + 1 + 1): the
  // single link wins. The detour 0 -> 5 -> 3 over (1.5, 2) is longer.
  const NodeGraph tie = GraphOf(NodeFile()
                                    .Node(0, 0, 0, 0, {1, 5, 3})
                                    .Node(1, 1, 0, 0, {2})
                                    .Node(2, 2, 0, 0, {3})
                                    .Node(3, 3, 0, 0)
                                    .Node(5, 1.5f, 2, 0, {3}));
  const std::optional<Route> route = nodetools::ShortestRoute(tie, 0, 3);
  EXPECT_EQ(Slots(route), (std::vector<int32_t>{0, 3}));
  EXPECT_DOUBLE_EQ(route->length, 3.0);
  // Without the jump the three short links win over the detour (5 units).
  const NodeGraph chain = GraphOf(NodeFile()
                                      .Node(0, 0, 0, 0, {5, 1})
                                      .Node(1, 1, 0, 0, {2})
                                      .Node(2, 2, 0, 0, {3})
                                      .Node(3, 3, 0, 0)
                                      .Node(5, 1.5f, 2, 0, {3}));
  EXPECT_EQ(Slots(nodetools::ShortestRoute(chain, 0, 3)), (std::vector<int32_t>{0, 1, 2, 3}));
  // Height counts: 0 -> 1 rises 4 over 3 units (5 long), 0 -> 2 -> 1 is 2 + 4.47.
  const NodeGraph climb = GraphOf(NodeFile().Node(0, 0, 0, 0, {1, 2}).Node(1, 3, 0, 4).Node(2, 1, 1, 0, {1}));
  EXPECT_DOUBLE_EQ(nodetools::ShortestRoute(climb, 0, 1)->length, 5.0);
}

TEST(Routes, BackwardTreeWritesRoutesTheWayABotGoes) {
  // 2 -> 1 -> 0 one way: the routes to 0.
  const NodeGraph graph = GraphOf(NodeFile().Node(0, 0, 0).Node(1, 10, 0, 0, {0}).Node(2, 20, 0, 0, {1}));
  const nodetools::RouteTree to_zero = nodetools::ShortestRoutes(graph, 0, Direction::backward);
  EXPECT_EQ(Slots(nodetools::RouteIn(to_zero, 2)), (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(nodetools::FewestLinks(graph, 0, Direction::backward)[2], 2);
  const nodetools::RouteTree from_zero = nodetools::ShortestRoutes(graph, 0, Direction::forward);
  EXPECT_FALSE(from_zero.Reaches(1));
  EXPECT_FALSE(nodetools::ShortestRoute(graph, 0, 2));
  // Its lengths are summed in the order a bot walks, so that they are the
  // very doubles of the forward route (3 -> 2 -> 1 -> 0 summed from 0 ends
  // one bit lower).
  const NodeGraph bent =
      GraphOf(NodeFile().Node(0, 1, 25, 0).Node(1, 42, 35, 0, {0}).Node(2, 2, 2, 0, {1}).Node(3, 0, 0, 0, {2}));
  const nodetools::RouteTree to_bent = nodetools::ShortestRoutes(bent, 0, Direction::backward);
  EXPECT_EQ(to_bent.length[3], nodetools::ShortestRoute(bent, 3, 0)->length);
  EXPECT_EQ(nodetools::RouteIn(to_bent, 3)->length, nodetools::ShortestRoute(bent, 3, 0)->length);
}

TEST(Routes, NoRoutePassesANodeWithoutAFinitePosition) {
  // 0 -> 1 -> 2 with slot 1 at NaN; 0 -> 3 -> 2 the long way round.
  const NodeGraph graph = GraphOf(NodeFile()
                                      .Node(0, 0, 0, 0, {1, 3})
                                      .Node(1, 0, 0, 0, {2})
                                      .RawOrigin(1, FLOAT_NAN, 0, 0)
                                      .Node(2, 10, 0, 0)
                                      .Node(3, 5, 50, 0, {2}));
  EXPECT_EQ(Slots(nodetools::ShortestRoute(graph, 0, 2)), (std::vector<int32_t>{0, 3, 2}));
  EXPECT_FALSE(nodetools::ShortestRoute(graph, 0, 1));
  EXPECT_EQ(nodetools::FewestLinks(graph, 0, Direction::forward)[1], -1);
  EXPECT_FALSE(nodetools::ShortestRoutes(graph, 1, Direction::forward).Reaches(1));
}

TEST(Routes, ARouteToItselfHasNoLink) {
  const NodeGraph graph = GraphOf(NodeFile().Node(7, 1, 2, 3).Node(8, 0, 0, 0).RawOrigin(8, FLOAT_NAN, 0, 0));
  for (int32_t slot : {7, 8}) {
    const std::optional<Route> route = nodetools::ShortestRoute(graph, slot, slot);
    ASSERT_TRUE(route) << slot;
    EXPECT_EQ(route->slots, std::vector<int32_t>{slot});
    EXPECT_EQ(route->Links(), 0);
    EXPECT_EQ(route->length, 0.0);
  }
}

TEST(Routes, NearestReachedNodeIsMeasuredFromTheTarget) {
  // 0 <-> 1 reach each other; 2 is alone, nearer to 1 than to 0; 3 sits on 1.
  const NodeGraph graph =
      GraphOf(NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {0}).Node(2, 100, 30, 40).Node(3, 100, 0, 0));
  const nodetools::RouteTree tree = nodetools::ShortestRoutes(graph, 0, Direction::forward);
  const auto nearest = nodetools::NearestReachedNode(graph, tree, 2);
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->slot, 1);  // 3 is as near but not reached
  EXPECT_DOUBLE_EQ(nearest->distance, 50.0);
}

}  // namespace
