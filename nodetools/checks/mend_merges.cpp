// Finds the stacked pairs in a grid of the possible ends and takes them in
// order while a merge still helps, the reach of those taken spread first.
#include "checks/mend_merges.h"

#include <algorithm>
#include <tuple>

#include "checks/end_grid.h"
#include "model/geometry.h"

namespace nodetools {

namespace {

std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }

int32_t LinkCount(const NodeGraph& graph, int32_t slot) {
  return static_cast<int32_t>(graph.Out(slot).size() + graph.In(slot).size());
}

// The links out of a node merged of `a` and `b`, as `merge` lists them.
std::size_t MergedOut(const NodeGraph& graph, int32_t a, int32_t b) {
  std::vector<int32_t> out;
  for (int32_t slot : {a, b}) {
    for (int32_t next : graph.Out(slot)) {
      if (next != a && next != b) out.push_back(next);
    }
  }
  std::sort(out.begin(), out.end());
  return static_cast<std::size_t>(std::unique(out.begin(), out.end()) - out.begin());
}

struct Pair {
  double distance;
  int32_t a, b;  // a < b
};

// The pairs closer than `spacing` with a node not joined to the main area,
// nearest first.
std::vector<Pair> StackedPairs(const NodeGraph& graph, const LinkMender& mender, double spacing) {
  const EndGrid grid(graph, mender.Ends());
  std::vector<Pair> pairs;
  for (int32_t p : mender.Ends()) {
    if (mender.Joined(p)) continue;
    grid.Near(graph.Position(p), spacing, [&](int32_t q) {
      if (q == p || (!mender.Joined(q) && q < p)) return;  // a pair of two cut off, once
      const double distance = Distance(graph.Position(p), graph.Position(q));
      if (distance < spacing) pairs.push_back({distance, std::min(p, q), std::max(p, q)});
    });
  }
  std::sort(pairs.begin(), pairs.end(),
            [](const Pair& x, const Pair& y) { return std::tie(x.distance, x.a, x.b) < std::tie(y.distance, y.a, y.b); });
  return pairs;
}

}  // namespace

std::vector<SuggestedMerge> StackedMerges(const NodeGraph& graph, const WalkLimits& limits, const MapParts& parts,
                                          double spacing) {
  if (!(spacing > 0)) return {};
  LinkMender mender(graph, limits, parts);
  std::vector<char> used(NODE_SLOTS, 0);
  std::vector<SuggestedMerge> merges;
  for (const Pair& pair : StackedPairs(graph, mender, spacing)) {
    if (used[At(pair.a)] || used[At(pair.b)]) continue;
    // A merge helps where the two differ in what they reach or are reached from.
    if (mender.Reached(pair.a) == mender.Reached(pair.b) && mender.Reaches(pair.a) == mender.Reaches(pair.b)) continue;
    if (MergedOut(graph, pair.a, pair.b) > static_cast<std::size_t>(NEIGHBOUR_SLOTS)) continue;
    const int32_t kept = KeptOfPair(pair.a, LinkCount(graph, pair.a), pair.b, LinkCount(graph, pair.b));
    const int32_t merged = kept == pair.a ? pair.b : pair.a;
    used[At(pair.a)] = used[At(pair.b)] = 1;
    mender.Replay(Measured(graph, kept, merged));
    mender.Replay(Measured(graph, merged, kept));
    merges.push_back({kept, merged, pair.distance});
  }
  return merges;
}

}  // namespace nodetools
