// Stacked nodes found in cells of the plane, or by the sweep where nodes
// crowd, are the groups and closest pairs that comparing every pair gives:
// scattered, crowded, piled and far-out nodes, for several spacings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "checks/check_map.h"
#include "fixed_random.h"
#include "graph_of.h"
#include "model/geometry.h"

namespace {

struct Random : test_random::Xorshift {
  float Below(float bound) { return static_cast<float>(Next() % 100000u) / 100000.0f * bound; }
};

// "slots a, b, ...; closest pair a-b" of every group of nodes closer than
// `spacing`, comparing every pair.
std::vector<std::string> EveryPairGroups(const nodetools::NodeGraph& graph, double spacing) {
  const std::vector<int32_t>& nodes = graph.Nodes();
  std::vector<std::size_t> parent(nodes.size());
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i];
    return i;
  };
  for (std::size_t i = 0; i < nodes.size(); i++)
    for (std::size_t j = i + 1; j < nodes.size(); j++)
      if (nodetools::Distance(graph.Position(nodes[i]), graph.Position(nodes[j])) < spacing) {
        const std::size_t a = root(i), b = root(j);
        parent[std::max(a, b)] = std::min(a, b);
      }
  std::vector<std::string> groups;
  for (std::size_t r = 0; r < nodes.size(); r++) {
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < nodes.size(); i++)
      if (root(i) == r) members.push_back(i);
    if (members.size() < 2) continue;
    double closest = INFINITY;
    std::string pair, slots;
    for (std::size_t i : members) {
      slots += (slots.empty() ? "" : ",") + std::to_string(nodes[i]);
      for (std::size_t j : members) {
        const double d = nodetools::Distance(graph.Position(nodes[i]), graph.Position(nodes[j]));
        if (i < j && d < closest) {
          closest = d;
          pair = std::to_string(nodes[i]) + "-" + std::to_string(nodes[j]);
        }
      }
    }
    groups.push_back(slots + "; " + pair);
  }
  return groups;
}

std::vector<std::string> CheckedGroups(const nodetools::NodeGraph& graph, double spacing) {
  nodetools::CheckOptions options;
  options.min_spacing = spacing;
  std::vector<std::string> groups;
  for (const nodetools::Finding& f : CheckGraph(graph, options).findings) {
    if (f.kind != nodetools::Kind::stacked_nodes) continue;
    std::string slots;
    for (int32_t slot : f.slots) slots += (slots.empty() ? "" : ",") + std::to_string(slot);
    const std::size_t at = f.message.find("closest pair ");
    groups.push_back(slots + "; " + f.message.substr(at + 13, f.message.find(' ', at + 13) - at - 13));
  }
  return groups;
}

TEST(StackedNodes, GroupsAreThoseOfEveryPair) {
  struct Case {
    const char* name;
    float width, height;  // where the nodes lie
    int32_t piled;        // every how many-th node sits on the one before it
    float offset;         // added to every coordinate
    int32_t heaped = 0;   // how many of the first nodes share one position
  };
  const Case cases[] = {
      {"scattered", 3000, 3000, 0, 0}, {"crowded", 40, 40, 0, 0},
      {"piled", 600, 600, 5, 0},       {"in a line", 4000, 0, 0, 0},
      {"far out", 600, 600, 7, 3e9f},  {"around zero", 50, 50, 0, -25},
      {"heaped", 600, 600, 3, 0, 40},  {"a few heaped", 3000, 3000, 0, 0, 5},
  };
  for (const Case& c : cases) {
    NodeFile file;
    Random random{0xC0FFEEu};
    float x = 0, y = 0, z = 0;
    for (int32_t slot = 0; slot < 600; slot++) {
      const bool heaped = slot > 0 && slot < c.heaped;  // where the first node is
      if (!heaped && (c.piled == 0 || slot % c.piled != 1))
        x = random.Below(c.width) + c.offset, y = random.Below(c.height) + c.offset;
      if (!heaped) z = random.Below(6);
      file.Node(slot, x, y, z);
    }
    const nodetools::NodeGraph graph = GraphOf(file);
    for (double spacing : {0.5, 8.0, 30.0}) {
      SCOPED_TRACE(std::string(c.name) + ", spacing " + std::to_string(spacing));
      EXPECT_EQ(CheckedGroups(graph, spacing), EveryPairGroups(graph, spacing));
    }
  }
}

}  // namespace
