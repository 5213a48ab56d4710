// Drops, merges and swaps of suggested links, tested locally: removing links from
// a to b loses, forward, only nodes b reaches outside the main area, and of
// those only the ones no other way from the main area enters (backward the
// same from a). Replacements are searched in a grid of the possible ends
// within the length of the link they replace.
#include "checks/link_improver.h"

#include "checks/end_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "model/geometry.h"

namespace nodetools {

namespace {

std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }

// Up to this many links, every pair of them is tried for one link instead.
constexpr std::size_t FEW_LINKS = 64;
// The nodes the tries may look at (and the ends they weigh), per node of
// the map: beyond, the links left are kept as they are. It bounds the work
// on maps where many pieces hang together (each try looks at all of them).
constexpr std::size_t VISITS_PER_NODE = 128;

// The map with the links, and which nodes reach the main area or are
// reached from it with them.
class LinkSet {
 public:
  // The `fixed` links come first and stay as they are.
  LinkSet(const NodeGraph& graph, const WalkLimits& limits, const MapParts& parts, const std::vector<int32_t>& ends,
          const std::vector<SuggestedLink>& fixed, const std::vector<SuggestedLink>& links)
      : graph_(graph),
        limits_(limits),
        parts_(parts),
        grid_(graph, ends),
        links_(fixed),
        fixed_(fixed.size()),
        budget_(VISITS_PER_NODE * graph.Nodes().size()) {
    links_.insert(links_.end(), links.begin(), links.end());
    alive_.assign(links_.size(), 1);
    for (int32_t slot : ends) is_end_[At(slot)] = 1;
    for (std::size_t i = 0; i < links_.size(); i++) Attach(i), rank_.push_back(i);
    reached_ = Reach(true);
    reaches_ = Reach(false);
  }

  // Drops `removed` for at most `added` new links (none: a drop; one, of
  // less total length when it replaces one), the shortest that bring back
  // all that they alone brought.
  bool TryReplace(const std::vector<std::size_t>& removed, std::size_t added);
  // Drops `link` when all it brings comes some other way too.
  bool TryDrop(std::size_t link);
  std::size_t Size() const { return links_.size(); }
  std::size_t Fixed() const { return fixed_; }
  const SuggestedLink& Link(std::size_t link) const { return links_[link]; }
  bool Alive(std::size_t link) const { return alive_[link]; }
  std::vector<SuggestedLink> Kept() const {
    std::vector<std::pair<std::size_t, SuggestedLink>> kept;
    for (std::size_t i = fixed_; i < links_.size(); i++) {
      if (alive_[i]) kept.emplace_back(rank_[i], links_[i]);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SuggestedLink> links;
    for (const auto& [rank, link] : kept) links.push_back(link);
    return links;
  }

 private:
  // Threads `link` into the lists of the links out of its `from` and into its `to`.
  void Attach(std::size_t link) {
    const auto index = static_cast<int32_t>(link);
    next_out_.push_back(first_out_[At(links_[link].from)]);
    next_in_.push_back(first_in_[At(links_[link].to)]);
    first_out_[At(links_[link].from)] = first_in_[At(links_[link].to)] = index;
  }
  // The next nodes forward (or back) over the map's links and the kept ones.
  template <typename Visit>
  void ForEachNext(int32_t slot, bool forward, Visit&& visit) const {
    for (int32_t next : forward ? graph_.Out(slot) : graph_.In(slot)) visit(next);
    for (int32_t i = (forward ? first_out_ : first_in_)[At(slot)]; i >= 0;
         i = (forward ? next_out_ : next_in_)[At(i)]) {
      if (alive_[At(i)]) visit(forward ? links_[At(i)].to : links_[At(i)].from);
    }
  }
  // The one node of `lost` from which all of it is reached (forward) or
  // reaches, if any, and then those that reach it (or it reaches) there.
  std::vector<int32_t> Sources(const std::vector<int32_t>& lost, bool forward);
  std::vector<char> Reach(bool forward) const;
  // Whether, without `link` (no longer alive), its far end is still reached
  // (forward) or still reaches the main area: a search back from it that
  // ends at the first node of the main area.
  bool StillJoined(std::size_t link, bool forward);
  // Marks what `from` reaches (forward) or is reached from as done that way.
  void Grow(int32_t from, bool forward);
  // None once the tries have looked at their share of nodes.
  std::optional<std::vector<int32_t>> Lost(const std::vector<std::size_t>& removed, bool forward);
  bool Restores(int32_t start, bool forward, const std::vector<int32_t>& lost);
  std::vector<std::tuple<double, int32_t, int32_t>> Candidates(const std::vector<int32_t>& lost_in,
                                                               const std::vector<int32_t>& lost_out, double limit);

  const NodeGraph& graph_;
  const WalkLimits& limits_;
  const MapParts& parts_;
  EndGrid grid_;
  std::vector<SuggestedLink> links_;
  std::size_t fixed_;
  std::vector<char> alive_;
  std::vector<char> is_end_ = std::vector<char>(NODE_SLOTS, 0);
  std::vector<std::size_t> rank_;  // the place of each link in the kept order
  std::vector<int32_t> first_out_ = std::vector<int32_t>(NODE_SLOTS, -1),
                       first_in_ = std::vector<int32_t>(NODE_SLOTS, -1);
  std::vector<int32_t> next_out_, next_in_;
  std::vector<char> reached_, reaches_;
  std::vector<int32_t> mark_ = std::vector<int32_t>(NODE_SLOTS, 0), kept_ = std::vector<int32_t>(NODE_SLOTS, 0);
  int32_t stamp_ = 0;
  std::size_t visits_ = 0, budget_;
  std::vector<int32_t> lost_in_ = std::vector<int32_t>(NODE_SLOTS, 0), lost_out_ = std::vector<int32_t>(NODE_SLOTS, 0);
  int32_t lost_stamp_ = 0;
};

std::vector<char> LinkSet::Reach(bool forward) const {
  std::vector<char> seen(NODE_SLOTS, 0);
  std::vector<int32_t> todo;
  for (int32_t slot : graph_.Nodes()) {
    if (parts_.in_main[At(slot)]) seen[At(slot)] = 1, todo.push_back(slot);
  }
  while (!todo.empty()) {
    const int32_t slot = todo.back();
    todo.pop_back();
    ForEachNext(slot, forward, [&](int32_t next) {
      if (!seen[At(next)]) seen[At(next)] = 1, todo.push_back(next);
    });
  }
  return seen;
}

void LinkSet::Grow(int32_t from, bool forward) {
  std::vector<char>& done = forward ? reached_ : reaches_;
  if (done[At(from)]) return;
  std::vector<int32_t> todo = {from};
  done[At(from)] = 1;
  while (!todo.empty()) {
    const int32_t slot = todo.back();
    todo.pop_back();
    ForEachNext(slot, forward, [&](int32_t next) {
      if (!done[At(next)]) done[At(next)] = 1, todo.push_back(next);
    });
  }
}

// The nodes that the links `removed` (no longer alive) leave unreached
// (forward) or not reaching the main area: of those their far ends lead
// to outside the main area, the ones no kept way enters.
std::optional<std::vector<int32_t>> LinkSet::Lost(const std::vector<std::size_t>& removed, bool forward) {
  const std::vector<char>& done = forward ? reached_ : reaches_;
  const int32_t inside = ++stamp_;
  std::vector<int32_t> region;
  const auto enter = [&](int32_t slot) {
    if (mark_[At(slot)] == inside || parts_.in_main[At(slot)] || !done[At(slot)]) return;
    mark_[At(slot)] = inside;
    region.push_back(slot);
  };
  for (std::size_t link : removed) {
    const int32_t near = forward ? links_[link].from : links_[link].to;
    if (done[At(near)]) enter(forward ? links_[link].to : links_[link].from);
  }
  for (std::size_t head = 0; head < region.size(); head++) {
    if (++visits_ > budget_) return std::nullopt;
    ForEachNext(region[head], forward, enter);
  }
  std::vector<int32_t> entered;
  for (int32_t slot : region) {
    bool entry = false;
    ForEachNext(slot, !forward, [&](int32_t before) { entry |= mark_[At(before)] != inside && done[At(before)]; });
    if (entry) kept_[At(slot)] = inside, entered.push_back(slot);
  }
  for (std::size_t head = 0; head < entered.size(); head++) {
    ForEachNext(entered[head], forward, [&](int32_t next) {
      if (mark_[At(next)] != inside || kept_[At(next)] == inside) return;
      kept_[At(next)] = inside;
      entered.push_back(next);
    });
  }
  std::vector<int32_t> lost;
  for (int32_t slot : region) {
    if (kept_[At(slot)] != inside) lost.push_back(slot);
  }
  return lost;
}

// Whether a new link ending (forward) or starting at `start` brings back
// every node of `lost`, itself among them.
bool LinkSet::Restores(int32_t start, bool forward, const std::vector<int32_t>& lost) {
  if (lost.empty()) return true;
  const int32_t inside = ++stamp_;
  for (int32_t slot : lost) mark_[At(slot)] = inside;
  if (mark_[At(start)] != inside) return false;
  std::vector<int32_t> back = {start};
  kept_[At(start)] = inside;
  for (std::size_t head = 0; head < back.size(); head++) {
    ForEachNext(back[head], forward, [&](int32_t next) {
      if (mark_[At(next)] != inside || kept_[At(next)] == inside) return;
      kept_[At(next)] = inside;
      back.push_back(next);
    });
  }
  return back.size() == lost.size();
}

// The walkable links shorter than `limit` from c to d, c still reached, d
// still reaching, and each lost side brought back from its end, shortest
// first.
std::vector<std::tuple<double, int32_t, int32_t>> LinkSet::Candidates(const std::vector<int32_t>& lost_in,
                                                                      const std::vector<int32_t>& lost_out,
                                                                      double limit) {
  // The ends that bring back a lost side, and may end a link on the other.
  const int32_t now = ++lost_stamp_;
  for (int32_t slot : lost_in) lost_in_[At(slot)] = now;
  for (int32_t slot : lost_out) lost_out_[At(slot)] = now;
  const auto lost = [&](int32_t slot) { return lost_in_[At(slot)] == now || lost_out_[At(slot)] == now; };
  // Still reached, still reaching: the sets less what is lost.
  const auto reached = [&](int32_t slot) { return reached_[At(slot)] && lost_in_[At(slot)] != now; };
  const auto reaches = [&](int32_t slot) { return reaches_[At(slot)] && lost_out_[At(slot)] != now; };
  // A lost node may end the link on its own side only: c reached, d reaching.
  const auto ends_of = [&](const std::vector<int32_t>& side, bool forward) {
    std::vector<int32_t> found;
    for (int32_t slot : Sources(side, forward)) {
      if ((forward ? reaches(slot) : reached(slot)) && is_end_[At(slot)]) found.push_back(slot);
    }
    return found;
  };
  const std::vector<int32_t> from = ends_of(lost_out, false), to = ends_of(lost_in, true);
  std::vector<std::tuple<double, int32_t, int32_t>> candidates;
  const auto offer = [&](int32_t c, int32_t d) {
    if (c == d) return;
    const Vector& p = graph_.Position(c);
    const Vector& q = graph_.Position(d);
    if (HasBadPosition(p) || HasBadPosition(q)) return;
    const double length = Distance(p, q);
    if (length < limit && Walkable(p, q, limits_)) candidates.emplace_back(length, c, d);
  };
  if (!lost_out.empty() && !lost_in.empty()) {
    for (int32_t c : from) {
      for (int32_t d : to) offer(c, d);
    }
  } else if (!lost_out.empty()) {
    for (int32_t c : from) {
      grid_.Near(graph_.Position(c), limit, [&](int32_t d) {
        ++visits_;
        if (reaches(d) && !lost(d)) offer(c, d);
      });
    }
  } else {
    for (int32_t d : to) {
      grid_.Near(graph_.Position(d), limit, [&](int32_t c) {
        ++visits_;
        if (reached(c) && !lost(c)) offer(c, d);
      });
    }
  }
  std::sort(candidates.begin(), candidates.end());
  return candidates;
}

std::vector<int32_t> LinkSet::Sources(const std::vector<int32_t>& lost, bool forward) {
  if (lost.empty()) return {};
  // The root of the last depth-first tree over `lost` reaches all of it if any node does.
  const int32_t inside = ++stamp_;
  for (int32_t slot : lost) mark_[At(slot)] = inside;
  int32_t last_root = -1;
  std::vector<int32_t> todo;
  for (int32_t root : lost) {
    if (kept_[At(root)] == inside) continue;
    last_root = root;
    kept_[At(root)] = inside;
    todo.push_back(root);
    while (!todo.empty()) {
      const int32_t slot = todo.back();
      todo.pop_back();
      ForEachNext(slot, forward, [&](int32_t next) {
        if (mark_[At(next)] == inside && kept_[At(next)] != inside) kept_[At(next)] = inside, todo.push_back(next);
      });
    }
  }
  if (!Restores(last_root, forward, lost)) return {};
  // Restores marked `lost` anew: the nodes that reach the root there.
  const int32_t again = stamp_;
  const int32_t seen = ++stamp_;
  std::vector<int32_t> sources = {last_root};
  mark_[At(last_root)] = seen;
  for (std::size_t head = 0; head < sources.size(); head++) {
    ForEachNext(sources[head], !forward, [&](int32_t next) {
      if (kept_[At(next)] == again && mark_[At(next)] == again) mark_[At(next)] = seen, sources.push_back(next);
    });
  }
  return sources;
}

bool LinkSet::StillJoined(std::size_t link, bool forward) {
  const int32_t near = forward ? links_[link].from : links_[link].to;
  const int32_t far = forward ? links_[link].to : links_[link].from;
  const std::vector<char>& done = forward ? reached_ : reaches_;
  if (!done[At(near)]) return true;
  const int32_t seen = ++stamp_;
  std::vector<int32_t> todo = {far};
  mark_[At(far)] = seen;
  for (std::size_t head = 0; head < todo.size(); head++) {
    if (parts_.in_main[At(todo[head])]) return true;
    if (++visits_ > budget_) return false;
    ForEachNext(todo[head], !forward, [&](int32_t before) {
      if (mark_[At(before)] != seen && done[At(before)]) mark_[At(before)] = seen, todo.push_back(before);
    });
  }
  return false;
}

bool LinkSet::TryDrop(std::size_t link) {
  alive_[link] = 0;
  if (StillJoined(link, true) && StillJoined(link, false)) return true;
  alive_[link] = 1;
  return false;
}

bool LinkSet::TryReplace(const std::vector<std::size_t>& removed, std::size_t added) {
  for (std::size_t link : removed) alive_[link] = 0;
  const auto keep = [&] {
    for (std::size_t link : removed) alive_[link] = 1;
    return false;
  };
  const std::optional<std::vector<int32_t>> maybe_in = Lost(removed, true);
  const std::optional<std::vector<int32_t>> maybe_out = maybe_in ? Lost(removed, false) : std::nullopt;
  if (!maybe_out) return keep();
  const std::vector<int32_t>& lost_in = *maybe_in;
  const std::vector<int32_t>& lost_out = *maybe_out;
  if (lost_in.empty() && lost_out.empty()) return true;
  if (added == 0) return keep();
  double limit = 0;
  for (std::size_t link : removed) limit += links_[link].length;
  if (removed.size() > 1) limit = limits_.max_link.value_or(std::numeric_limits<double>::infinity());
  for (const auto& [length, c, d] : Candidates(lost_in, lost_out, limit)) {
    // The new link takes the place of the first it replaces.
    links_.push_back(Measured(graph_, c, d));
    alive_.push_back(1);
    rank_.push_back(rank_[removed.front()]);
    Attach(links_.size() - 1);
    // The new link may bring more nodes than the old ones did.
    if (reached_[At(c)]) Grow(d, true);
    if (reaches_[At(d)]) Grow(c, false);
    return true;
  }
  return keep();
}

// The pairs of links one link may serve for, each pair once: all of them
// when they are few, else those with an end in one piece of the map
// (outside the main area).
std::vector<std::pair<std::size_t, std::size_t>> PairsToMerge(const NodeGraph& graph, const MapParts& parts,
                                                              const LinkSet& set) {
  std::set<std::pair<std::size_t, std::size_t>> pairs;
  if (set.Size() - set.Fixed() <= FEW_LINKS) {
    for (std::size_t a = set.Fixed(); a < set.Size(); a++) {
      for (std::size_t b = a + 1; b < set.Size(); b++) pairs.emplace(a, b);
    }
    return {pairs.begin(), pairs.end()};
  }
  std::vector<int32_t> root(NODE_SLOTS);
  for (std::size_t i = 0; i < root.size(); i++) root[i] = static_cast<int32_t>(i);
  const auto find = [&](int32_t slot) {
    while (root[At(slot)] != slot) slot = root[At(slot)] = root[At(root[At(slot)])];
    return slot;
  };
  for (int32_t slot : graph.Nodes()) {
    for (int32_t next : graph.Out(slot)) {
      if (!parts.in_main[At(slot)] && !parts.in_main[At(next)]) root[At(find(slot))] = find(next);
    }
  }
  std::unordered_map<int32_t, std::vector<std::size_t>> by_piece;
  for (std::size_t i = set.Fixed(); i < set.Size(); i++) {
    if (!set.Alive(i)) continue;
    std::set<int32_t> pieces;
    for (int32_t end : {set.Link(i).from, set.Link(i).to}) {
      if (!parts.in_main[At(end)]) pieces.insert(find(end));
    }
    for (int32_t piece : pieces) by_piece[piece].push_back(i);
  }
  for (const auto& [piece, links] : by_piece) {
    for (std::size_t a = 0; a < links.size(); a++) {
      for (std::size_t b = a + 1; b < links.size(); b++) pairs.emplace(links[a], links[b]);
    }
  }
  return {pairs.begin(), pairs.end()};
}

}  // namespace

std::vector<SuggestedLink> ImproveLinks(const NodeGraph& graph, const WalkLimits& limits, const MapParts& parts,
                                        const std::vector<int32_t>& ends, const std::vector<SuggestedLink>& fixed,
                                        std::vector<SuggestedLink> links) {
  if (links.empty()) return links;
  LinkSet set(graph, limits, parts, ends, fixed, links);
  // The latest links are the narrowest: they go first.
  const auto drop_pass = [&] {
    for (std::size_t i = set.Size(); i-- > set.Fixed();) {
      if (set.Alive(i)) set.TryDrop(i);
    }
  };
  drop_pass();
  for (const auto& [a, b] : PairsToMerge(graph, parts, set)) {
    if (set.Alive(a) && set.Alive(b)) set.TryReplace({a, b}, 1);
  }
  std::vector<std::size_t> longest(set.Size() - set.Fixed());
  for (std::size_t i = 0; i < longest.size(); i++) longest[i] = set.Fixed() + i;
  std::stable_sort(longest.begin(), longest.end(),
                   [&](std::size_t a, std::size_t b) { return set.Link(a).length > set.Link(b).length; });
  for (std::size_t i : longest) {
    if (set.Alive(i)) set.TryReplace({i}, 1);
  }
  drop_pass();
  return set.Kept();
}

}  // namespace nodetools
