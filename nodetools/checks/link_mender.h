// The greedy choice of the links that mend a map's pieces: each round adds
// the walkable link that brings the most nodes to reach the main area or to
// be reached from it, until no walkable link helps any more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "checks/end_grid.h"
#include "checks/walk_limits.h"
#include "model/node_graph.h"
#include "model/strong_components.h"

namespace nodetools {

// What the pieces of one map share.
struct MapParts {
  Components components;
  int32_t main = -1;
  std::vector<char> in_main;
  std::vector<char> reached, reaches;  // per slot, from and to the main area
};

inline bool HasEdge(const NodeGraph& graph, int32_t slot) {
  return !graph.Out(slot).empty() || !graph.In(slot).empty();
}

// The map with the links added so far, and which of its nodes reach the
// main area and are reached from it.
class LinkMender {
  static std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }

 public:
  // The map as it is with `merges` made (their merged nodes end no link);
  // `graph`, `limits` and `parts` must outlive it.
  LinkMender(const NodeGraph& graph, const WalkLimits& limits, const MapParts& parts,
             const std::vector<SuggestedMerge>& merges = {});
  // Its choices hold places in its own set: never copied.
  LinkMender(const LinkMender&) = delete;
  LinkMender& operator=(const LinkMender&) = delete;

  // Adds the walkable link that helps most; false when none helps.
  bool AddBest();
  // Adds `link` as chosen elsewhere (a replay of an improved choice).
  void Replay(const SuggestedLink& link) { Add(link, false); }
  // The shortest link that would help the nodes of `slots` that are not yet
  // in the main area, whatever limit it breaks; none without finite positions.
  std::optional<LinkCandidate> NearestFor(const std::vector<int32_t>& slots) const;
  bool Joined(int32_t slot) const { return reached_[At(slot)] && reaches_[At(slot)]; }
  bool Reaches(int32_t slot) const { return reaches_[At(slot)]; }
  bool Reached(int32_t slot) const { return reached_[At(slot)]; }
  const std::vector<SuggestedLink>& Added() const { return added_; }
  const std::vector<SuggestedMerge>& Merges() const { return merges_; }
  // Per merge, the nodes it brought nearer the main area.
  const std::vector<std::vector<int32_t>>& MergeHelped() const { return merge_helped_; }
  // Per link added, the nodes it brought nearer the main area and its ends
  // that were not in it yet.
  const std::vector<std::vector<int32_t>>& Helped() const { return helped_; }
  const std::vector<int32_t>& Ends() const { return ends_; }

 private:
  // Per slot, how many nodes still cut off that way it would bring along
  // (its gain): forward, the nodes the main area does not reach that it
  // reaches; else the nodes that do not reach the main area and reach it.
  bool Inside(int32_t slot, bool forward) const;
  // Adds `link`, spreading what it joins; `choosing` keeps the gains and
  // nearest partners up to date for the next choice.
  void Add(const SuggestedLink& link, bool choosing);
  // Threads `link` into the map and spreads what it joins: the nodes now
  // reached and now reaching the main area.
  void Thread(const SuggestedLink& link, std::vector<int32_t>& now_reached, std::vector<int32_t>& now_reaching);
  void CountGroup(int32_t first, bool forward, std::vector<char>& grouped);
  void Recount(bool forward, const std::vector<int32_t>& seeds);
  void RecountAfter(int32_t from, int32_t to, const std::vector<int32_t>& joined, bool forward);
  // Marks what `from` now reaches (forward) or is reached from, adding the nodes to `helped`.
  void Spread(int32_t from, bool forward, std::vector<int32_t>& helped);
  template <typename Visit>
  void ForEachNext(int32_t slot, bool forward, Visit&& visit) const {
    for (int32_t next : forward ? graph_.Out(slot) : graph_.In(slot)) visit(next);
    if (extra_.empty()) return;
    for (int32_t i = (forward ? first_out_ : first_in_)[At(slot)]; i >= 0;) {
      const Extra& extra = extra_[At(i)];
      visit(forward ? extra.to : extra.from);
      i = forward ? extra.next_out : extra.next_in;
    }
  }

  // The nearest walkable node on the other side of a node cut off one way:
  // one that reaches the main area for a link out of it, one the main area
  // reaches for a link in. Both sides only grow, so a found nearest stays
  // valid and only the nodes that join can beat it.
  struct Nearest {
    int32_t slot = -1;
    bool known = false;  // searched once; kept up to date since
    double length = 0;
  };
  int32_t Score(int32_t from, int32_t to, const std::vector<int32_t>& out_gain,
                const std::vector<int32_t>& in_gain) const;
  void Offer(Nearest& nearest, int32_t from, int32_t to, int32_t candidate) const;
  const Nearest& NearestOn(int32_t slot, bool out);
  void Refresh(const std::vector<int32_t>& joined, bool out);

  // The best link kept up to date across rounds: each end's nearest link
  // out and in as a choice, best first (most gain, then shortest, then by
  // its ends); a round keys again only the ends a link changed and the ends
  // whose choice goes to one of them. Under a length limit a trap end's
  // best link to an end that reaches the main area is a choice too, keyed
  // again where an end within the limit changed.
  // Whose choice: the nearest link out of `from`, into `to`, or the best
  // from the trap end `from` to an end that reaches the main area.
  enum class Way : char { out, in, across };
  struct Choice {
    int32_t score;
    double length;
    int32_t from, to;
    Way way;
    bool operator==(const Choice& other) const = default;
    bool operator<(const Choice& other) const {
      if (score != other.score) return score > other.score;
      return std::tie(length, from, to, way) < std::tie(other.length, other.from, other.to, other.way);
    }
  };
  enum class EndState : char { none, gaining, dropped };  // dropped: no gain left, for good
  // Per slot: its choices in `choices_`, the partners it was last listed
  // under, the first of the ends listed under it (whose choice goes to it),
  // and where it stands.
  struct EndKeys {
    std::set<Choice>::const_iterator out, in, across;  // with `has_out`, `has_in`, `has_across`
    int32_t out_partner = -1, in_partner = -1, first_user = -1;
    EndState state = EndState::none;
    bool has_out = false, has_in = false, has_across = false, touched = false;
    bool trap = false, reaching = false;  // in `trap_sources_`, `reaching_targets_`
  };
  struct User {
    int32_t end, next;
  };
  void StartChoosing();
  void Touch(int32_t slot);
  void KeyTouched();
  void KeyUsersOf(int32_t slot);
  void Rekey(int32_t end);
  void Unkey(int32_t end);
  void Place(bool& has, std::set<Choice>::const_iterator& at, const std::optional<Choice>& choice);
  std::optional<Choice> ChoiceOf(int32_t end, bool out, int32_t from, int32_t to, double length);
  void KeyAcross(int32_t end);
  std::optional<Choice> BestAcross() const;

  const NodeGraph& graph_;
  const WalkLimits& limits_;
  const MapParts& parts_;
  std::vector<char> reached_, reaches_;
  // The links added, each in the list of those out of its `from` and in the
  // list of those into its `to` (the lists' heads made with the first link).
  // The tables per slot below that a mender may never need are made when
  // first needed: a map without pieces needs none.
  struct Extra {
    int32_t to, next_out, from, next_in;
  };
  std::vector<Extra> extra_;
  std::vector<int32_t> first_out_, first_in_;
  std::vector<int32_t> ends_;  // the nodes a link may join: finite, in the main area or with an edge
  // Built on the first search: most maps need none.
  mutable std::optional<EndGrid> grid_;
  const EndGrid& Grid() const {
    if (!grid_) grid_.emplace(graph_, ends_);
    return *grid_;
  }
  std::vector<SuggestedLink> added_;
  std::vector<std::vector<int32_t>> helped_;
  std::vector<SuggestedMerge> merges_;
  std::vector<std::vector<int32_t>> merge_helped_;
  std::vector<Nearest> nearest_out_, nearest_in_;                // made on the first search
  std::vector<int32_t> known_out_, known_in_;                    // the slots searched, still cut off
  std::vector<char> finite_ = std::vector<char>(NODE_SLOTS, 0);  // finite and not merged away
  // Made on the first choice.
  std::vector<int32_t> out_gain_, in_gain_;
  std::vector<int32_t> index_;  // within the group counted
  bool counted_ = false;
  std::set<Choice> choices_;
  std::vector<EndKeys> keys_;     // per slot, from the first choice on
  std::vector<int32_t> touched_;  // the slots changed since the last choice
  std::vector<User> users_;       // lists of the ends whose choice went to a slot (some since moved on)
  // The gaining ends the main area reaches that gain by a link out, and
  // those that reach it that gain by a link in: any link from the one to the
  // other does both.
  std::set<int32_t> trap_sources_, reaching_targets_;
};

}  // namespace nodetools
