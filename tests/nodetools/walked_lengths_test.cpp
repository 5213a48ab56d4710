// Route lengths summed in walking order: every length is bit for bit the
// one the plain loop gives (from the node, link by link, to the root), on
// trees whose links round to a half of the sum's last bit often, and on the
// backward route trees of random maps.
#include "model/walked_lengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "graph_of.h"
#include "model/geometry.h"
#include "model/routes.h"

namespace {

using Random = std::mt19937_64;

struct Tree {
  std::vector<int32_t> parent;
  std::vector<double> hop;
  int32_t root = 0;
};

std::vector<double> SummedOneByOne(const Tree& tree) {
  std::vector<double> length(tree.parent.size(), std::numeric_limits<double>::infinity());
  length[static_cast<std::size_t>(tree.root)] = 0;
  for (std::size_t v = 0; v < tree.parent.size(); v++) {
    if (tree.parent[v] < 0) continue;
    double sum = 0;
    for (auto at = static_cast<int32_t>(v); at != tree.root; at = tree.parent[static_cast<std::size_t>(at)])
      sum += tree.hop[static_cast<std::size_t>(at)];
    length[v] = sum;
  }
  return length;
}

uint64_t Bits(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool SameBits(double a, double b) { return Bits(a) == Bits(b); }

void ExpectSameLengths(const Tree& tree, const std::string& name) {
  const std::vector<double> expected = SummedOneByOne(tree);
  const std::vector<double> walked = nodetools::WalkedLengths(tree.parent, tree.hop, tree.root);
  ASSERT_EQ(walked.size(), expected.size()) << name;
  int32_t wrong = 0;
  for (std::size_t v = 0; v < expected.size(); v++) {
    if (SameBits(walked[v], expected[v])) continue;
    if (wrong++ < 3)
      ADD_FAILURE() << name << ": node " << v << " " << std::hexfloat << walked[v] << " instead of " << expected[v];
  }
  EXPECT_EQ(wrong, 0) << name;
}

// Shapes: which node each node hangs from, as the place among the nodes
// already in the tree (`count` of them); the nodes come in random order,
// the root first, and a few are left out.
using Shape = std::function<std::size_t(std::size_t count, Random&)>;

Tree TreeOf(std::size_t nodes, const Shape& shape, const std::function<double(Random&)>& hop, Random& random) {
  std::vector<int32_t> order(nodes);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), random);
  Tree tree{std::vector<int32_t>(nodes, -1), std::vector<double>(nodes, 0), order[0]};
  std::vector<int32_t> in_tree{order[0]};
  for (std::size_t rank = 1; rank < nodes; rank++) {
    if (random() % 64 == 0) continue;
    const auto v = static_cast<std::size_t>(order[rank]);
    tree.parent[v] = in_tree[shape(in_tree.size(), random)];
    tree.hop[v] = hop(random);
    in_tree.push_back(order[rank]);
  }
  return tree;
}

double Uniform(Random& random, double low, double high) { return std::uniform_real_distribution<>(low, high)(random); }

// m * 2^-40 with m of 30 to 53 bits: such links fall on a half of the
// sum's last unit in binade after binade.
double FewBits(Random& random) {
  const auto bits = static_cast<int>(30 + random() % 24);
  return std::ldexp(static_cast<double>(1 + random() % (uint64_t{1} << bits)), -40 + static_cast<int>(random() % 3));
}

// A chain walked from node 0 to the root, its links in that order.
Tree ChainOf(const std::vector<double>& hops) {
  Tree tree{{}, hops, static_cast<int32_t>(hops.size())};
  for (std::size_t v = 0; v < hops.size(); v++) tree.parent.push_back(static_cast<int32_t>(v + 1));
  tree.parent.push_back(-1);
  tree.hop.push_back(0);
  return tree;
}

TEST(WalkedLengths, ASumThatEndsOnABinadesEnd) {
  // 32 links make 1, the next makes exactly 2; a link of 1.25 units of
  // [1, 2) is then 0.625 of [2, 4)'s: it rounds up there.
  std::vector<double> hops(32, 1.0 / 32);
  for (double hop : {1.0, std::ldexp(1.25, -52), 0.75, std::ldexp(1.0, -51), 1.0}) hops.push_back(hop);
  ExpectSameLengths(ChainOf(hops), "ends on 2");
}

TEST(WalkedLengths, EqualTheLoopBitForBit) {
  const std::vector<std::pair<std::string, Shape>> shapes = {
      {"chain", [](std::size_t count, Random&) { return count - 1; }},
      {"random tree", [](std::size_t count, Random& r) { return r() % count; }},
      {"long branches", [](std::size_t count, Random& r) { return r() % 8 ? count - 1 : r() % count; }},
      {"star", [](std::size_t, Random&) { return std::size_t{0}; }},
  };
  const std::vector<std::pair<std::string, std::function<double(Random&)>>> hops = {
      {"measured", [](Random& r) { return std::sqrt(Uniform(r, 0, 1e4)) * Uniform(r, 0.5, 80); }},
      {"few bits", FewBits},
      {"equal", [](Random&) { return 64.0; }},
      {"thirds", [](Random&) { return 1.0 / 3; }},
      {"with zeros", [](Random& r) { return r() % 3 ? 0.0 : Uniform(r, 0, 100); }},
      {"wide", [](Random& r) { return std::ldexp(Uniform(r, 1, 2), static_cast<int>(r() % 120) - 60); }},
      {"outside the binade arithmetic",
       [](Random& r) { return r() % 2 ? Uniform(r, 0, 1e-300) : Uniform(r, 1, 2) * std::ldexp(1.0, 950); }},
  };
  Random random(33);
  for (const auto& [shape_name, shape] : shapes) {
    for (const auto& [hop_name, hop] : hops) {
      for (std::size_t nodes : {1, 2, 5, 300, 4096}) {
        ExpectSameLengths(TreeOf(nodes, shape, hop, random),
                          shape_name + ", " + hop_name + ", " + std::to_string(nodes) + " nodes");
      }
    }
  }
}

// A random map of `nodes` nodes at float positions, `links` random links
// each (some one way), some nodes stacked on others.
nodetools::NodeGraph RandomMap(int32_t nodes, int32_t links, Random& random) {
  NodeFile file;
  std::vector<float> x(static_cast<std::size_t>(nodes)), y(x.size()), z(x.size());
  for (std::size_t s = 0; s < x.size(); s++) {
    const std::size_t on = random() % 8 == 0 && s > 0 ? random() % s : s;
    x[s] = on == s ? static_cast<float>(Uniform(random, -4000, 4000)) : x[on];
    y[s] = on == s ? static_cast<float>(Uniform(random, -4000, 4000)) : y[on];
    z[s] = on == s ? static_cast<float>(Uniform(random, -300, 300)) : z[on];
  }
  for (int32_t s = 0; s < nodes; s++) {
    std::vector<int32_t> entries;
    for (int32_t l = 0; l < links; l++)
      entries.push_back(static_cast<int32_t>(random() % static_cast<uint64_t>(nodes)));
    if (s + 1 < nodes) entries.push_back(s + 1);  // a chain through them all, so routes run deep
    if (s > 0 && random() % 4 != 0) entries.push_back(s - 1);
    file.Node(s, x[static_cast<std::size_t>(s)], y[static_cast<std::size_t>(s)], z[static_cast<std::size_t>(s)]);
    file.Entries(s, entries);
  }
  return GraphOf(file);
}

TEST(WalkedLengths, BackwardRoutesAreSummedAsWalked) {
  Random random(4095);
  for (const auto& [nodes, links] : {std::pair{40, 3}, std::pair{600, 2}, std::pair{2000, 0}, std::pair{4096, 1}}) {
    const nodetools::NodeGraph graph = RandomMap(nodes, links, random);
    for (int32_t target : {0, nodes / 2, nodes - 1}) {
      const nodetools::RouteTree tree = nodetools::ShortestRoutes(graph, target, nodetools::Direction::backward);
      int32_t wrong = 0;
      for (int32_t slot = 0; slot < nodes; slot++) {
        const std::optional<nodetools::Route> route = nodetools::RouteIn(tree, slot);
        if (!route) continue;
        double walked = 0;
        for (std::size_t i = 1; i < route->slots.size(); i++)
          walked += nodetools::Distance(graph.Position(route->slots[i - 1]), graph.Position(route->slots[i]));
        if (!SameBits(walked, route->length)) wrong++;
      }
      EXPECT_EQ(wrong, 0) << nodes << " nodes, to " << target;
    }
  }
}

}  // namespace
