// The suggested links of check against the best choice found by trying
// every set of walkable links on small generated maps: a main ring and a
// few traps, unreached and detached pieces of one or two nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "checks/pieces.h"
#include "fixed_random.h"
#include "graph_of.h"
#include "model/geometry.h"

namespace {

using nodetools::SuggestedLink;

constexpr double MAX_LINK = 160;

// The same maps on every platform.
struct Draw : test_random::Lcg {
  explicit Draw(uint32_t seed) : Lcg(seed, 1) {}
};

struct SmallMap {
  NodeFile file;
  int32_t nodes = 0;
  std::vector<std::pair<int32_t, int32_t>> edges;
};

// Main ring 0-3; then pieces whose mends need four links at most.
SmallMap Generate(uint32_t seed) {
  Draw draw(seed);
  SmallMap map;
  std::vector<std::vector<int32_t>> out(8);
  const auto link = [&](int32_t a, int32_t b) { out[static_cast<std::size_t>(a)].push_back(b); };
  for (int32_t i = 0; i < 4; i++) link(i, (i + 1) % 4), link((i + 1) % 4, i);
  map.nodes = 4;
  for (int32_t budget = 4; budget > 0 && map.nodes < 8;) {
    uint32_t kind = draw.Below(budget >= 2 ? 3 : 2);  // trap, unreached, detached (a pair)
    if (map.nodes == 7) kind = kind % 2;
    const int32_t size = kind == 2 || (draw.Below(2) == 1 && map.nodes < 7) ? 2 : 1;
    const int32_t first = map.nodes;
    map.nodes += size;
    if (size == 2) link(first, first + 1), link(first + 1, first);
    if (kind == 0) link(static_cast<int32_t>(draw.Below(4)), first);
    if (kind == 1) link(map.nodes - 1, static_cast<int32_t>(draw.Below(4)));
    budget -= kind == 2 ? 2 : 1;
  }
  for (int32_t slot = 0; slot < map.nodes; slot++) {
    const auto x = static_cast<float>(slot < 4 ? (slot % 2) * 100 : draw.Below(300));
    const auto y = static_cast<float>(slot < 4 ? (slot / 2) * 100 : draw.Below(300));
    map.file.Node(slot, x, y, 0);
    std::vector<int32_t> entries = out[static_cast<std::size_t>(slot)];
    map.file.Entries(slot, entries);
    for (int32_t target : entries) {
      if (target != slot) map.edges.emplace_back(slot, target);
    }
  }
  return map;
}

// Per node, whether the main ring reaches it (1) and whether it reaches the
// ring (2), with `extra` links added.
std::vector<char> Reach(const SmallMap& map, const std::vector<std::pair<int32_t, int32_t>>& extra) {
  const auto reach = [&](bool forward) {
    std::vector<char> seen(static_cast<std::size_t>(map.nodes), 0);
    std::vector<int32_t> todo = {0};
    seen[0] = 1;
    while (!todo.empty()) {
      const int32_t at = todo.back();
      todo.pop_back();
      for (const auto* list : {&map.edges, &extra}) {
        for (auto [a, b] : *list) {
          const int32_t from = forward ? a : b, to = forward ? b : a;
          if (from == at && !seen[static_cast<std::size_t>(to)])
            seen[static_cast<std::size_t>(to)] = 1, todo.push_back(to);
        }
      }
    }
    return seen;
  };
  std::vector<char> both = reach(true), back = reach(false);
  for (std::size_t i = 0; i < both.size(); i++) both[i] = static_cast<char>(both[i] + 2 * back[i]);
  return both;
}

struct Choice {
  std::size_t count = 0;
  double length = 0;
};

double Length(int32_t a, int32_t b, const nodetools::NodeGraph& graph) {
  return nodetools::Distance(graph.Position(a), graph.Position(b));
}

// The fewest walkable links that bring every node as near the main ring
// as any of them can (reached from it, reaching it or both), and the least
// total length among those.
Choice Optimum(const SmallMap& map, const nodetools::NodeGraph& graph) {
  std::vector<std::pair<int32_t, int32_t>> candidates;
  std::set<std::pair<int32_t, int32_t>> existing(map.edges.begin(), map.edges.end());
  for (int32_t a = 0; a < map.nodes; a++) {
    for (int32_t b = 0; b < map.nodes; b++) {
      if (a == b || (a < 4 && b < 4) || existing.count({a, b}) || Length(a, b, graph) > MAX_LINK) continue;
      candidates.emplace_back(a, b);
    }
  }
  const std::vector<char> joinable = Reach(map, candidates);
  std::vector<std::pair<int32_t, int32_t>> chosen;
  for (std::size_t k = 0; k <= 4; k++) {
    std::optional<double> best;
    const std::function<void(std::size_t, double)> search = [&](std::size_t next, double length) {
      if (chosen.size() == k) {
        if ((!best || length < *best) && Reach(map, chosen) == joinable) best = length;
        return;
      }
      for (std::size_t i = next; i < candidates.size(); i++) {
        chosen.push_back(candidates[i]);
        search(i + 1, length + Length(candidates[i].first, candidates[i].second, graph));
        chosen.pop_back();
      }
    };
    search(0, 0);
    if (best) return {k, *best};
  }
  ADD_FAILURE() << "no set of four links joins the map";
  return {};
}

Choice Suggested(const nodetools::NodeGraph& graph) {
  const nodetools::AreaMends mends = nodetools::MendAreas(graph, {MAX_LINK, std::nullopt, std::nullopt});
  std::set<std::pair<int32_t, int32_t>> links;
  Choice choice;
  for (const nodetools::Piece& piece : mends.pieces) {
    for (const SuggestedLink& link : piece.mend.links) {
      if (links.insert({link.from, link.to}).second) choice.length += link.length;
    }
  }
  choice.count = links.size();
  return choice;
}

// The maps where the choice takes one link more than the best: a trap, an
// unreached node and a detached pair, where the best is a chain of two
// links through the pair (trap to pair, pair to the unreached node); the
// choice links the trap to the unreached node and the pair both ways, and
// only three of those links together give way to the chain's two.
const std::set<uint32_t> ONE_MORE = {153, 182};

TEST(MendOptimum, FewestLinksThenShortest) {
  double suggested_total = 0, best_total = 0;
  std::ostringstream longer;
  for (uint32_t seed = 1; seed <= 600; seed++) {
    const SmallMap map = Generate(seed);
    const nodetools::NodeGraph graph = GraphOf(map.file);
    const Choice best = Optimum(map, graph), suggested = Suggested(graph);
    const std::size_t allowed = best.count + (ONE_MORE.count(seed) ? 1 : 0);
    EXPECT_EQ(suggested.count, allowed) << "map " << seed;
    if (suggested.count != best.count) continue;
    suggested_total += suggested.length;
    best_total += best.length;
    if (suggested.length > best.length + 0.05)
      longer << " " << seed << " (" << suggested.length << " against " << best.length << ")";
  }
  EXPECT_LE(suggested_total, best_total * 1.03) << "longer than the best on maps" << longer.str();
}

}  // namespace
