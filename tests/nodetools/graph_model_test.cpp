// The graph model of nodetools: which entries become edges, the strongly
// connected components and the main area, reachability, and the refusals
// of files that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "checks/checks.h"
#include "graph_of.h"
#include "model/node_graph.h"
#include "model/strong_components.h"
#include "test_support.h"

namespace {

using nodetools::NodeGraph;

// A std::span has no ==, so its elements are copied into a vector that can be compared and
// printed.
std::vector<int32_t> Vec(std::span<const int32_t> span) { return {span.begin(), span.end()}; }

TEST(GraphModel, EdgesLeaveOutSelfBrokenAndRepeatedEntries) {
  // Slot 0's list: a repeat, itself, out of the table, an empty slot, then
  // the first negative entry ends it (-7 as well as -1).
  const NodeGraph graph = GraphOf(NodeFile()
                                      .Entries(0, {2, 1, 2, 0, 4096, 7, -7, 3})
                                      .Node(1, 10, 0, 0, {0})
                                      .Node(2, 20, 0, 0)
                                      .Node(3, 30, 0, 0, {1})
                                      .Node(4095, 40, 0, 0, {3, 2})
                                      .RawOrigin(0, 0, 0, 0));
  // Slot 7 is missing although slot 0 names it: an entry does not make its target a node.
  EXPECT_EQ(graph.Nodes(), (std::vector<int32_t>{0, 1, 2, 3, 4095}));  // the highest slot included
  // Entries keeps the list as stored up to the first negative value, repeats and broken targets
  // included. The 3 after the -7 is left out.
  EXPECT_EQ(Vec(graph.Entries(0)), (std::vector<int32_t>{2, 1, 2, 0, 4096, 7}));
  EXPECT_EQ(Vec(graph.Out(0)), (std::vector<int32_t>{2, 1}));  // stored order, each target once
  EXPECT_EQ(Vec(graph.In(2)), (std::vector<int32_t>{0, 4095}));
  EXPECT_EQ(Vec(graph.In(1)), (std::vector<int32_t>{0, 3}));  // increasing order
  EXPECT_TRUE(graph.Out(2).empty());
  EXPECT_TRUE(graph.HasEdge(4095, 3));
  EXPECT_FALSE(graph.HasEdge(3, 4095));
  EXPECT_FALSE(graph.HasEdge(0, 0));
  // Counts raw list entries, so all six of slot 0 are included. The edge count below takes only
  // its two distinct valid targets, 2 and 1.
  EXPECT_EQ(graph.LinkEntryCount(), 6 + 1 + 1 + 2);
  EXPECT_EQ(graph.EdgeCount(), 2 + 1 + 1 + 2);
}

TEST(GraphModel, UnusedOriginIsNoNodeWhateverItsEntries) {
  // Slot 5 has entries but no origin, so it is unused. That also removes the link from 6 to 5 as
  // an edge.
  const NodeGraph graph = GraphOf(NodeFile().Entries(5, {6}).Node(6, 0, 0, 0, {5}));
  EXPECT_FALSE(graph.IsUsed(5));
  // Slot numbers outside the table are answered with false, so a caller may pass an entry
  // unchecked.
  EXPECT_FALSE(graph.IsUsed(-1));
  EXPECT_FALSE(graph.IsUsed(4096));
  EXPECT_EQ(graph.Nodes(), std::vector<int32_t>{6});
  EXPECT_TRUE(graph.Out(6).empty());
}

// One graph with its expected components. The slots inside each component must be in increasing
// order, because the test sorts only the outer list.
struct ComponentRow {
  std::string name;
  NodeFile file;
  std::vector<std::vector<int32_t>> members;  // sorted by first slot
  std::vector<int32_t> main;
};

// GoogleTest calls this to show a parameter, so a failure prints the row's name instead of the
// bytes of the struct.
void PrintTo(const ComponentRow& row, std::ostream* out) { *out << row.name; }

class Components : public testing::TestWithParam<ComponentRow> {};

TEST_P(Components, MembersAndMainArea) {
  const ComponentRow& row = GetParam();
  const NodeGraph graph = GraphOf(row.file);
  const nodetools::Components components = nodetools::StrongComponents(graph);
  const auto members_of = [&](std::size_t c) {
    const std::span<const int32_t> slots = components.Members(c);
    return std::vector<int32_t>(slots.begin(), slots.end());
  };
  std::vector<std::vector<int32_t>> members;
  for (std::size_t c = 0; c < components.Count(); c++) {
    members.push_back(members_of(c));
    for (int32_t slot : members.back()) EXPECT_EQ(components.component_of[static_cast<std::size_t>(slot)], c);
  }
  std::sort(members.begin(), members.end());
  EXPECT_EQ(members, row.members);
  const int32_t main = nodetools::MainComponent(components);
  ASSERT_GE(main, 0);
  EXPECT_EQ(members_of(static_cast<std::size_t>(main)), row.main);
}

std::vector<ComponentRow> ComponentRows() {
  return {
      {"TieGoesToLowestSlot",
       NodeFile().Node(7, 0, 0, 0, {8}).Node(8, 1, 0, 0, {7}).Node(2, 2, 0, 0, {3}).Node(3, 3, 0, 0, {2}),
       {{2, 3}, {7, 8}},
       {2, 3}},
      {"LargestWins",
       NodeFile()
           .Node(0, 0, 0, 0, {1})
           .Node(1, 1, 0, 0, {0})
           .Node(5, 5, 0, 0, {6})
           .Node(6, 6, 0, 0, {7})
           .Node(7, 7, 0, 0, {5}),
       {{0, 1}, {5, 6, 7}},
       {5, 6, 7}},
      // A one-way chain: every node its own component; then a cycle through a
      // one-way link closes two rings into one.
      {"OneWayChain", NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 1, 0, 0, {2}).Node(2, 2, 0, 0), {{0}, {1}, {2}}, {0}},
      {"RingsJoinedBothWays",
       NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 1, 0, 0, {0, 2}).Node(2, 2, 0, 0, {3}).Node(3, 3, 0, 0, {2, 1}),
       {{0, 1, 2, 3}},
       {0, 1, 2, 3}},
      // Self-links and broken entries join nothing.
      {"SelfAndBrokenLinks", NodeFile().Node(0, 0, 0, 0, {0, 4096, 9}).Node(1, 1, 0, 0, {1}), {{0}, {1}}, {0}},
  };
}

// The row names become part of the test names, so they must be unique and contain only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Graphs, Components, testing::ValuesIn(ComponentRows()),
                         [](const testing::TestParamInfo<ComponentRow>& info) { return info.param.name; });

// 4096 nodes in one one-way chain, and the same chain closed into a ring:
// the component search must not recurse once per node.
TEST(GraphModel, ComponentsOfAWholeTableChain) {
  NodeFile chain;
  NodeFile ring;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const int32_t column = slot % 64, row = slot / 64;
    const float x = static_cast<float>(column);
    const float y = static_cast<float>(row);
    chain.Node(slot, x, y, 0, {slot + 1 < NODE_SLOTS ? slot + 1 : -1});
    ring.Node(slot, x, y, 0, {(slot + 1) % NODE_SLOTS});
  }
  EXPECT_EQ(nodetools::StrongComponents(GraphOf(chain)).Count(), static_cast<std::size_t>(NODE_SLOTS));
  const NodeGraph ring_graph = GraphOf(ring);
  EXPECT_EQ(nodetools::StrongComponents(ring_graph).Count(), 1u);
  const std::vector<int32_t> depths = nodetools::BreadthFirstDepths(ring_graph, 10);
  EXPECT_EQ(depths[10], 0);
  EXPECT_EQ(depths[9], NODE_SLOTS - 1);
}

TEST(GraphModel, ReachableAlongAndAgainstLinks) {
  // 0 -> 1 -> 2, 3 -> 1, 4 alone.
  const NodeGraph graph = GraphOf(
      NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 1, 0, 0, {2}).Node(2, 2, 0, 0).Node(3, 3, 0, 0, {1}).Node(4, 4, 0, 0));
  const auto forward = nodetools::Reachable(graph, std::vector<int32_t>{1}, true);
  const auto backward = nodetools::Reachable(graph, std::vector<int32_t>{1}, false);
  EXPECT_EQ(std::vector<int>(forward.begin(), forward.begin() + 5), (std::vector<int>{0, 1, 1, 0, 0}));
  EXPECT_EQ(std::vector<int>(backward.begin(), backward.begin() + 5), (std::vector<int>{1, 1, 0, 1, 0}));
  const std::vector<int32_t> depths = nodetools::BreadthFirstDepths(graph, 0);
  EXPECT_EQ(std::vector<int32_t>(depths.begin(), depths.begin() + 5), (std::vector<int32_t>{0, 1, 2, -1, -1}));
}

TEST(GraphModel, LoadRefusesWhatTheProgramsRefuse) {
  TempDir dir;
  NodeFile().Node(0, 0, 0, 0).Length(80).Write(dir.File("short.tzk"));
  NodeFile().Version(7).Write(dir.File("v7.tzk"));
  NodeFile().Node(3, 1, 2, 3).Trailing("extra").Write(dir.File("long.tzk"));
  const std::vector<std::pair<std::string, std::string>> refused = {
      {dir.File("missing.tzk"), "cannot read " + dir.File("missing.tzk") + ": No such file or directory"},
      {dir.path(), "cannot read " + dir.path() + ": Is a directory"},
      {"/dev/null", "cannot read /dev/null: not a regular file"},
      {dir.File("short.tzk"), "Node file " + dir.File("short.tzk") + " is truncated: 80 bytes, expected 327684"},
      {dir.File("v7.tzk"), "Node file " + dir.File("v7.tzk") + " has version 7, expected 1"},
  };
  for (const auto& [path, message] : refused) {
    const nodetools::LoadedMap loaded = nodetools::LoadNodeGraph(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded)) << path;
    EXPECT_EQ(std::get<std::string>(loaded), message);
  }
  // Bytes after the table are ignored, as the programs ignore them.
  const nodetools::LoadedMap loaded = nodetools::LoadNodeGraph(dir.File("long.tzk"));
  ASSERT_TRUE(std::holds_alternative<NodeGraph>(loaded));
  EXPECT_EQ(std::get<NodeGraph>(loaded).Nodes(), std::vector<int32_t>{3});
}

// The median link length is the middle of the sorted lengths (the mean of
// the two middle ones for an even count): maps of 1 to 600 links, with
// lengths repeated, zero, and spread over many orders of magnitude.
TEST(GraphModel, MedianLinkIsTheMiddleOfTheSortedLengths) {
  std::mt19937 random(12345);
  for (int32_t links : {1, 2, 3, 4, 7, 64, 301, 600}) {
    for (int spread : {0, 3, 30}) {
      NodeFile file;
      std::uniform_int_distribution<int> exponent(0, spread);
      std::uniform_int_distribution<int> steps(0, 3);
      for (int32_t slot = 0; slot <= links; slot++) {
        const float x =
            slot == 0 ? 0.0f : static_cast<float>(steps(random)) * std::exp2(static_cast<float>(exponent(random)));
        file.Node(slot, x, 0, 0,
                  slot < links ? std::initializer_list<int32_t>{slot + 1} : std::initializer_list<int32_t>{});
      }
      const NodeGraph graph = GraphOf(file);
      const nodetools::LinkLengths measured = nodetools::MeasureLinks(graph);
      std::vector<double> lengths = measured.lengths;
      std::sort(lengths.begin(), lengths.end());
      const std::size_t half = lengths.size() / 2;
      const double expected = lengths.size() % 2 == 1 ? lengths[half] : (lengths[half - 1] + lengths[half]) / 2;
      EXPECT_EQ(nodetools::MeasureThresholds(graph, measured, {}).median_link, expected)
          << links << " links, spread " << spread;
    }
  }
}

}  // namespace
