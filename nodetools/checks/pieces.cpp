// Finds the problem pieces and their mends (chosen in checks/link_mender): a
// link out may go to any node that reaches the main area (another piece's
// too) and a link in may leave from any node it reaches, so one link can
// mend a trap and an unreached piece at once. Isolated nodes and lone dead
// ends are then linked to the nearest node of the main area so mended.
#include "checks/pieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "checks/link_improver.h"
#include "checks/link_mender.h"
#include "checks/mend_merges.h"
#include "model/geometry.h"
#include "model/strong_components.h"

namespace nodetools {

namespace {

std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }

// The weakly connected pieces of the nodes outside the main area that have
// an edge, each sorted.
std::vector<std::vector<int32_t>> WeakPieces(const NodeGraph& graph, const MapParts& parts) {
  std::vector<char> seen(NODE_SLOTS, 0);
  std::vector<std::vector<int32_t>> pieces;
  const auto left = [&](int32_t slot) { return !parts.in_main[At(slot)] && HasEdge(graph, slot); };
  for (int32_t first : graph.Nodes()) {
    if (seen[At(first)] || !left(first)) continue;
    std::vector<int32_t> piece = {first};
    seen[At(first)] = 1;
    for (std::size_t head = 0; head < piece.size(); head++) {
      for (const auto& next_list : {graph.Out(piece[head]), graph.In(piece[head])}) {
        for (int32_t next : next_list) {
          if (seen[At(next)] || !left(next)) continue;
          seen[At(next)] = 1;
          piece.push_back(next);
        }
      }
    }
    std::sort(piece.begin(), piece.end());
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Per piece (by its place in `pieces`), the links (or merges) that brought
// any of its nodes nearer the main area, in the order they were added.
template <typename Edit>
std::vector<std::vector<Edit>> ByPiece(const std::vector<Edit>& edits, const std::vector<std::vector<int32_t>>& helped,
                                       const std::vector<std::vector<int32_t>>& pieces) {
  std::vector<int32_t> piece_of(NODE_SLOTS, -1);
  for (std::size_t p = 0; p < pieces.size(); p++) {
    for (int32_t slot : pieces[p]) piece_of[At(slot)] = static_cast<int32_t>(p);
  }
  std::vector<std::vector<Edit>> by_piece(pieces.size());
  std::vector<std::size_t> last(pieces.size(), static_cast<std::size_t>(-1));  // the edit last listed
  for (std::size_t i = 0; i < edits.size(); i++) {
    for (int32_t slot : helped[i]) {
      const int32_t p = piece_of[At(slot)];
      if (p < 0 || last[At(p)] == i) continue;
      last[At(p)] = i;
      by_piece[At(p)].push_back(edits[i]);
    }
  }
  return by_piece;
}

bool ByEnds(const SuggestedLink& x, const SuggestedLink& y) {
  return std::pair(x.from, x.to) < std::pair(y.from, y.to);
}

Piece Describe(const NodeGraph& graph, const MapParts& parts, const LinkMender& mender, std::vector<int32_t> slots,
               std::vector<SuggestedMerge> merges, std::vector<SuggestedLink> links) {
  Piece piece;
  for (int32_t slot : slots) {
    if (parts.reached[At(slot)]) piece.trapped++;
    else if (parts.reaches[At(slot)]) piece.unreached++;
    else piece.detached++;
    for (int32_t target : graph.Out(slot)) piece.exits += parts.in_main[At(target)];
    for (int32_t source : graph.In(slot)) piece.entries += parts.in_main[At(source)];
    if (graph.Out(slot).empty()) piece.dead_ends.push_back(slot);
  }
  // A piece lists the merges and links that brought its nodes nearer the main area.
  piece.mend.merges = std::move(merges);
  piece.mend.links = std::move(links);
  std::sort(piece.mend.links.begin(), piece.mend.links.end(), ByEnds);
  piece.mend.joined = std::all_of(slots.begin(), slots.end(), [&](int32_t slot) { return mender.Joined(slot); });
  if (!piece.mend.joined) piece.mend.nearest_candidate = mender.NearestFor(slots);
  piece.slots = std::move(slots);
  return piece;
}

// The limits of `there` or `back`, in their order.
std::vector<std::string> EitherWay(const std::vector<std::string>& there, const std::vector<std::string>& back) {
  std::vector<std::string> either;
  for (const char* name : {"max_link", "max_climb", "max_fall"}) {
    const auto has = [&](const std::vector<std::string>& list) {
      return std::find(list.begin(), list.end(), name) != list.end();
    };
    if (has(there) || has(back)) either.emplace_back(name);
  }
  return either;
}

// The nearest node among `targets` that `slot` can be linked to (both ways
// when `both_ways`), or the nearest that breaks a limit.
Mend LinkToNearest(const NodeGraph& graph, const WalkLimits& limits, int32_t slot, const std::vector<int32_t>& targets,
                   bool both_ways) {
  Mend mend;
  mend.joined = false;
  const Vector& at = graph.Position(slot);
  if (HasBadPosition(at)) return mend;
  // The limits are named only for the nearest link that breaks one.
  std::optional<SuggestedLink> nearest, walkable;
  for (int32_t other : targets) {
    if (other == slot) continue;
    const Vector& there = graph.Position(other);
    const double length = Distance(at, there);
    // Once a walkable link is found, only a shorter one can matter.
    if (walkable && !(length < walkable->length)) continue;
    // Too long either way: not walkable, whatever the rest.
    const bool too_long = limits.max_link && !(length <= *limits.max_link);
    const bool walks = !too_long && Walkable(at, there, limits) && (!both_ways || Walkable(there, at, limits));
    auto& best = walks ? walkable : nearest;
    if (!best || length < best->length) best = Measured(graph, slot, other);
  }
  if (walkable) {
    mend.joined = true;
    mend.links.push_back(*walkable);
    if (both_ways) mend.links.push_back(Measured(graph, walkable->to, slot));
  } else if (nearest) {
    mend.nearest_candidate = LinkCandidate{*nearest, BrokenLimits(at, graph.Position(nearest->to), limits)};
    // Back, a fall becomes a climb: the limits of either way, in their order.
    if (both_ways)
      mend.nearest_candidate->breaks =
          EitherWay(mend.nearest_candidate->breaks, BrokenLimits(graph.Position(nearest->to), at, limits));
  }
  return mend;
}

// An isolated node: a link both ways to the nearest node of the main area as
// the pieces' mends leave it; a map whose main area is that node, to any.
// That node closer than `spacing`: the two are merged instead.
Mend IsolatedMend(const NodeGraph& graph, const WalkLimits& limits, const LinkMender& mender, int32_t slot,
                  double spacing) {
  std::vector<int32_t> targets;
  for (int32_t other : mender.Ends()) {
    if (other != slot && mender.Joined(other)) targets.push_back(other);
  }
  if (targets.empty()) {
    for (int32_t other : graph.Nodes()) {
      if (other != slot && !HasBadPosition(graph.Position(other))) targets.push_back(other);
    }
  }
  Mend mend = LinkToNearest(graph, limits, slot, targets, true);
  if (!mend.links.empty() && mend.links.front().length < spacing) {
    const SuggestedLink there = mend.links.front();
    const auto links = [&](int32_t node) {
      return static_cast<int32_t>(graph.Out(node).size() + graph.In(node).size());
    };
    const int32_t kept = KeptOfPair(slot, links(slot), there.to, links(there.to));
    mend.links.clear();
    mend.merges.push_back({kept, kept == slot ? there.to : slot, there.length});
  }
  return mend;
}

// A dead end outside every piece is the whole main area: a link out of it
// that the pieces' mends already add serves; else one to the nearest node
// that leads back to it.
Mend DeadEndMend(const NodeGraph& graph, const WalkLimits& limits, const LinkMender& mender, int32_t slot) {
  Mend mend;
  for (const SuggestedLink& link : mender.Added()) {
    if (link.from == slot) mend.links.push_back(link);
  }
  if (!mend.links.empty()) return mend;
  std::vector<int32_t> targets;
  for (int32_t other : mender.Ends()) {
    if (other != slot && mender.Reaches(other)) targets.push_back(other);
  }
  return LinkToNearest(graph, limits, slot, targets, false);
}

// The links each way of `merges`, for the improving pass to keep.
std::vector<SuggestedLink> LinksOf(const NodeGraph& graph, const std::vector<SuggestedMerge>& merges) {
  std::vector<SuggestedLink> links;
  for (const SuggestedMerge& merge : merges) {
    links.push_back(Measured(graph, merge.kept, merge.merged));
    links.push_back(Measured(graph, merge.merged, merge.kept));
  }
  return links;
}

}  // namespace

AreaMends MendAreas(const NodeGraph& graph, const WalkLimits& limits, double spacing) {
  MapParts parts;
  parts.components = StrongComponents(graph);
  parts.main = MainComponent(parts.components);
  if (parts.main < 0) return {};
  const std::span<const int32_t> main = parts.components.Members(At(parts.main));
  parts.in_main.assign(NODE_SLOTS, 0);
  for (int32_t slot : main) parts.in_main[At(slot)] = 1;
  parts.reached = Reachable(graph, main, true);
  parts.reaches = Reachable(graph, main, false);

  // Stacked copies are merged first: a maintainer merges them rather than link them.
  const std::vector<SuggestedMerge> merges = StackedMerges(graph, limits, parts, spacing);
  LinkMender greedy(graph, limits, parts, merges);
  // Each round brings at least one node nearer: two rounds per node at most.
  for (int32_t round = 0; round < 2 * NODE_SLOTS && greedy.AddBest(); round++) {
  }
  // The improved links, added again in their order for what each brings.
  LinkMender mender(graph, limits, parts, merges);
  for (const SuggestedLink& link :
       ImproveLinks(graph, limits, parts, greedy.Ends(), LinksOf(graph, merges), greedy.Added()))
    mender.Replay(link);
  AreaMends mends;
  std::vector<char> in_piece(NODE_SLOTS, 0);
  std::vector<std::vector<int32_t>> pieces = WeakPieces(graph, parts);
  std::vector<std::vector<SuggestedLink>> links = ByPiece(mender.Added(), mender.Helped(), pieces);
  std::vector<std::vector<SuggestedMerge>> merged = ByPiece(mender.Merges(), mender.MergeHelped(), pieces);
  for (std::size_t p = 0; p < pieces.size(); p++) {
    for (int32_t slot : pieces[p]) in_piece[At(slot)] = 1;
    mends.pieces.push_back(
        Describe(graph, parts, mender, std::move(pieces[p]), std::move(merged[p]), std::move(links[p])));
  }
  for (int32_t slot : graph.Nodes()) {
    if (!HasEdge(graph, slot)) mends.isolated.emplace_back(slot, IsolatedMend(graph, limits, mender, slot, spacing));
    else if (graph.Out(slot).empty() && !in_piece[At(slot)])
      mends.dead_ends.emplace_back(slot, DeadEndMend(graph, limits, mender, slot));
  }
  return mends;
}

}  // namespace nodetools
