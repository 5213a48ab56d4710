// Sums that share the links nearer the root but start at different nodes
// share no partial sum, so each route summed whole costs depth² / 2
// additions on a chain. Instead: while a sum stays within one binade
// [2^e, 2^(e+1)), every double there is a multiple of u = 2^(e-52), so
// adding a link of length h gives exactly sum + round(h / u) * u, unless
// h / u ends in exactly one half (then the rounding to even depends on the
// sum). Those rounded links are integers that add without error; their
// totals from each node to the root, per binade, let a sum jump over all
// the links that keep it inside the binade and are no half, in one search.
// The link at which it would leave, or the half, is added as a double, as
// the loop adds it. Sums only grow, so the binades are visited in rising
// order, each once, for all the sums in it.
#include "model/walked_lengths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace nodetools {

namespace {

// The tree in breadth-first order from its root: index 0 is the root, and
// every node's parent comes before it.
struct Ordered {
  std::vector<int32_t> node;    // the node at each index
  std::vector<int32_t> parent;  // the parent's index; 0 at the root
  std::vector<int32_t> depth;   // links to the root
  std::vector<double> hop;      // the link to the parent; 0 at the root
};

Ordered InBreadthFirstOrder(std::span<const int32_t> parent, std::span<const double> hop, int32_t root) {
  const std::size_t n = parent.size();
  std::vector<int32_t> first(n + 1, 0), children(n);
  for (int32_t up : parent)
    if (up >= 0) first[static_cast<std::size_t>(up) + 1]++;
  for (std::size_t v = 0; v < n; v++) first[v + 1] += first[v];
  std::vector<int32_t> filled(first.begin(), first.end() - 1);
  for (std::size_t v = 0; v < n; v++)
    if (parent[v] >= 0)
      children[static_cast<std::size_t>(filled[static_cast<std::size_t>(parent[v])]++)] = static_cast<int32_t>(v);
  Ordered tree{{root}, {0}, {0}, {0}};
  for (std::size_t i = 0; i < tree.node.size(); i++) {
    const auto v = static_cast<std::size_t>(tree.node[i]);
    for (auto c = first[v]; c < first[v + 1]; c++) {
      const int32_t child = children[static_cast<std::size_t>(c)];
      if (child == root) continue;
      tree.node.push_back(child);
      tree.parent.push_back(static_cast<int32_t>(i));
      tree.depth.push_back(tree.depth[i] + 1);
      tree.hop.push_back(hop[static_cast<std::size_t>(child)]);
    }
  }
  return tree;
}

// The links the binade arithmetic holds for: 0 or within 2^-900 and 2^900,
// so that every binade's unit and its scale are normal doubles and no sum
// overflows, and routes short enough that a route's rounded links add up
// in 64 bits.
bool Ordinary(const Ordered& tree) {
  for (double hop : tree.hop)
    if (!(hop == 0 || (hop >= 0x1p-900 && hop <= 0x1p900))) return false;
  for (int32_t depth : tree.depth)
    if (depth >= 4096) return false;
  return true;
}

// The loop itself, for links outside those.
std::vector<double> SummedWhole(const Ordered& tree) {
  std::vector<double> length(tree.node.size(), 0);
  for (std::size_t i = 1; i < tree.node.size(); i++)
    for (auto at = static_cast<int32_t>(i); at != 0; at = tree.parent[static_cast<std::size_t>(at)])
      length[i] += tree.hop[static_cast<std::size_t>(at)];
  return length;
}

// up[k][i]: the index 2^k links above i (the root above itself).
struct Lifting {
  std::size_t nodes = 0, steps = 0;
  std::vector<int32_t> up;
  int32_t Up(std::size_t k, int32_t i) const { return up[k * nodes + static_cast<std::size_t>(i)]; }
};

Lifting LiftingOf(const Ordered& tree) {
  Lifting lifting{tree.node.size(), 1, {}};
  while ((std::size_t{1} << lifting.steps) < tree.node.size()) lifting.steps++;
  lifting.up.resize(lifting.steps * lifting.nodes);
  for (std::size_t i = 0; i < lifting.nodes; i++) lifting.up[i] = tree.parent[i];
  for (std::size_t k = 1; k < lifting.steps; k++)
    for (std::size_t i = 0; i < lifting.nodes; i++)
      lifting.up[k * lifting.nodes + i] = lifting.Up(k - 1, lifting.Up(k - 1, static_cast<int32_t>(i)));
  return lifting;
}

// A binade [2^e, 2^(e+1)) counted in units u = 2^(e-52): it spans 2^53.
constexpr uint64_t BINADE_UNITS = uint64_t{1} << 53;
// A link of half a binade or more leaves it from anywhere in it; counting
// it as this keeps 4095 links' totals within 64 bits.
constexpr uint64_t LONG_LINK_UNITS = uint64_t{1} << 52;

// The e of a positive normal double's binade.
int BinadeOf(double length) {
  uint64_t bits = 0;
  std::memcpy(&bits, &length, sizeof bits);
  return static_cast<int>((bits >> 52) & 0x7ff) - 1023;
}

struct Binade {
  int exponent = 0;
  std::size_t steps = 0;                // a sum passes at most 2^steps - 1 links inside
  double to_units = 1, from_units = 1;  // 1 / u and u, exact powers of two
  std::vector<uint64_t> to_root;        // per index, the rounded links in units from it to the root
  std::vector<uint64_t> past;           // per index, 1 + to_root of its parent; 0 at the root
  std::vector<int32_t> next_half;       // per index, the nearest index at or above it whose link is a half (0: none)
};

void Measure(const Ordered& tree, int exponent, Binade& binade) {
  binade.exponent = exponent;
  binade.to_units = std::ldexp(1.0, 52 - exponent);
  binade.from_units = std::ldexp(1.0, exponent - 52);
  binade.to_root.assign(tree.node.size(), 0);
  binade.past.assign(tree.node.size(), 0);
  binade.next_half.assign(tree.node.size(), 0);
  uint64_t shortest = LONG_LINK_UNITS, none = 0;  // the fewest units of a link, and the links of none
  for (std::size_t i = 1; i < tree.node.size(); i++) {
    const auto up = static_cast<std::size_t>(tree.parent[i]);
    // Exact, or so small that it rounds to no unit anyway.
    const double units = tree.hop[i] * binade.to_units;
    uint64_t rounded = LONG_LINK_UNITS;
    bool half = false;
    if (units < static_cast<double>(LONG_LINK_UNITS)) {
      const double whole = std::floor(units);
      half = units - whole == 0.5;
      rounded = static_cast<uint64_t>(whole) + (units - whole > 0.5 ? 1 : 0);
    }
    if (rounded == 0) none++;
    if (rounded > 0) shortest = std::min(shortest, rounded);
    binade.to_root[i] = rounded + binade.to_root[up];
    binade.past[i] = binade.to_root[up] + 1;
    binade.next_half[i] = half ? static_cast<int32_t>(i) : binade.next_half[up];
  }
  // A sum inside has fewer than 2^52 units to go: so many links of `shortest`, and those of none.
  binade.steps = static_cast<std::size_t>(std::bit_width((LONG_LINK_UNITS - 1) / shortest + none));
}

// A sum on its way: the index whose link it adds next (0: done), and the sum.
struct Walk {
  int32_t at = 0;
  double length = 0;
};

// For each walk of `active`, all in the binade: the index of the first link
// that would take its sum out of the binade (or the root). The searches run
// side by side, without branches, so that their loads overlap; a walk whose
// next link leaves at once needs none.
void FindExits(const Ordered& tree, const Lifting& lifting, const Binade& binade, const std::vector<Walk>& walks,
               const std::vector<int32_t>& active, std::vector<int32_t>& exits) {
  exits.resize(active.size());
  std::vector<std::size_t> searching;
  std::vector<uint64_t> reach;  // per search, the least `past` of a link that keeps its sum inside
  for (std::size_t j = 0; j < active.size(); j++) {
    const Walk& walk = walks[static_cast<std::size_t>(active[j])];
    const uint64_t room = BINADE_UNITS - static_cast<uint64_t>(walk.length * binade.to_units);
    const uint64_t from = binade.to_root[static_cast<std::size_t>(walk.at)];
    // Inside while from - to_root[after] < room.
    const uint64_t least = from >= room ? from - room + 1 : 0;
    exits[j] = walk.at;
    if (binade.past[static_cast<std::size_t>(walk.at)] <= least) continue;
    searching.push_back(j);
    reach.push_back(least);
  }
  std::vector<int32_t> last(searching.size());  // the farthest link found that keeps the sum inside
  for (std::size_t s = 0; s < searching.size(); s++) last[s] = exits[searching[s]];
  const bool path = tree.depth.back() + 1 == static_cast<int32_t>(tree.depth.size());
  for (std::size_t k = std::min(lifting.steps, binade.steps); k-- > 0;) {
    if (path) {
      // One path: index i - d is d links above i, no table needed.
      const auto jump = static_cast<int32_t>(std::size_t{1} << k);
      for (std::size_t s = 0; s < searching.size(); s++) {
        const int32_t up = std::max(last[s] - jump, 0);
        last[s] = binade.past[static_cast<std::size_t>(up)] > reach[s] ? up : last[s];
      }
      continue;
    }
    for (std::size_t s = 0; s < searching.size(); s++) {
      const int32_t up = lifting.Up(k, last[s]);
      last[s] = binade.past[static_cast<std::size_t>(up)] > reach[s] ? up : last[s];
    }
  }
  for (std::size_t s = 0; s < searching.size(); s++) exits[searching[s]] = lifting.Up(0, last[s]);
}

// Moves `walk` to `exit`, or to the nearer link that is a half, adding the
// links before it as units and its own as a double.
void Step(const Ordered& tree, const Binade& binade, int32_t exit, Walk& walk) {
  const auto from = static_cast<std::size_t>(walk.at);
  const int32_t half = binade.next_half[from];
  const int32_t stop =
      tree.depth[static_cast<std::size_t>(half)] > tree.depth[static_cast<std::size_t>(exit)] ? half : exit;
  const auto start = static_cast<uint64_t>(walk.length * binade.to_units);
  const uint64_t units = start + (binade.to_root[from] - binade.to_root[static_cast<std::size_t>(stop)]);
  walk = {stop, static_cast<double>(units) * binade.from_units};
  if (stop == 0) return;
  walk.length += tree.hop[static_cast<std::size_t>(stop)];
  walk.at = tree.parent[static_cast<std::size_t>(stop)];
}

// Each sum started: the links of length 0 before the first other leave it
// 0, and from that one on its first links are added one by one. A sum
// doubles in a few links, so those cover the binades it would pass
// fastest, at less than a search each.
std::vector<Walk> Started(const Ordered& tree) {
  constexpr int32_t FIRST_LINKS = 32;
  std::vector<int32_t> first_long(tree.node.size(), 0);
  std::vector<Walk> walks(tree.node.size());
  for (std::size_t i = 1; i < tree.node.size(); i++) {
    first_long[i] = tree.hop[i] > 0 ? static_cast<int32_t>(i) : first_long[static_cast<std::size_t>(tree.parent[i])];
    Walk walk{first_long[i], 0};
    for (int32_t link = 0; link < FIRST_LINKS && walk.at != 0; link++) {
      walk.length += tree.hop[static_cast<std::size_t>(walk.at)];
      walk.at = tree.parent[static_cast<std::size_t>(walk.at)];
    }
    walks[i] = walk;
  }
  return walks;
}

std::vector<double> SummedByBinade(const Ordered& tree) {
  std::vector<Walk> walks = Started(tree);
  std::map<int, std::vector<int32_t>> waiting;  // by binade, the walks in it
  for (std::size_t i = 1; i < walks.size(); i++)
    if (walks[i].at != 0) waiting[BinadeOf(walks[i].length)].push_back(static_cast<int32_t>(i));
  const Lifting lifting = LiftingOf(tree);
  Binade binade;
  std::vector<int32_t> exits;
  while (!waiting.empty()) {
    auto lowest = waiting.extract(waiting.begin());
    Measure(tree, lowest.key(), binade);
    std::vector<int32_t>& active = lowest.mapped();
    while (!active.empty()) {
      FindExits(tree, lifting, binade, walks, active, exits);
      std::size_t kept = 0;
      for (std::size_t j = 0; j < active.size(); j++) {
        Walk& walk = walks[static_cast<std::size_t>(active[j])];
        Step(tree, binade, exits[j], walk);
        if (walk.at == 0) continue;
        if (BinadeOf(walk.length) == binade.exponent) active[kept++] = active[j];
        else waiting[BinadeOf(walk.length)].push_back(active[j]);
      }
      active.resize(kept);
    }
  }
  std::vector<double> length(walks.size());
  for (std::size_t i = 0; i < walks.size(); i++) length[i] = walks[i].length;
  return length;
}

}  // namespace

std::vector<double> WalkedLengths(std::span<const int32_t> parent, std::span<const double> hop, int32_t root) {
  std::vector<double> length(parent.size(), std::numeric_limits<double>::infinity());
  if (root < 0 || static_cast<std::size_t>(root) >= parent.size()) return length;
  const Ordered tree = InBreadthFirstOrder(parent, hop, root);
  const std::vector<double> summed = Ordinary(tree) ? SummedByBinade(tree) : SummedWhole(tree);
  for (std::size_t i = 0; i < summed.size(); i++) length[static_cast<std::size_t>(tree.node[i])] = summed[i];
  return length;
}

}  // namespace nodetools
