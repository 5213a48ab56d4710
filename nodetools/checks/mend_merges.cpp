// Finds the stacked pairs in a grid of the possible ends and takes them in
// order while a merge still helps, the reach of those taken spread first.
#include "checks/mend_merges.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "checks/end_grid.h"
#include "model/geometry.h"

namespace nodetools {

namespace {

std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }

int32_t LinkCount(const NodeGraph& graph, int32_t slot) {
  return static_cast<int32_t>(graph.Out(slot).size() + graph.In(slot).size());
}

// The links out of `kept` once `merged` is merged into it, as `merge` lists
// them (`out` holds the lists of the nodes kept so far).
std::vector<int32_t> MergedOut(const NodeGraph& graph, std::vector<std::vector<int32_t>>& out, int32_t kept,
                               int32_t merged) {
  const auto list = [&](int32_t slot) {
    return out[At(slot)].empty() ? std::vector<int32_t>(graph.Out(slot).begin(), graph.Out(slot).end()) : out[At(slot)];
  };
  std::vector<int32_t> merged_out;
  for (int32_t slot : {kept, merged}) {
    for (int32_t next : list(slot)) {
      if (next != kept && next != merged) merged_out.push_back(next);
    }
  }
  std::sort(merged_out.begin(), merged_out.end());
  merged_out.erase(std::unique(merged_out.begin(), merged_out.end()), merged_out.end());
  return merged_out;
}

struct Pair {
  double distance;
  int32_t a, b;  // a < b
};

bool Nearer(const Pair& x, const Pair& y) { return std::tie(x.distance, x.a, x.b) < std::tie(y.distance, y.a, y.b); }

// Of each node, the nearest nodes it is tried with: a copy is a copy of a
// near one, and a spacing as wide as the map costs no more than this.
constexpr std::size_t PARTNERS = 16;

// The pairs closer than `spacing` with a node not joined to the main area,
// nearest first.
std::vector<Pair> StackedPairs(const NodeGraph& graph, const LinkMender& mender, double spacing) {
  std::optional<EndGrid> grid;  // built for the first node cut off
  std::vector<Pair> pairs, near;
  for (int32_t p : mender.Ends()) {
    if (mender.Joined(p)) continue;
    if (!grid) grid.emplace(graph, mender.Ends());
    near.clear();
    grid->Near(graph.Position(p), spacing, [&](int32_t q) {
      if (q == p || (!mender.Joined(q) && q < p)) return;  // a pair of two cut off, once
      const double distance = Distance(graph.Position(p), graph.Position(q));
      if (distance < spacing) near.push_back({distance, std::min(p, q), std::max(p, q)});
    });
    if (near.size() > PARTNERS) {
      std::nth_element(near.begin(), near.begin() + PARTNERS, near.end(), Nearer);
      near.resize(PARTNERS);
    }
    pairs.insert(pairs.end(), near.begin(), near.end());
  }
  std::sort(pairs.begin(), pairs.end(), Nearer);
  return pairs;
}

// Whether any node that a link may join is cut off from the main area
// (nodes of the main area are joined to it, nodes without an edge take part
// in no merge).
bool AnyCutOff(const NodeGraph& graph, const MapParts& parts) {
  return std::any_of(graph.Nodes().begin(), graph.Nodes().end(), [&](int32_t slot) {
    return !(parts.reached[At(slot)] && parts.reaches[At(slot)]) && HasEdge(graph, slot) &&
           !HasBadPosition(graph.Position(slot));
  });
}

}  // namespace

std::vector<SuggestedMerge> StackedMerges(const NodeGraph& graph, const WalkLimits& limits, const MapParts& parts,
                                          double spacing) {
  if (!(spacing > 0) || !AnyCutOff(graph, parts)) return {};
  LinkMender mender(graph, limits, parts);
  // A node merged away takes part in no other merge, and one kept is not
  // merged away later: each merge stands on its own, in any order.
  std::vector<char> gone(NODE_SLOTS, 0), kept_once(NODE_SLOTS, 0);
  std::vector<std::vector<int32_t>> out(NODE_SLOTS);
  std::vector<SuggestedMerge> merges;
  for (const Pair& pair : StackedPairs(graph, mender, spacing)) {
    if (gone[At(pair.a)] || gone[At(pair.b)]) continue;
    // A merge helps where the two differ in what they reach or are reached from.
    if (mender.Reached(pair.a) == mender.Reached(pair.b) && mender.Reaches(pair.a) == mender.Reaches(pair.b)) continue;
    const int32_t kept = KeptOfPair(pair.a, LinkCount(graph, pair.a), pair.b, LinkCount(graph, pair.b));
    const int32_t merged = kept == pair.a ? pair.b : pair.a;
    if (kept_once[At(merged)]) continue;
    std::vector<int32_t> kept_out = MergedOut(graph, out, kept, merged);
    if (kept_out.size() > static_cast<std::size_t>(NEIGHBOUR_SLOTS)) continue;
    out[At(kept)] = std::move(kept_out);
    gone[At(merged)] = kept_once[At(kept)] = 1;
    mender.Replay(Measured(graph, kept, merged));
    mender.Replay(Measured(graph, merged, kept));
    merges.push_back({kept, merged, pair.distance});
  }
  return merges;
}

}  // namespace nodetools
