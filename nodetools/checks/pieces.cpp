// Finds the problem pieces and their mends. The mends are chosen greedily
// over the whole map: each round adds the walkable link that brings the most
// nodes to reach the main area or be reached from it, until every node of a
// piece is in the main area or no walkable link helps any more. A link out
// may go to any node that reaches the main area (another piece's too) and a
// link in may leave from any node it reaches, so one link can mend a trap
// and an unreached piece at once.
#include "checks/pieces.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "model/geometry.h"
#include "model/strong_components.h"

namespace nodetools {

namespace {

std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }

// What the pieces of one map share.
struct MapParts {
  Components components;
  int32_t main = -1;
  std::vector<char> in_main;
  std::vector<char> reached, reaches;  // per slot, from and to the main area
};

bool HasEdge(const NodeGraph& graph, int32_t slot) { return !graph.Out(slot).empty() || !graph.In(slot).empty(); }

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

// For each node of `adjacency` (indices into it), how many nodes it reaches
// itself included: Tarjan's components, each one's set the union of its
// successors', which Tarjan finishes first.
std::vector<int32_t> ReachCounts(const std::vector<std::vector<int32_t>>& adjacency) {
  const std::size_t count = adjacency.size(), words = (count + 63) / 64;
  std::vector<int32_t> order(count, -1), low(count, 0), component(count, -1), stack;
  std::vector<std::vector<uint64_t>> reach;
  std::vector<char> on_stack(count, 0);
  std::vector<std::pair<int32_t, std::size_t>> frames;  // node, next neighbour
  int32_t counter = 0;
  const auto enter = [&](int32_t node) {
    order[At(node)] = low[At(node)] = counter++;
    stack.push_back(node);
    on_stack[At(node)] = 1;
    frames.emplace_back(node, 0);
  };
  const auto finish = [&](int32_t root) {
    const auto id = static_cast<int32_t>(reach.size());
    std::vector<uint64_t> bits(words, 0);
    std::vector<int32_t> members;
    for (int32_t member = -1; member != root;) {
      member = stack.back();
      stack.pop_back();
      on_stack[At(member)] = 0;
      component[At(member)] = id;
      members.push_back(member);
      bits[At(member) / 64] |= uint64_t{1} << (At(member) % 64);
    }
    for (int32_t member : members) {
      for (int32_t next : adjacency[At(member)]) {
        const int32_t other = component[At(next)];
        if (other == id) continue;
        for (std::size_t w = 0; w < words; w++) bits[w] |= reach[At(other)][w];
      }
    }
    reach.push_back(std::move(bits));
  };
  for (std::size_t start = 0; start < count; start++) {
    if (order[start] >= 0) continue;
    enter(static_cast<int32_t>(start));
    while (!frames.empty()) {
      auto& [node, next] = frames.back();
      if (next < adjacency[At(node)].size()) {
        const int32_t target = adjacency[At(node)][next++];
        if (order[At(target)] < 0) enter(target);
        else if (on_stack[At(target)]) low[At(node)] = std::min(low[At(node)], order[At(target)]);
        continue;
      }
      const int32_t done = node;
      frames.pop_back();
      if (low[At(done)] == order[At(done)]) finish(done);
      if (!frames.empty()) low[At(frames.back().first)] = std::min(low[At(frames.back().first)], low[At(done)]);
    }
  }
  std::vector<int32_t> counts(count, 0);
  for (std::size_t node = 0; node < count; node++) {
    int32_t bits = 0;
    for (uint64_t word : reach[At(component[node])]) bits += std::popcount(word);
    counts[node] = bits;
  }
  return counts;
}

// The map with the links added so far, and which of its nodes reach the
// main area and are reached from it.
class Mender {
 public:
  Mender(const NodeGraph& graph, const WalkLimits& limits, const MapParts& parts)
      : graph_(graph), limits_(limits), parts_(parts), reached_(parts.reached), reaches_(parts.reaches),
        extra_out_(NODE_SLOTS), extra_in_(NODE_SLOTS) {
    for (int32_t slot : graph.Nodes()) {
      if (HasBadPosition(graph.Position(slot))) continue;
      finite_[At(slot)] = 1;
      if (parts.in_main[At(slot)] || HasEdge(graph, slot)) ends_.push_back(slot);
    }
  }

  // Adds the walkable link that helps most; false when none helps.
  bool AddBest();
  // The shortest link that would help the nodes of `slots` that are not yet
  // in the main area, whatever limit it breaks; none without finite positions.
  std::optional<LinkCandidate> NearestFor(const std::vector<int32_t>& slots) const;
  bool Joined(int32_t slot) const { return reached_[At(slot)] && reaches_[At(slot)]; }
  bool Reaches(int32_t slot) const { return reaches_[At(slot)]; }
  const std::vector<SuggestedLink>& Added() const { return added_; }
  // Per link added, the nodes it brought nearer the main area and its ends
  // that were not in it yet.
  const std::vector<std::vector<int32_t>>& Helped() const { return helped_; }
  const std::vector<int32_t>& Ends() const { return ends_; }

 private:
  // Per slot, how many nodes still cut off that way it would bring along
  // (its gain): forward, the nodes the main area does not reach that it
  // reaches; else the nodes that do not reach the main area and reach it.
  bool Inside(int32_t slot, bool forward) const;
  void CountGroup(int32_t first, bool forward, std::vector<char>& grouped);
  void Recount(bool forward, const std::vector<int32_t>& seeds);
  void RecountAfter(int32_t from, int32_t to, const std::vector<int32_t>& joined, bool forward);
  // Marks what `from` now reaches (forward) or is reached from, adding the nodes to `helped`.
  void Spread(int32_t from, bool forward, std::vector<int32_t>& helped);
  template <typename Visit>
  void ForEachNext(int32_t slot, bool forward, Visit&& visit) const {
    for (int32_t next : forward ? graph_.Out(slot) : graph_.In(slot)) visit(next);
    for (int32_t next : forward ? extra_out_[At(slot)] : extra_in_[At(slot)]) visit(next);
  }

  // The nearest walkable node on the other side of a node cut off one way:
  // one that reaches the main area for a link out of it, one the main area
  // reaches for a link in. Both sides only grow, so a found nearest stays
  // valid and only the nodes that join can beat it.
  struct Nearest {
    int32_t slot = -1;
    double length = 0;
    bool known = false;  // searched once; kept up to date since
  };
  int32_t Score(int32_t from, int32_t to, const std::vector<int32_t>& out_gain, const std::vector<int32_t>& in_gain) const;
  void Offer(Nearest& nearest, int32_t from, int32_t to, int32_t candidate) const;
  const Nearest& NearestOn(int32_t slot, bool out);
  void Refresh(const std::vector<int32_t>& joined, bool out);

  const NodeGraph& graph_;
  const WalkLimits& limits_;
  const MapParts& parts_;
  std::vector<char> reached_, reaches_;
  std::vector<std::vector<int32_t>> extra_out_, extra_in_;
  std::vector<int32_t> ends_;  // the nodes a link may join: finite, in the main area or with an edge
  std::vector<SuggestedLink> added_;
  std::vector<std::vector<int32_t>> helped_;
  std::vector<Nearest> nearest_out_ = std::vector<Nearest>(NODE_SLOTS), nearest_in_ = std::vector<Nearest>(NODE_SLOTS);
  std::vector<int32_t> known_out_, known_in_;  // the slots searched, still cut off
  std::vector<char> finite_ = std::vector<char>(NODE_SLOTS, 0);
  std::vector<int32_t> out_gain_ = std::vector<int32_t>(NODE_SLOTS, 0), in_gain_ = std::vector<int32_t>(NODE_SLOTS, 0);
  std::vector<int32_t> index_ = std::vector<int32_t>(NODE_SLOTS, -1);  // within the group counted
  bool counted_ = false;
};

bool Mender::Inside(int32_t slot, bool forward) const {
  return !(forward ? reached_ : reaches_)[At(slot)] && !parts_.in_main[At(slot)] && HasEdge(graph_, slot);
}

// Counts the group of `first` (nodes cut off that way, joined to it either
// way), with sets of the group's own size: most groups are small pieces.
void Mender::CountGroup(int32_t first, bool forward, std::vector<char>& grouped) {
  std::vector<int32_t> group = {first};
  grouped[At(first)] = 1;
  for (std::size_t head = 0; head < group.size(); head++) {
    const auto join = [&](int32_t next) {
      if (grouped[At(next)] || !Inside(next, forward)) return;
      grouped[At(next)] = 1;
      group.push_back(next);
    };
    ForEachNext(group[head], true, join);
    ForEachNext(group[head], false, join);
  }
  for (std::size_t i = 0; i < group.size(); i++) index_[At(group[i])] = static_cast<int32_t>(i);
  std::vector<std::vector<int32_t>> adjacency(group.size());
  for (std::size_t i = 0; i < group.size(); i++) {
    ForEachNext(group[i], forward, [&](int32_t next) {
      if (Inside(next, forward)) adjacency[i].push_back(index_[At(next)]);
    });
  }
  const std::vector<int32_t> counts = ReachCounts(adjacency);
  std::vector<int32_t>& gains = forward ? in_gain_ : out_gain_;
  for (std::size_t i = 0; i < group.size(); i++) gains[At(group[i])] = counts[i];
}

void Mender::Recount(bool forward, const std::vector<int32_t>& seeds) {
  std::vector<char> grouped(NODE_SLOTS, 0);
  std::vector<int32_t>& gains = forward ? in_gain_ : out_gain_;
  for (int32_t seed : seeds) {
    if (!Inside(seed, forward)) gains[At(seed)] = 0;
    else if (!grouped[At(seed)]) CountGroup(seed, forward, grouped);
  }
}

// After a link from `from` to `to`: the groups it may have changed are those
// of its ends and of the neighbours of the nodes it brought nearer.
void Mender::RecountAfter(int32_t from, int32_t to, const std::vector<int32_t>& joined, bool forward) {
  std::vector<int32_t> seeds = {from, to};
  for (int32_t slot : joined) {
    seeds.push_back(slot);
    const auto add = [&](int32_t next) { seeds.push_back(next); };
    ForEachNext(slot, true, add);
    ForEachNext(slot, false, add);
  }
  Recount(forward, seeds);
}

void Mender::Spread(int32_t from, bool forward, std::vector<int32_t>& helped) {
  std::vector<char>& seen = forward ? reached_ : reaches_;
  const std::size_t first = helped.size();
  helped.push_back(from);
  seen[At(from)] = 1;
  for (std::size_t head = first; head < helped.size(); head++) {
    ForEachNext(helped[head], forward, [&](int32_t next) {
      if (seen[At(next)]) return;
      seen[At(next)] = 1;
      helped.push_back(next);
    });
  }
}

int32_t Mender::Score(int32_t from, int32_t to, const std::vector<int32_t>& out_gain,
                      const std::vector<int32_t>& in_gain) const {
  return (reaches_[At(to)] ? out_gain[At(from)] : 0) + (reached_[At(from)] ? in_gain[At(to)] : 0);
}

void Mender::Offer(Nearest& nearest, int32_t from, int32_t to, int32_t candidate) const {
  if (from == to || !finite_[At(from)] || !finite_[At(to)]) return;
  const Vector& p = graph_.Position(from);
  const Vector& q = graph_.Position(to);
  const double length = Distance(p, q);
  if (nearest.slot >= 0 && (length > nearest.length || (length == nearest.length && candidate > nearest.slot))) return;
  const double rise = static_cast<double>(q.z) - static_cast<double>(p.z);
  if ((limits_.max_link && !(length <= *limits_.max_link)) || (limits_.max_climb && !(rise <= *limits_.max_climb)) ||
      (limits_.max_fall && !(-rise <= *limits_.max_fall)))
    return;
  nearest = {candidate, length, true};
}

const Mender::Nearest& Mender::NearestOn(int32_t slot, bool out) {
  std::vector<Nearest>& cache = out ? nearest_out_ : nearest_in_;
  Nearest& nearest = cache[At(slot)];
  if (nearest.known) return nearest;
  nearest.known = true;
  (out ? known_out_ : known_in_).push_back(slot);
  for (int32_t other : ends_) {
    if (out && reaches_[At(other)]) Offer(nearest, slot, other, other);
    if (!out && reached_[At(other)]) Offer(nearest, other, slot, other);
  }
  return nearest;
}

void Mender::Refresh(const std::vector<int32_t>& joined, bool out) {
  std::vector<int32_t>& known = out ? known_out_ : known_in_;
  // A node no longer cut off that way needs no nearest any more.
  const std::vector<char>& done = out ? reaches_ : reached_;
  known.erase(std::remove_if(known.begin(), known.end(), [&](int32_t slot) { return done[At(slot)]; }), known.end());
  for (int32_t slot : known) {
    Nearest& nearest = (out ? nearest_out_ : nearest_in_)[At(slot)];
    for (int32_t other : joined) {
      if (out) Offer(nearest, slot, other, other);
      else Offer(nearest, other, slot, other);
    }
  }
}

bool Mender::AddBest() {
  if (!counted_) {
    Recount(false, graph_.Nodes());
    Recount(true, graph_.Nodes());
    counted_ = true;
  }
  const std::vector<int32_t>& out_gain = out_gain_;
  const std::vector<int32_t>& in_gain = in_gain_;
  int32_t best_score = 0;
  SuggestedLink best{};
  // `length`: known for a cached nearest, which is walkable.
  const auto consider = [&](int32_t a, int32_t b, std::optional<double> length) {
    const int32_t score = Score(a, b, out_gain, in_gain);
    if (a == b || score <= 0 || score < best_score) return;
    if (!length) length = Distance(graph_.Position(a), graph_.Position(b));
    if (score == best_score && std::pair(*length, std::pair(a, b)) >= std::pair(best.length, std::pair(best.from, best.to)))
      return;
    if (!Walkable(graph_.Position(a), graph_.Position(b), limits_)) return;
    best_score = score;
    best = Measured(graph_, a, b);
  };
  // The nearest link out of each node that does not reach the main area,
  // the nearest into each that it does not reach, and the links that do
  // both at once (from a trap into a piece that reaches the main area).
  std::vector<int32_t> out_of, into;
  for (int32_t slot : ends_) {
    if (out_gain[At(slot)] > 0) out_of.push_back(slot);
    if (in_gain[At(slot)] > 0) into.push_back(slot);
  }
  for (int32_t a : out_of) {
    if (const Nearest& nearest = NearestOn(a, true); nearest.slot >= 0) consider(a, nearest.slot, nearest.length);
    if (!reached_[At(a)]) continue;
    for (int32_t b : into) {
      if (reaches_[At(b)]) consider(a, b, std::nullopt);
    }
  }
  for (int32_t b : into) {
    if (const Nearest& nearest = NearestOn(b, false); nearest.slot >= 0) consider(nearest.slot, b, nearest.length);
  }
  if (best_score == 0) return false;
  std::vector<int32_t> helped, now_reached, now_reaching;
  for (int32_t end : {best.from, best.to}) {
    if (!Joined(end)) helped.push_back(end);
  }
  added_.push_back(best);
  extra_out_[At(best.from)].push_back(best.to);
  extra_in_[At(best.to)].push_back(best.from);
  if (reached_[At(best.from)] && !reached_[At(best.to)]) Spread(best.to, true, now_reached);
  if (reaches_[At(best.to)] && !reaches_[At(best.from)]) Spread(best.from, false, now_reaching);
  Refresh(now_reaching, true);
  Refresh(now_reached, false);
  RecountAfter(best.from, best.to, now_reaching, false);
  RecountAfter(best.from, best.to, now_reached, true);
  helped.insert(helped.end(), now_reached.begin(), now_reached.end());
  helped.insert(helped.end(), now_reaching.begin(), now_reaching.end());
  helped_.push_back(std::move(helped));
  return true;
}

std::optional<LinkCandidate> Mender::NearestFor(const std::vector<int32_t>& slots) const {
  std::optional<SuggestedLink> best;
  const auto consider = [&](int32_t a, int32_t b) {
    if (a == b) return;
    const SuggestedLink link = Measured(graph_, a, b);
    if (!best || std::pair(link.length, std::pair(a, b)) < std::pair(best->length, std::pair(best->from, best->to)))
      best = link;
  };
  for (int32_t slot : slots) {
    if (Joined(slot) || HasBadPosition(graph_.Position(slot))) continue;
    for (int32_t other : ends_) {
      if (!reaches_[At(slot)] && reaches_[At(other)]) consider(slot, other);
      if (!reached_[At(slot)] && reached_[At(other)]) consider(other, slot);
    }
  }
  if (!best) return std::nullopt;
  return LinkCandidate{*best, BrokenLimits(graph_.Position(best->from), graph_.Position(best->to), limits_)};
}

bool AnyIn(const std::vector<int32_t>& nodes, const std::vector<int32_t>& slots) {
  return std::any_of(nodes.begin(), nodes.end(),
                     [&](int32_t node) { return std::binary_search(slots.begin(), slots.end(), node); });
}

bool ByEnds(const SuggestedLink& x, const SuggestedLink& y) { return std::pair(x.from, x.to) < std::pair(y.from, y.to); }

Piece Describe(const NodeGraph& graph, const MapParts& parts, const Mender& mender, std::vector<int32_t> slots) {
  Piece piece;
  for (int32_t slot : slots) {
    if (parts.reached[At(slot)]) piece.trapped++;
    else if (parts.reaches[At(slot)]) piece.unreached++;
    else piece.detached++;
    for (int32_t target : graph.Out(slot)) piece.exits += parts.in_main[At(target)];
    for (int32_t source : graph.In(slot)) piece.entries += parts.in_main[At(source)];
    if (graph.Out(slot).empty()) piece.dead_ends.push_back(slot);
  }
  // A piece lists the links that brought its nodes nearer the main area.
  for (std::size_t i = 0; i < mender.Added().size(); i++) {
    if (AnyIn(mender.Helped()[i], slots)) piece.mend.links.push_back(mender.Added()[i]);
  }
  std::sort(piece.mend.links.begin(), piece.mend.links.end(), ByEnds);
  piece.mend.joined = std::all_of(slots.begin(), slots.end(), [&](int32_t slot) { return mender.Joined(slot); });
  if (!piece.mend.joined) piece.mend.nearest_candidate = mender.NearestFor(slots);
  piece.slots = std::move(slots);
  return piece;
}

// The nearest node among `targets` that `slot` can be linked to (both ways
// when `both_ways`), or the nearest that breaks a limit.
Mend LinkToNearest(const NodeGraph& graph, const WalkLimits& limits, int32_t slot, const std::vector<int32_t>& targets,
                   bool both_ways) {
  Mend mend;
  mend.joined = false;
  const Vector& at = graph.Position(slot);
  if (HasBadPosition(at)) return mend;
  std::optional<LinkCandidate> nearest, walkable;
  for (int32_t other : targets) {
    if (other == slot) continue;
    LinkCandidate candidate{Measured(graph, slot, other), BrokenLimits(at, graph.Position(other), limits)};
    if (both_ways) {
      // Back, a fall becomes a climb: the limits of either way, in their order.
      const std::vector<std::string> back = BrokenLimits(graph.Position(other), at, limits);
      std::vector<std::string> either;
      for (const char* name : {"max_link", "max_climb", "max_fall"}) {
        const auto has = [&](const std::vector<std::string>& list) {
          return std::find(list.begin(), list.end(), name) != list.end();
        };
        if (has(candidate.breaks) || has(back)) either.emplace_back(name);
      }
      candidate.breaks = std::move(either);
    }
    auto& best = candidate.breaks.empty() ? walkable : nearest;
    if (!best || candidate.link.length < best->link.length) best = std::move(candidate);
  }
  if (walkable) {
    mend.joined = true;
    mend.links.push_back(walkable->link);
    if (both_ways) mend.links.push_back(Measured(graph, walkable->link.to, slot));
  } else {
    mend.nearest_candidate = std::move(nearest);
  }
  return mend;
}

// An isolated node: a link both ways to the nearest node of the main area as
// the pieces' mends leave it; a map whose main area is that node, to any.
Mend IsolatedMend(const NodeGraph& graph, const WalkLimits& limits, const Mender& mender, int32_t slot) {
  std::vector<int32_t> targets;
  for (int32_t other : mender.Ends()) {
    if (other != slot && mender.Joined(other)) targets.push_back(other);
  }
  if (targets.empty()) {
    for (int32_t other : graph.Nodes()) {
      if (other != slot && !HasBadPosition(graph.Position(other))) targets.push_back(other);
    }
  }
  return LinkToNearest(graph, limits, slot, targets, true);
}

// A dead end outside every piece is the whole main area: a link out of it
// that the pieces' mends already add serves; else one to the nearest node
// that leads back to it.
Mend DeadEndMend(const NodeGraph& graph, const WalkLimits& limits, const Mender& mender, int32_t slot) {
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

}  // namespace

bool Walkable(const Vector& from, const Vector& to, const WalkLimits& limits) {
  const double rise = static_cast<double>(to.z) - static_cast<double>(from.z);
  return (!limits.max_link || Distance(from, to) <= *limits.max_link) && (!limits.max_climb || rise <= *limits.max_climb) &&
         (!limits.max_fall || -rise <= *limits.max_fall);
}

std::vector<std::string> BrokenLimits(const Vector& from, const Vector& to, const WalkLimits& limits) {
  const double length = Distance(from, to);
  const double rise = static_cast<double>(to.z) - static_cast<double>(from.z);
  std::vector<std::string> broken;
  if (limits.max_link && !(length <= *limits.max_link)) broken.emplace_back("max_link");
  if (limits.max_climb && !(rise <= *limits.max_climb)) broken.emplace_back("max_climb");
  if (limits.max_fall && !(-rise <= *limits.max_fall)) broken.emplace_back("max_fall");
  return broken;
}

SuggestedLink Measured(const NodeGraph& graph, int32_t from, int32_t to) {
  const Vector& a = graph.Position(from);
  const Vector& b = graph.Position(to);
  if (HasBadPosition(a) || HasBadPosition(b)) {
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    return {from, to, unknown, unknown};
  }
  return {from, to, Distance(a, b), static_cast<double>(b.z) - static_cast<double>(a.z)};
}

AreaMends MendAreas(const NodeGraph& graph, const WalkLimits& limits) {
  MapParts parts;
  parts.components = StrongComponents(graph);
  parts.main = MainComponent(parts.components);
  if (parts.main < 0) return {};
  const std::vector<int32_t>& main = parts.components.members[At(parts.main)];
  parts.in_main.assign(NODE_SLOTS, 0);
  for (int32_t slot : main) parts.in_main[At(slot)] = 1;
  parts.reached = Reachable(graph, main, true);
  parts.reaches = Reachable(graph, main, false);

  Mender mender(graph, limits, parts);
  // Each round brings at least one node nearer: two rounds per node at most.
  for (int32_t round = 0; round < 2 * NODE_SLOTS && mender.AddBest(); round++) {
  }
  AreaMends mends;
  std::vector<char> in_piece(NODE_SLOTS, 0);
  for (std::vector<int32_t>& slots : WeakPieces(graph, parts)) {
    for (int32_t slot : slots) in_piece[At(slot)] = 1;
    mends.pieces.push_back(Describe(graph, parts, mender, std::move(slots)));
  }
  for (int32_t slot : graph.Nodes()) {
    if (!HasEdge(graph, slot)) mends.isolated.emplace_back(slot, IsolatedMend(graph, limits, mender, slot));
    else if (graph.Out(slot).empty() && !in_piece[At(slot)])
      mends.dead_ends.emplace_back(slot, DeadEndMend(graph, limits, mender, slot));
  }
  return mends;
}

std::vector<SuggestedLink> SuggestedLinks(const AreaMends& mends) {
  std::vector<SuggestedLink> links;
  for (const Piece& piece : mends.pieces) links.insert(links.end(), piece.mend.links.begin(), piece.mend.links.end());
  for (const auto& kinds : {mends.isolated, mends.dead_ends}) {
    for (const auto& [slot, mend] : kinds) links.insert(links.end(), mend.links.begin(), mend.links.end());
  }
  std::sort(links.begin(), links.end(), ByEnds);
  links.erase(std::unique(links.begin(), links.end(),
                          [](const SuggestedLink& x, const SuggestedLink& y) { return x.from == y.from && x.to == y.to; }),
              links.end());
  return links;
}

}  // namespace nodetools
