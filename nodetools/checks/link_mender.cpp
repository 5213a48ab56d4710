// The mends' greedy choice. A node's gain, what a link from or to it would
// bring along, is counted with Tarjan's components and sets of reached nodes
// per group of nodes cut off, and counted again only where a link changed
// it; the nearest walkable partner of each node cut off is kept as nodes join.
#include "checks/link_mender.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <set>
#include <utility>

#include "model/geometry.h"

namespace nodetools {

namespace {

std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }

// `end` in `ends` or not, as `in` says; `was`: whether it is, kept up to date.
void Mark(std::set<int32_t>& ends, int32_t end, bool in, bool& was) {
  if (in == was) return;
  if (in) ends.insert(end);
  else ends.erase(end);
  was = in;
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

}  // namespace

LinkMender::LinkMender(const NodeGraph& graph, const WalkLimits& limits, const MapParts& parts,
                       const std::vector<SuggestedMerge>& merges)
    : graph_(graph), limits_(limits), parts_(parts), reached_(parts.reached), reaches_(parts.reaches) {
  // A link may end only where a node stays: finite, and not merged away.
  for (int32_t slot : graph.Nodes()) finite_[At(slot)] = !HasBadPosition(graph.Position(slot));
  for (const SuggestedMerge& merge : merges) finite_[At(merge.merged)] = 0;
  ends_.reserve(graph.Nodes().size());
  for (int32_t slot : graph.Nodes()) {
    if (finite_[At(slot)] && (parts.in_main[At(slot)] || HasEdge(graph, slot))) ends_.push_back(slot);
  }
  // A merged node joins the kept one as a link each way would.
  for (const SuggestedMerge& merge : merges) {
    std::vector<int32_t> helped;
    for (int32_t end : {merge.kept, merge.merged}) {
      if (!Joined(end)) helped.push_back(end);
    }
    for (const SuggestedLink& link :
         {Measured(graph, merge.kept, merge.merged), Measured(graph, merge.merged, merge.kept)}) {
      std::vector<int32_t> now_reached, now_reaching;
      Thread(link, now_reached, now_reaching);
      helped.insert(helped.end(), now_reached.begin(), now_reached.end());
      helped.insert(helped.end(), now_reaching.begin(), now_reaching.end());
    }
    merges_.push_back(merge);
    merge_helped_.push_back(std::move(helped));
  }
}

bool LinkMender::Inside(int32_t slot, bool forward) const {
  return !(forward ? reached_ : reaches_)[At(slot)] && !parts_.in_main[At(slot)] && HasEdge(graph_, slot);
}

// Counts the group of `first` (nodes cut off that way, joined to it either
// way), with sets of the group's own size: most groups are small pieces.
void LinkMender::CountGroup(int32_t first, bool forward, std::vector<char>& grouped) {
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
  for (std::size_t i = 0; i < group.size(); i++) {
    gains[At(group[i])] = counts[i];
    Touch(group[i]);
  }
}

void LinkMender::Recount(bool forward, const std::vector<int32_t>& seeds) {
  std::vector<char> grouped(NODE_SLOTS, 0);
  std::vector<int32_t>& gains = forward ? in_gain_ : out_gain_;
  for (int32_t seed : seeds) {
    if (!Inside(seed, forward)) {
      gains[At(seed)] = 0;
      Touch(seed);
    } else if (!grouped[At(seed)]) CountGroup(seed, forward, grouped);
  }
}

// After a link from `from` to `to`: the groups it may have changed are those
// of its ends and of the neighbours of the nodes it brought nearer.
void LinkMender::RecountAfter(int32_t from, int32_t to, const std::vector<int32_t>& joined, bool forward) {
  std::vector<int32_t> seeds = {from, to};
  for (int32_t slot : joined) {
    seeds.push_back(slot);
    const auto add = [&](int32_t next) { seeds.push_back(next); };
    ForEachNext(slot, true, add);
    ForEachNext(slot, false, add);
  }
  Recount(forward, seeds);
}

void LinkMender::Spread(int32_t from, bool forward, std::vector<int32_t>& helped) {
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

int32_t LinkMender::Score(int32_t from, int32_t to, const std::vector<int32_t>& out_gain,
                          const std::vector<int32_t>& in_gain) const {
  return (reaches_[At(to)] ? out_gain[At(from)] : 0) + (reached_[At(from)] ? in_gain[At(to)] : 0);
}

void LinkMender::Offer(Nearest& nearest, int32_t from, int32_t to, int32_t candidate) const {
  if (from == to || !finite_[At(from)] || !finite_[At(to)]) return;
  const Vector& p = graph_.Position(from);
  const Vector& q = graph_.Position(to);
  const double length = Distance(p, q);
  if (nearest.slot >= 0 && (length > nearest.length || (length == nearest.length && candidate > nearest.slot))) return;
  const double rise = static_cast<double>(q.z) - static_cast<double>(p.z);
  if ((limits_.max_link && !(length <= *limits_.max_link)) || (limits_.max_climb && !(rise <= *limits_.max_climb)) ||
      (limits_.max_fall && !(-rise <= *limits_.max_fall)))
    return;
  nearest = {candidate, true, length};
}

const LinkMender::Nearest& LinkMender::NearestOn(int32_t slot, bool out) {
  std::vector<Nearest>& cache = out ? nearest_out_ : nearest_in_;
  if (cache.empty()) cache.resize(NODE_SLOTS);
  Nearest& nearest = cache[At(slot)];
  if (nearest.known) return nearest;
  nearest.known = true;
  (out ? known_out_ : known_in_).push_back(slot);
  // Outward from the node: once a walkable partner is nearer than the ring
  // searched, or the ring is beyond the length limit, none beyond can beat it.
  Grid().Outward(
      graph_.Position(slot),
      [&](int32_t other) {
        if (out && reaches_[At(other)]) Offer(nearest, slot, other, other);
        if (!out && reached_[At(other)]) Offer(nearest, other, slot, other);
      },
      [&](double distance) {
        return (nearest.slot >= 0 && nearest.length < distance) || (limits_.max_link && *limits_.max_link < distance);
      });
  return nearest;
}

void LinkMender::Refresh(const std::vector<int32_t>& joined, bool out) {
  std::vector<Nearest>& cache = out ? nearest_out_ : nearest_in_;
  if (cache.empty()) return;  // nothing searched that way yet
  // A node no longer cut off that way needs no nearest any more.
  const std::vector<char>& done = out ? reaches_ : reached_;
  const auto offer = [&](int32_t slot, int32_t other) {
    Nearest& nearest = cache[At(slot)];
    const Nearest was = nearest;
    if (out) Offer(nearest, slot, other, other);
    else Offer(nearest, other, slot, other);
    if (nearest.slot != was.slot || nearest.length != was.length) Touch(slot);
  };
  if (limits_.max_link) {
    // Only the nodes searched within the length limit of a joined node can
    // take it as their nearest: outward from it until the rest lie beyond.
    const double limit = *limits_.max_link;
    for (int32_t other : joined) {
      if (!finite_[At(other)]) continue;
      Grid().Outward(
          graph_.Position(other),
          [&](int32_t slot) {
            if (cache[At(slot)].known && !done[At(slot)]) offer(slot, other);
          },
          [&](double distance) { return limit < distance; });
    }
    return;
  }
  std::vector<int32_t>& known = out ? known_out_ : known_in_;
  known.erase(std::remove_if(known.begin(), known.end(), [&](int32_t slot) { return done[At(slot)]; }), known.end());
  for (int32_t slot : known) {
    for (int32_t other : joined) offer(slot, other);
  }
}

void LinkMender::StartChoosing() {
  out_gain_.assign(NODE_SLOTS, 0);
  in_gain_.assign(NODE_SLOTS, 0);
  index_.assign(NODE_SLOTS, -1);
  Recount(false, graph_.Nodes());
  Recount(true, graph_.Nodes());
  counted_ = true;
  keys_.resize(NODE_SLOTS);
  // The ends without any gain drop out at once.
  for (int32_t end : ends_) {
    const bool gains = out_gain_[At(end)] > 0 || in_gain_[At(end)] > 0;
    keys_[At(end)].state = gains ? EndState::gaining : EndState::dropped;
    if (gains) Touch(end);
  }
}

void LinkMender::Touch(int32_t slot) {
  if (keys_.empty() || keys_[At(slot)].touched) return;
  keys_[At(slot)].touched = true;
  touched_.push_back(slot);
}

// The touched ends keyed again, then the ends whose choice goes to a
// touched slot (its gain counts in their score).
void LinkMender::KeyTouched() {
  const std::vector<int32_t> touched = std::move(touched_);
  touched_.clear();
  for (int32_t slot : touched) keys_[At(slot)].touched = false;
  std::vector<int32_t> targets;  // ends that are or were targets of a trap end
  for (int32_t slot : touched) {
    const bool was = keys_[At(slot)].reaching;
    Rekey(slot);
    if (was || keys_[At(slot)].reaching) targets.push_back(slot);
  }
  for (int32_t slot : touched) KeyUsersOf(slot);
  if (!limits_.max_link) return;
  // The trap ends whose best link across may have changed: those touched,
  // and those within the length limit of a target that changed.
  std::vector<int32_t> sources;
  const auto add = [&](int32_t slot) {
    if (keys_[At(slot)].touched) return;  // marks the sources listed, cleared below
    keys_[At(slot)].touched = true;
    sources.push_back(slot);
  };
  for (int32_t slot : touched) add(slot);
  if (!trap_sources_.empty()) {
    for (int32_t target : targets) {
      Grid().Near(graph_.Position(target), *limits_.max_link, [&](int32_t slot) {
        if (keys_[At(slot)].trap) add(slot);
      });
    }
  }
  for (int32_t slot : sources) keys_[At(slot)].touched = false;
  for (int32_t slot : sources) KeyAcross(slot);
}

void LinkMender::KeyAcross(int32_t end) {
  EndKeys& keys = keys_[At(end)];
  std::optional<Choice> best;
  if (keys.trap) {
    Grid().Near(graph_.Position(end), *limits_.max_link, [&](int32_t target) {
      if (!keys_[At(target)].reaching) return;
      const int32_t score = Score(end, target, out_gain_, in_gain_);
      if (end == target || score <= 0 || (best && score < best->score)) return;
      const Choice choice{score, Distance(graph_.Position(end), graph_.Position(target)), end, target, Way::across};
      if (best && !(choice < *best)) return;
      if (Walkable(graph_.Position(end), graph_.Position(target), limits_)) best = choice;
    });
  }
  Place(keys.has_across, keys.across, best);
}

// The ends listed under `slot` keyed again; those whose choice moved on
// leave the list first (keying may list an end anew).
void LinkMender::KeyUsersOf(int32_t slot) {
  if (keys_[At(slot)].first_user < 0) return;
  std::vector<int32_t> listed;
  for (int32_t* link = &keys_[At(slot)].first_user; *link >= 0;) {
    const User user = users_[At(*link)];
    const EndKeys& keys = keys_[At(user.end)];
    if (keys.out_partner != slot && keys.in_partner != slot) {
      *link = user.next;
      continue;
    }
    listed.push_back(user.end);
    link = &users_[At(*link)].next;
  }
  for (int32_t end : listed) Rekey(end);
}

void LinkMender::Unkey(int32_t end) {
  EndKeys& keys = keys_[At(end)];
  if (keys.has_out) choices_.erase(keys.out);
  if (keys.has_in) choices_.erase(keys.in);
  if (keys.has_across) choices_.erase(keys.across);
  if (keys.trap) trap_sources_.erase(end);
  if (keys.reaching) reaching_targets_.erase(end);
  keys.has_out = keys.has_in = keys.has_across = keys.trap = keys.reaching = false;
}

// A gain never grows back from none: an end without any drops out for good.
// The set changes only where a choice did.
void LinkMender::Rekey(int32_t end) {
  EndKeys& keys = keys_[At(end)];
  if (keys.state != EndState::gaining) return;
  if (out_gain_[At(end)] <= 0 && in_gain_[At(end)] <= 0) {
    Unkey(end);
    keys.state = EndState::dropped;
    return;
  }
  std::optional<Choice> out, in;
  bool trap = false, reaching = false;
  if (out_gain_[At(end)] > 0) {
    if (const Nearest& nearest = NearestOn(end, true); nearest.slot >= 0)
      out = ChoiceOf(end, true, end, nearest.slot, nearest.length);
    trap = reached_[At(end)];
  }
  if (in_gain_[At(end)] > 0) {
    if (const Nearest& nearest = NearestOn(end, false); nearest.slot >= 0)
      in = ChoiceOf(end, false, nearest.slot, end, nearest.length);
    reaching = reaches_[At(end)];
  }
  Place(keys.has_out, keys.out, out);
  Place(keys.has_in, keys.in, in);
  Mark(trap_sources_, end, trap, keys.trap);
  Mark(reaching_targets_, end, reaching, keys.reaching);
}

void LinkMender::Place(bool& has, std::set<Choice>::const_iterator& at, const std::optional<Choice>& choice) {
  if (has && choice && *at == *choice) return;
  if (has) choices_.erase(at);
  has = choice.has_value();
  if (choice) at = choices_.insert(*choice).first;
}

// The choice of `end`'s nearest link out or in, listing `end` under its
// partner; none when it brings no gain or cannot be walked. `length`: that
// of the cached nearest.
std::optional<LinkMender::Choice> LinkMender::ChoiceOf(int32_t end, bool out, int32_t from, int32_t to, double length) {
  const int32_t partner = out ? to : from;
  EndKeys& keys = keys_[At(end)];
  if (int32_t& listed = out ? keys.out_partner : keys.in_partner; listed != partner) {
    users_.push_back({end, keys_[At(partner)].first_user});
    keys_[At(partner)].first_user = static_cast<int32_t>(users_.size() - 1);
    listed = partner;
  }
  const int32_t score = Score(from, to, out_gain_, in_gain_);
  if (from == to || score <= 0 || !Walkable(graph_.Position(from), graph_.Position(to), limits_)) return std::nullopt;
  return Choice{score, length, from, to, out ? Way::out : Way::in};
}

// Without a length limit, the best of the links from a trap end to an end
// that reaches the main area: measured each round over every pair, as the
// gains of both ends count.
std::optional<LinkMender::Choice> LinkMender::BestAcross() const {
  std::optional<Choice> best;
  for (int32_t a : trap_sources_) {
    for (int32_t b : reaching_targets_) {
      const int32_t score = Score(a, b, out_gain_, in_gain_);
      if (a == b || score <= 0 || (best && score < best->score)) continue;
      const Choice choice{score, Distance(graph_.Position(a), graph_.Position(b)), a, b, Way::across};
      if (best && !(choice < *best)) continue;
      if (Walkable(graph_.Position(a), graph_.Position(b), limits_)) best = choice;
    }
  }
  return best;
}

bool LinkMender::AddBest() {
  if (!counted_) StartChoosing();
  KeyTouched();
  std::optional<Choice> best;
  if (!choices_.empty()) best = *choices_.begin();
  if (!limits_.max_link) {
    if (std::optional<Choice> across = BestAcross(); across && (!best || *across < *best)) best = across;
  }
  if (!best) return false;
  Add(Measured(graph_, best->from, best->to), true);
  return true;
}

void LinkMender::Add(const SuggestedLink& link, bool choosing) {
  std::vector<int32_t> helped, now_reached, now_reaching;
  for (int32_t end : {link.from, link.to}) {
    if (!Joined(end)) helped.push_back(end);
  }
  added_.push_back(link);
  Thread(link, now_reached, now_reaching);
  if (choosing) {
    for (const std::vector<int32_t>* joined : {&now_reached, &now_reaching}) {
      for (int32_t slot : *joined) Touch(slot);
    }
    Refresh(now_reaching, true);
    Refresh(now_reached, false);
    RecountAfter(link.from, link.to, now_reaching, false);
    RecountAfter(link.from, link.to, now_reached, true);
  }
  helped.insert(helped.end(), now_reached.begin(), now_reached.end());
  helped.insert(helped.end(), now_reaching.begin(), now_reaching.end());
  helped_.push_back(std::move(helped));
}

void LinkMender::Thread(const SuggestedLink& link, std::vector<int32_t>& now_reached,
                        std::vector<int32_t>& now_reaching) {
  if (extra_.empty()) {
    first_out_.assign(NODE_SLOTS, -1);
    first_in_.assign(NODE_SLOTS, -1);
  }
  extra_.push_back({link.to, first_out_[At(link.from)], link.from, first_in_[At(link.to)]});
  first_out_[At(link.from)] = first_in_[At(link.to)] = static_cast<int32_t>(extra_.size() - 1);
  if (reached_[At(link.from)] && !reached_[At(link.to)]) Spread(link.to, true, now_reached);
  if (reaches_[At(link.to)] && !reaches_[At(link.from)]) Spread(link.from, false, now_reaching);
}

std::optional<LinkCandidate> LinkMender::NearestFor(const std::vector<int32_t>& slots) const {
  std::optional<SuggestedLink> best;
  const auto consider = [&](int32_t a, int32_t b, double length) {
    if (!best || std::pair(length, std::pair(a, b)) < std::pair(best->length, std::pair(best->from, best->to)))
      best = Measured(graph_, a, b);
  };
  // Outward from each node, ring by ring, until the nearest found is
  // nearer than every end not visited yet.
  for (int32_t slot : slots) {
    const Vector& at = graph_.Position(slot);
    if (Joined(slot) || !finite_[At(slot)]) continue;  // finite, and not merged away
    const bool out = !reaches_[At(slot)], in = !reached_[At(slot)];
    Grid().Outward(
        at,
        [&](int32_t other) {
          const bool to = out && reaches_[At(other)], from = in && reached_[At(other)];
          if (other == slot || !(to || from)) return;
          const double length = Distance(at, graph_.Position(other));  // the same either way
          if (to) consider(slot, other, length);
          if (from) consider(other, slot, length);
        },
        [&](double distance) { return best && best->length < distance; });
  }
  if (!best) return std::nullopt;
  return LinkCandidate{*best, BrokenLimits(graph_.Position(best->from), graph_.Position(best->to), limits_)};
}

}  // namespace nodetools
