// Trials of the merge against its oracle: two random edit lists (link,
// unlink, move, add, delete, merge) on one base, both sides working in one
// neighbourhood, each list applied by `nodetools edit` to make the side's
// file; the oracle applies the lists to the base in both orders, nodes
// named by identity (a base slot, or the k-th node a side added). Shared
// by the model test and the fuzz target; `Picks` gives the random choices.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edit/node_edits.h"
#include "format/text_format.h"
#include "merge/map_merge.h"
#include "merge/slot_merge.h"
#include "node_image.h"

namespace merge_trials {

using nodetools::EditKind;
using Identity = int64_t;  // a base slot, or SIDE * side + k for the side's k-th added node
constexpr Identity SIDE = int64_t{1} << 32;
constexpr Identity DELETED = -1;

struct Op {
  EditKind kind = EditKind::link;
  Identity a = 0, b = 0;
  std::array<uint32_t, 3> position{};
};

struct Side {
  std::vector<Op> ops;
  int added = 0;
};

// Where each identity lies in an image, and what became of the removed ones.
struct Naming {
  std::map<Identity, int32_t> slot;
  std::map<Identity, Identity> gone;  // -> the node it was merged into, or DELETED
};

inline Naming BaseNaming(const NodeImage& base) {
  Naming naming;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (!base.Record(slot).Unused()) naming.slot[slot] = slot;
  }
  return naming;
}

inline bool SameOp(const Op& a, const Op& b) {
  return a.kind == b.kind && a.a == b.a && a.b == b.b && a.position == b.position;
}

// Applies a side's list (`side` 1 or 2) in its order; false when an
// operation names a node that no longer exists or edit refuses it. A
// delete or merge of a node already removed changes nothing, and so does
// an operation that `first` (the list applied before) made too and that
// names a node removed since: the same change made twice.
inline bool ApplySide(NodeImage& image, Naming& naming, const Side& list, int side, const Side* first = nullptr) {
  int added = 0;
  const auto made_first = [&](const Op& op) {
    if (first == nullptr) return false;
    const auto removed = [&](Identity node) { return naming.slot.count(node) == 0 && naming.gone.count(node) != 0; };
    const bool two = op.kind != EditKind::delete_node && op.kind != EditKind::move;
    return (removed(op.a) || (two && removed(op.b))) &&
           std::any_of(first->ops.begin(), first->ops.end(), [&](const Op& other) { return SameOp(op, other); });
  };
  for (const Op& op : list.ops) {
    if (op.kind != EditKind::add && made_first(op)) continue;
    if (op.kind == EditKind::add) {
      const nodetools::EditOutcome outcome = nodetools::ApplyEdit(image, {EditKind::add, {0, 0}, op.position});
      if (outcome.refusal || !outcome.added) return false;
      naming.slot[SIDE * side + added++] = *outcome.added;
      continue;
    }
    const bool two = op.kind != EditKind::delete_node && op.kind != EditKind::move;
    const auto a = naming.slot.find(op.a), b = naming.slot.find(op.b);
    // Removing a node the other side removed (deleted, or merged into
    // any node) changes nothing more: no clash.
    if (op.kind == EditKind::delete_node && a == naming.slot.end() && naming.gone.count(op.a) != 0) continue;
    if (op.kind == EditKind::merge && b == naming.slot.end() && a != naming.slot.end() &&
        naming.gone.count(op.b) != 0) {
      continue;
    }
    if (a == naming.slot.end() || (two && b == naming.slot.end())) return false;
    const nodetools::EditOperation operation{op.kind, {a->second, two ? b->second : 0}, op.position};
    if (nodetools::ApplyEdit(image, operation).refusal) return false;
    if (op.kind == EditKind::delete_node) {
      naming.gone[op.a] = DELETED;
      naming.slot.erase(a);
    } else if (op.kind == EditKind::merge) {
      naming.gone[op.b] = op.a;
      naming.slot.erase(b);
    }
  }
  return true;
}

// The graph with nodes named by position (each trial's positions differ).
using Position = std::array<uint32_t, 3>;
struct PositionGraph {
  std::set<Position> nodes;
  std::set<std::pair<Position, Position>> links;
  bool operator==(const PositionGraph&) const = default;
};

inline PositionGraph GraphByPosition(const NodeImage& image) {
  PositionGraph graph;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord node = image.Record(slot);
    if (node.Unused()) continue;
    graph.nodes.insert(node.origin);
    for (int32_t target : nodetools::LinksOf(node)) {
      if (target >= 0 && target < NODE_SLOTS && !image.Record(target).Unused()) {
        graph.links.insert({node.origin, image.Record(target).origin});
      }
    }
  }
  return graph;
}

// What the rule asks of one trial's merge.
enum class Expected { clean, conflict_needed, conflict_allowed };
// What the merge did: as asked, a conflict where the orders agree
// (spurious), or a clean result no valid order gives (wrong).
enum class Outcome { clean_and_equal, conflict_needed, conflict_allowed, spurious_conflict, wrong };

struct Trial {
  NodeImage base, ours, theirs;
  Side ours_list, theirs_list;
  Expected expected = Expected::clean;
  Outcome outcome = Outcome::clean_and_equal;
  std::string report;  // the merge's conflicts, for a failure's message
};

// The lists in both orders and the merge of the two files, judged.
inline void Judge(Trial& trial) {
  std::optional<PositionGraph> orders[2];
  for (int first = 1; first <= 2; first++) {
    NodeImage image = trial.base;
    Naming naming = BaseNaming(trial.base);
    const Side& a = first == 1 ? trial.ours_list : trial.theirs_list;
    const Side& b = first == 1 ? trial.theirs_list : trial.ours_list;
    if (ApplySide(image, naming, a, first) && ApplySide(image, naming, b, 3 - first, &a)) {
      orders[first - 1] = GraphByPosition(image);
    }
  }
  const nodetools::MapMerge merge = nodetools::MergeMaps(trial.base, trial.ours, trial.theirs);
  for (const nodetools::MergeConflict& conflict : merge.conflicts) {
    trial.report += "slot " + std::to_string(conflict.slot) + ": " + conflict.reason + "; ";
  }
  const bool clean = merge.conflicts.empty();
  const std::optional<PositionGraph> merged = clean ? std::optional(GraphByPosition(merge.merged)) : std::nullopt;
  if (orders[0] && orders[1] && *orders[0] == *orders[1]) {
    trial.expected = Expected::clean;
    trial.outcome = !clean                  ? Outcome::spurious_conflict
                    : *merged == *orders[0] ? Outcome::clean_and_equal
                                            : Outcome::wrong;
  } else if (orders[0] || orders[1]) {
    trial.expected = orders[0] && orders[1] ? Expected::conflict_needed : Expected::conflict_allowed;
    const PositionGraph& valid = orders[0] ? *orders[0] : *orders[1];
    if (trial.expected == Expected::conflict_needed) {
      trial.outcome = clean ? Outcome::wrong : Outcome::conflict_needed;
    } else {
      trial.outcome = !clean ? Outcome::conflict_allowed : *merged == valid ? Outcome::clean_and_equal : Outcome::wrong;
    }
  } else {
    trial.expected = Expected::conflict_needed;
    trial.outcome = clean ? Outcome::wrong : Outcome::conflict_needed;
  }
}

inline std::string Describe(const Side& side) {
  std::string text;
  const auto name = [](Identity id) { return id < SIDE ? std::to_string(id) : "added#" + std::to_string(id % SIDE); };
  for (const Op& op : side.ops) {
    std::string line;
    switch (op.kind) {
      case EditKind::add: line = "add"; break;
      case EditKind::delete_node: line = "delete " + name(op.a); break;
      case EditKind::move: line = "move " + name(op.a); break;
      case EditKind::merge: line = "merge " + name(op.a) + " " + name(op.b); break;
      case EditKind::unlink: line = "unlink " + name(op.a) + " " + name(op.b); break;
      default: line = "link " + name(op.a) + " " + name(op.b); break;
    }
    text += (text.empty() ? "" : ", ") + line;
  }
  return text;
}

// Random choices: Pick(n) in [0, n).
template <typename Picks>
std::array<uint32_t, 3> RandomPosition(Picks& picks) {
  std::array<uint32_t, 3> position{};
  for (uint32_t& coordinate : position) {
    coordinate = *NearestFloatBits(static_cast<double>(picks.Pick(60000)) / 8.0 - 3000.0);
  }
  return position;
}

// A base of `nodes` nodes in the lowest slots, each linked to one to four
// near it in slot order, most links both ways (as on a real map).
template <typename Picks>
NodeImage RandomBase(Picks& picks, int32_t nodes) {
  std::vector<std::vector<int32_t>> lists(static_cast<std::size_t>(nodes));
  const auto link = [&](int32_t from, int32_t to) {
    auto& list = lists[static_cast<std::size_t>(from)];
    if (from != to && list.size() < 8 && std::find(list.begin(), list.end(), to) == list.end()) list.push_back(to);
  };
  for (int32_t slot = 0; slot < nodes; slot++) {
    const int count = 1 + picks.Pick(4);
    for (int n = 0; n < count; n++) {
      const int32_t target = std::clamp(slot + picks.Pick(9) - 4, 0, nodes - 1);
      link(slot, target);
      if (picks.Pick(5) != 0) link(target, slot);
    }
  }
  NodeImage image;
  for (int32_t slot = 0; slot < nodes; slot++) {
    NodeRecord node = UnusedRecord();
    node.origin = RandomPosition(picks);
    nodetools::WriteList(node, lists[static_cast<std::size_t>(slot)]);
    image.SetRecord(slot, node);
  }
  return image;
}

// The nodes near `centre`: it, its targets and the nodes linking to it.
inline std::vector<Identity> Neighbourhood(const NodeImage& base, int32_t centre) {
  std::vector<Identity> near{centre};
  for (int32_t target : nodetools::LinksOf(base.Record(centre))) {
    if (target >= 0 && target < NODE_SLOTS && !base.Record(target).Unused()) near.push_back(target);
  }
  for (int32_t slot = 0; slot < NODE_SLOTS && near.size() < 8; slot++) {
    const auto links = nodetools::LinksOf(base.Record(slot));
    if (std::find(links.begin(), links.end(), centre) != links.end()) near.push_back(slot);
  }
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  return near;
}

// Applies one operation (one that changes the image) for the side; false
// when it does not apply or changes nothing.
inline bool ApplyOne(NodeImage& image, Naming& naming, Side& list, const Op& op, int side) {
  const NodeImage before = image;
  const Naming naming_before = naming;
  Side one{{op}, 0};
  Naming trial = naming;
  // The op's own added index is the list's next one.
  if (op.kind == EditKind::add) {
    const nodetools::EditOutcome outcome = nodetools::ApplyEdit(image, {EditKind::add, {0, 0}, op.position});
    if (outcome.refusal || !outcome.added) return false;
    naming.slot[SIDE * side + list.added++] = *outcome.added;
    list.ops.push_back(op);
    return true;
  }
  if (!ApplySide(image, trial, one, side) || image.Bytes() == before.Bytes()) {
    image = before;
    naming = naming_before;
    return false;
  }
  naming = trial;
  list.ops.push_back(op);
  return true;
}

// One side's list: 1 to 6 operations on the neighbourhood's nodes and its
// own added ones, every kind equally likely, each changing the side's file
// (an unlink removes a link there is); applied to `image` as they are drawn.
template <typename Picks>
Side RandomList(Picks& picks, NodeImage& image, std::vector<Identity> alive, int side) {
  Side list;
  Naming naming = BaseNaming(image);
  const int length = 1 + picks.Pick(6);
  for (int n = 0; n < length; n++) {
    const int kind = picks.Pick(6);
    if (kind == 0) {
      const Identity added = SIDE * side + list.added;
      if (ApplyOne(image, naming, list, {EditKind::add, 0, 0, RandomPosition(picks)}, side)) alive.push_back(added);
      continue;
    }
    if (alive.size() < 2) continue;
    const std::size_t i = static_cast<std::size_t>(picks.Pick(static_cast<int>(alive.size())));
    std::size_t j = static_cast<std::size_t>(picks.Pick(static_cast<int>(alive.size()) - 1));
    if (j >= i) j++;
    const Identity a = alive[i];
    Identity b = alive[j];
    static constexpr EditKind KINDS[] = {EditKind::link, EditKind::unlink, EditKind::move, EditKind::delete_node,
                                         EditKind::merge};
    const EditKind chosen = KINDS[kind - 1];
    if (chosen == EditKind::unlink) {
      // One of a's links to a node of the list's reach.
      std::vector<Identity> linked;
      const auto links = nodetools::LinksOf(image.Record(naming.slot.at(a)));
      for (Identity other : alive) {
        if (std::find(links.begin(), links.end(), naming.slot.at(other)) != links.end()) linked.push_back(other);
      }
      if (linked.empty()) continue;
      b = linked[static_cast<std::size_t>(picks.Pick(static_cast<int>(linked.size())))];
    }
    const Op op{chosen, a, b, chosen == EditKind::move ? RandomPosition(picks) : std::array<uint32_t, 3>{}};
    if (!ApplyOne(image, naming, list, op, side)) continue;
    if (chosen == EditKind::delete_node) alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(i));
    if (chosen == EditKind::merge) alive.erase(std::find(alive.begin(), alive.end(), b));
  }
  return list;
}

// The list without operation `n`; later references to nodes it added
// renumbered.
inline Side Without(const Side& list, std::size_t n, int side) {
  Side shorter = list;
  shorter.ops.erase(shorter.ops.begin() + static_cast<std::ptrdiff_t>(n));
  if (list.ops[n].kind != EditKind::add) return shorter;
  int index = 0;
  for (std::size_t m = 0; m < n; m++) index += list.ops[m].kind == EditKind::add ? 1 : 0;
  const Identity removed = SIDE * side + index;
  // The operations on the node go with it.
  std::erase_if(shorter.ops, [&](const Op& op) {
    return op.kind != EditKind::add &&
           (op.a == removed || (op.b == removed && op.kind != EditKind::move && op.kind != EditKind::delete_node));
  });
  for (Op& op : shorter.ops) {
    for (Identity* node : {&op.a, &op.b}) {
      if (*node > removed && *node < SIDE * (side + 1)) (*node)--;
    }
  }
  shorter.added--;
  return shorter;
}

// The list with merge `n` made a delete of the node merged away.
inline Side AsDelete(const Side& list, std::size_t n) {
  Side changed = list;
  changed.ops[n] = {EditKind::delete_node, list.ops[n].b, 0, {}};
  return changed;
}

inline std::optional<PositionGraph> Result(const NodeImage& base, const Side& list, int side) {
  NodeImage image = base;
  Naming naming = BaseNaming(base);
  if (!ApplySide(image, naming, list, side)) return std::nullopt;
  return GraphByPosition(image);
}

// The list without the operations that a later one undoes or makes moot
// (a link then an unlink, an unlink then a delete, an add and what was
// done to the node added), and with a merge that did no more than delete a
// node written as that delete: the three files show only what a list did
// in the end, so every operation left changes it.
inline Side Minimal(const NodeImage& base, Side list, int side) {
  const std::optional<PositionGraph> full = Result(base, list, side);
  for (std::size_t n = 0; n < list.ops.size();) {
    const Side shorter = Without(list, n, side);
    if (Result(base, shorter, side) == full) {
      list = shorter;
      n = 0;
    } else if (list.ops[n].kind == EditKind::merge && Result(base, AsDelete(list, n), side) == full) {
      list = AsDelete(list, n);  // a merge that did no more than a delete
    } else {
      n++;
    }
  }
  return list;
}

// A trial on `base` around `centre`.
template <typename Picks>
Trial RandomTrial(Picks& picks, const NodeImage& base, int32_t centre) {
  Trial trial;
  trial.base = trial.ours = trial.theirs = base;
  const std::vector<Identity> near = Neighbourhood(base, centre);
  NodeImage drawn = base;
  trial.ours_list = Minimal(base, RandomList(picks, drawn, near, 1), 1);
  drawn = base;
  trial.theirs_list = Minimal(base, RandomList(picks, drawn, near, 2), 2);
  Naming naming = BaseNaming(base);
  ApplySide(trial.ours, naming, trial.ours_list, 1);
  naming = BaseNaming(base);
  ApplySide(trial.theirs, naming, trial.theirs_list, 2);
  Judge(trial);
  return trial;
}

}  // namespace merge_trials
