// Theirs' colliding additions are moved first, then every slot is merged
// on its own, then links that would lead to a node the merge left out are
// turned into conflicts.
#include "merge/map_merge.h"

#include <algorithm>
#include <bitset>
#include <map>

#include "edit/node_edits.h"
#include "format/text_format.h"
#include "merge/merge_model.h"
#include "merge/merge_region.h"
#include "merge/slot_merge.h"

namespace nodetools {

namespace {

using Moves = std::map<int32_t, int32_t>;  // theirs' slot -> the slot it gets

bool Holds(const std::vector<int32_t>& list, int32_t target) {
  return std::find(list.begin(), list.end(), target) != list.end();
}

bool InTable(int32_t slot) { return slot >= 0 && slot < NODE_SLOTS; }

// Slots into which both sides added a node, each its own.
std::vector<int32_t> BothAdded(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs) {
  std::vector<int32_t> slots;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord o = ours.Record(slot), t = theirs.Record(slot);
    if (base.Record(slot).Unused() && !o.Unused() && !t.Unused() && o != t) slots.push_back(slot);
  }
  return slots;
}

// Every entry of theirs' lists for a moved node, except those the base
// already held (a stale link into the slot before either side added there).
void RenumberLinks(NodeImage& theirs, const NodeImage& base, const Moves& moves) {
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    NodeRecord node = theirs.Record(slot);
    if (node.Unused()) continue;
    const std::vector<int32_t> base_links = LinksOf(base.Record(slot));
    bool changed = false;
    for (int32_t n = 0; n < node.ListLength(); n++) {
      int32_t& entry = node.entries[static_cast<std::size_t>(n)];
      const auto move = moves.find(entry);
      if (move == moves.end() || Holds(base_links, entry)) continue;
      entry = move->second;
      changed = true;
    }
    if (changed) theirs.SetRecord(slot, node);
  }
}

// Theirs as it would be had each of its colliding nodes gone to the lowest
// slot that is free in all three files; a node with no such slot stays.
NodeImage MoveTheirsAside(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs,
                          std::vector<Renumbering>& renumbered, std::vector<int32_t>& unplaced) {
  NodeImage moved = theirs;
  Moves moves;
  int32_t next_free = 0;
  for (int32_t slot : BothAdded(base, ours, theirs)) {
    while (next_free < NODE_SLOTS &&
           !(base.Record(next_free).Unused() && ours.Record(next_free).Unused() && theirs.Record(next_free).Unused())) {
      next_free++;
    }
    if (next_free == NODE_SLOTS) {
      unplaced.push_back(slot);
      continue;
    }
    moved.SetRecord(next_free, theirs.Record(slot));
    moved.SetRecord(slot, base.Record(slot));  // theirs no longer touches the slot
    moves[slot] = next_free;
    renumbered.push_back({slot, next_free});
    next_free++;
  }
  RenumberLinks(moved, base, moves);
  return moved;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

void Count(MapMerge& merge, bool by_ours, bool by_theirs) {
  if (by_ours && by_theirs) {
    merge.changed_by_both++;
  } else if (by_ours) {
    merge.changed_by_ours++;
  } else if (by_theirs) {
    merge.changed_by_theirs++;
  }
}

// Whether the base's node in `slot` is gone from ours' file (else from theirs').
bool GoneFrom(const GoneSlots& gone, bool from_ours, int32_t slot) {
  return (from_ours ? gone.ours : gone.theirs)[static_cast<std::size_t>(slot)];
}

// Why a link that one side added to `target` cannot stay: the node is not
// in the merged file, as the other side (else the adding side) deleted it.
std::string MissingTarget(int32_t target, const NodeImage& base, const GoneSlots& gone, bool added_by_ours) {
  const bool other_deleted = GoneFrom(gone, !added_by_ours, target);
  const bool ours_deleted = added_by_ours != other_deleted;
  const std::string who = base.Record(target).Unused() ? "is not in the merged file"
                          : ours_deleted               ? "ours deleted"
                                                       : "theirs deleted";
  return "links to slot " + std::to_string(target) + ", which " + who;
}

// Whether the side deleted the base's node in `slot` and added another
// there (an `add` takes the lowest free slot): the node moved, and every
// node of the base that linked to it and that the side kept lost the link.
// `base_holders`: the nodes of the base linking to each slot.
bool Replaced(const std::vector<std::vector<int32_t>>& base_holders, const NodeImage& base, const NodeImage& side,
              int32_t slot) {
  const NodeRecord b = base.Record(slot), s = side.Record(slot);
  if (b.Unused() || s.Unused() || b.origin == s.origin) return false;
  bool linked = false;
  for (int32_t from : base_holders[static_cast<std::size_t>(slot)]) {
    if (from == slot) continue;
    if (Holds(LinksOf(side.Record(from)), slot)) return false;
    linked = linked || !side.Record(from).Unused();
  }
  return linked;
}

// Whether the base's node in `slot` is gone from the side's file, for each slot.
std::bitset<NODE_SLOTS> GoneFromSide(const std::vector<std::vector<int32_t>>& base_holders, const NodeImage& base,
                                     const NodeImage& side) {
  std::bitset<NODE_SLOTS> gone;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const bool replaced = Replaced(base_holders, base, side, slot);
    gone[static_cast<std::size_t>(slot)] = !base.Record(slot).Unused() && (side.Record(slot).Unused() || replaced);
  }
  return gone;
}

GoneSlots GoneSlotsOf(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs) {
  std::vector<std::vector<int32_t>> base_holders(NODE_SLOTS);
  for (int32_t from = 0; from < NODE_SLOTS; from++) {
    const NodeRecord b = base.Record(from);
    if (b.Unused()) continue;
    for (int32_t target : LinksOf(b)) {
      if (!InTable(target)) continue;
      auto& holders = base_holders[static_cast<std::size_t>(target)];
      if (holders.empty() || holders.back() != from) holders.push_back(from);
    }
  }
  return {GoneFromSide(base_holders, base, ours), GoneFromSide(base_holders, base, theirs)};
}

// The first entry of the node's list that one side added and that leads
// to an unused slot of the merged file which some file had used, or to a
// node that the other side put in place of the base's.
std::optional<int32_t> AddedLinkToMissingNode(const MapMerge& merge, const NodeImage& base, const NodeImage& ours,
                                              const NodeImage& theirs, const GoneSlots& gone, int32_t slot) {
  const NodeRecord node = merge.merged.Record(slot);
  if (node.Unused()) return std::nullopt;
  const std::vector<int32_t> base_links = LinksOf(base.Record(slot));
  for (int32_t target : LinksOf(node)) {
    if (!InTable(target) || Holds(base_links, target)) continue;
    if (!merge.merged.Record(target).Unused()) {
      const bool by_ours = Holds(LinksOf(ours.Record(slot)), target);
      // The other side put another node in place of the base's.
      if (GoneFrom(gone, !by_ours, target) && !(by_ours ? theirs : ours).Record(target).Unused()) return target;
      continue;
    }
    if (!base.Record(target).Unused() || !ours.Record(target).Unused() || !theirs.Record(target).Unused()) {
      return target;
    }
  }
  return std::nullopt;
}

// Whether the side's link to `target` only carries over one of the base
// (as `merge A B` gives A the links of B): the side deleted a node that
// linked to `target` in the base. Such a link yields to the other side's
// deletion of `target`.
bool CarriedOver(const NodeImage& base, const NodeImage& side, int32_t target) {
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord b = base.Record(slot);
    if (!b.Unused() && side.Record(slot).Unused() && Holds(LinksOf(b), target)) return true;
  }
  return false;
}

// The side that added the link of merged slot `slot` to `target`.
const NodeImage& AddedBy(const NodeImage& ours, const NodeImage& theirs, int32_t slot, int32_t target) {
  return Holds(LinksOf(ours.Record(slot)), target) ? ours : theirs;
}

// The node that took `gone` over on a side that deleted it by `merge A
// gone`: a node of the base that linked to `gone` and not to A links to A
// instead on that side (a plain deletion only removes such links).
std::optional<int32_t> HeirOf(const NodeImage& base, const NodeImage& side, int32_t gone) {
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord b = base.Record(slot), s = side.Record(slot);
    if (b.Unused() || s.Unused() || !Holds(LinksOf(b), gone) || Holds(LinksOf(s), gone)) continue;
    for (int32_t target : LinksOf(s)) {
      if (InTable(target) && target != slot && !Holds(LinksOf(b), target) && !side.Record(target).Unused()) {
        return target;
      }
    }
  }
  return std::nullopt;
}

// As `merge heir gone` treats a list: its first entry for `gone` becomes
// `heir` unless it holds `heir` already, its other entries for `gone` go.
void RedirectLink(NodeImage& image, int32_t slot, int32_t gone, int32_t heir) {
  NodeRecord node = image.Record(slot);
  std::vector<int32_t> list;
  bool has_heir = Holds(ListOf(node), heir);
  for (int32_t entry : ListOf(node)) {
    if (entry != gone) {
      list.push_back(entry);
    } else if (!has_heir && slot != heir) {
      list.push_back(heir);
      has_heir = true;
    }
  }
  WriteList(node, list);
  image.SetRecord(slot, node);
}

void DropLink(NodeImage& image, int32_t slot, int32_t target) {
  NodeRecord node = image.Record(slot);
  std::vector<int32_t> list = ListOf(node);
  list.erase(std::remove(list.begin(), list.end(), target), list.end());
  WriteList(node, list);
  image.SetRecord(slot, node);
}

// Ours' record given back to a slot may link to nodes that theirs deleted:
// ours' version of each such node is kept too (a conflict of its own), and
// of the nodes its links lead to, so that no link ours kept dangles.
void KeepOursTargets(MapMerge& merge, std::map<int32_t, MergeConflict>& conflicts, const NodeImage& base,
                     const NodeImage& ours, const NodeImage& theirs, int32_t slot) {
  std::vector<int32_t> kept{slot};
  while (!kept.empty()) {
    const int32_t from = kept.back();
    kept.pop_back();
    for (int32_t target : LinksOf(ours.Record(from))) {
      if (!InTable(target) || !merge.merged.Record(target).Unused() || ours.Record(target).Unused()) continue;
      merge.merged.SetRecord(target, ours.Record(target));
      const NodeRecord b = base.Record(target);
      conflicts[target] = {target, "deleted by theirs, linked to by ours' version of slot " + std::to_string(from),
                           DescribeChange(b, ours.Record(target)), DescribeChange(b, theirs.Record(target))};
      kept.push_back(target);
    }
  }
}

// Gives ours' record back to each slot that links to a node the merge left
// out. A slot given back may leave its own node out (theirs had added it):
// the slots linking to it are looked at again.
void RefuseLinksToMissingNodes(MapMerge& merge, std::map<int32_t, MergeConflict>& conflicts, const NodeImage& base,
                               const NodeImage& ours, const NodeImage& theirs, const GoneSlots& gone) {
  std::vector<int32_t> given_back;
  for (const auto& [slot, conflict] : conflicts) given_back.push_back(slot);
  for (int32_t slot : given_back) KeepOursTargets(merge, conflicts, base, ours, theirs, slot);
  std::vector<std::vector<int32_t>> linked_from(NODE_SLOTS);
  std::vector<int32_t> pending;
  for (int32_t slot = NODE_SLOTS - 1; slot >= 0; slot--) {
    pending.push_back(slot);
    for (int32_t target : LinksOf(merge.merged.Record(slot))) {
      if (InTable(target)) linked_from[static_cast<std::size_t>(target)].push_back(slot);
    }
  }
  // A link follows heirs at most this often: heirs that lead round in a
  // circle end in a conflict.
  std::vector<int32_t> redirected(NODE_SLOTS, 0);
  while (!pending.empty()) {
    const int32_t slot = pending.back();
    pending.pop_back();
    if (conflicts.count(slot) != 0) continue;
    const auto target = AddedLinkToMissingNode(merge, base, ours, theirs, gone, slot);
    if (!target) continue;
    const NodeImage& other = &AddedBy(ours, theirs, slot, *target) == &ours ? theirs : ours;
    if (GoneFrom(gone, &other == &ours, *target) && redirected[static_cast<std::size_t>(slot)]++ < NEIGHBOUR_SLOTS) {
      if (const auto heir = HeirOf(base, other, *target)) {
        RedirectLink(merge.merged, slot, *target, *heir);
        pending.push_back(slot);  // the link to the heir, and its other links, looked at again
        continue;
      }
    }
    if (GoneFrom(gone, &other == &ours, *target) && CarriedOver(base, AddedBy(ours, theirs, slot, *target), *target)) {
      DropLink(merge.merged, slot, *target);
      pending.push_back(slot);  // its other links, looked at again
      continue;
    }
    const NodeRecord b = base.Record(slot);
    const bool added_by_ours = &AddedBy(ours, theirs, slot, *target) == &ours;
    conflicts[slot] = {slot, MissingTarget(*target, base, gone, added_by_ours), DescribeChange(b, ours.Record(slot)),
                       DescribeChange(b, theirs.Record(slot))};
    merge.merged.SetRecord(slot, ours.Record(slot));
    KeepOursTargets(merge, conflicts, base, ours, theirs, slot);
    if (!merge.merged.Record(slot).Unused()) continue;
    const auto& sources = linked_from[static_cast<std::size_t>(slot)];
    pending.insert(pending.end(), sources.begin(), sources.end());
  }
}

// A node theirs added found no free slot (ours added one in its slot, and
// every slot is used): each slot whose record of theirs links to it is a
// conflict too, or the link would land on ours' node.
void RefuseLinksWithoutASlot(MapMerge& merge, std::map<int32_t, MergeConflict>& conflicts, const NodeImage& base,
                             const NodeImage& ours, const NodeImage& theirs, const std::vector<int32_t>& unplaced) {
  if (unplaced.empty()) return;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord b = base.Record(slot), t = theirs.Record(slot);
    if (t == b || conflicts.count(slot) != 0) continue;
    for (int32_t target : LinksOf(t)) {
      if (!Holds(unplaced, target) || Holds(LinksOf(b), target)) continue;
      conflicts[slot] = {
          slot, "links to theirs' node added in slot " + std::to_string(target) + ", for which no slot is free",
          DescribeChange(b, ours.Record(slot)), DescribeChange(b, t)};
      merge.merged.SetRecord(slot, ours.Record(slot));
      break;
    }
  }
}

// Gives the merged file the graph of the model where it differs: a node's
// position, bits and list (the entries it keeps in their order, then the
// new targets), on the record the slot holds.
void TakeGraph(NodeImage& merged, const PlacedGraph& graph, const NodeImage& ours, const NodeImage& theirs) {
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const auto& want = graph[static_cast<std::size_t>(slot)];
    if (PlacedNodeOf(merged.Record(slot)) == want) continue;
    const NodeRecord o = ours.Record(slot), t = theirs.Record(slot);
    if (!want) {
      merged.SetRecord(slot, o.Unused() ? o : t.Unused() ? t : UnusedRecord());
      continue;
    }
    NodeRecord node = !merged.Record(slot).Unused() ? merged.Record(slot)
                      : !o.Unused()                 ? o
                      : !t.Unused()                 ? t
                                                    : UnusedRecord();
    node.origin = want->origin;
    node.bits = want->bits;
    std::vector<int32_t> list;
    for (int32_t entry : ListOf(node)) {
      if (std::binary_search(want->links.begin(), want->links.end(), int64_t{entry}) && !Holds(list, entry)) {
        list.push_back(entry);
      }
    }
    for (int64_t target : want->links) {
      if (!Holds(list, static_cast<int32_t>(target))) list.push_back(static_cast<int32_t>(target));
    }
    if (list != ListOf(node)) WriteList(node, list);
    merged.SetRecord(slot, node);
  }
}

std::string TrailingChange(const std::string& base, const std::string& side) {
  if (side == base) return "left them as they were";
  return side.empty() ? "removed them" : "wrote " + Plural(static_cast<int32_t>(side.size()), "byte");
}

void MergeTrailing(MapMerge& merge, const NodeImage& base, const NodeImage& ours, const NodeImage& theirs) {
  const std::string b = base.Trailing(), o = ours.Trailing(), t = theirs.Trailing();
  if (o == t || t == b) return;
  if (o == b) {
    merge.merged.SetTrailing(t);
    return;
  }
  merge.conflicts.push_back(
      {-1, "the bytes after the records changed on both sides", TrailingChange(b, o), TrailingChange(b, t)});
}

}  // namespace

MapMerge MergeMaps(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs_as_given) {
  MapMerge merge;
  merge.merged = ours;
  std::vector<int32_t> unplaced;
  const NodeImage theirs = MoveTheirsAside(base, ours, theirs_as_given, merge.renumbered, unplaced);
  const GoneSlots gone = GoneSlotsOf(base, ours, theirs);
  std::map<int32_t, MergeConflict> conflicts;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord b = base.Record(slot), o = ours.Record(slot), t = theirs.Record(slot);
    Count(merge, o != b, t != b);
    SlotMerge slot_merge = MergeSlot(b, o, t, gone);
    if (slot_merge.record != o) merge.merged.SetRecord(slot, slot_merge.record);
    if (!slot_merge.conflicts.empty()) {
      conflicts[slot] = {slot, Joined(slot_merge.conflicts), DescribeChange(b, o), DescribeChange(b, t)};
    }
  }
  RefuseLinksWithoutASlot(merge, conflicts, base, ours, theirs, unplaced);
  RefuseLinksToMissingNodes(merge, conflicts, base, ours, theirs, gone);
  std::map<int32_t, int32_t> theirs_moved;
  for (const Renumbering& moved : merge.renumbered) theirs_moved[moved.from] = moved.to;
  const ModelVerdict verdict = JudgeMergeInRegion(base, ours, theirs_as_given, theirs_moved);
  // Where both orders apply under some reading and every order gives one
  // graph, the slot rules' doubts (a slot deleted on one side and refilled
  // on the other) are settled.
  if (verdict.clean && verdict.both_orders_apply) conflicts.clear();
  if (verdict.clean && conflicts.empty()) TakeGraph(merge.merged, verdict.graph, ours, theirs);
  if (!verdict.clean) {
    for (const ModelConflict& conflict : verdict.conflicts) {
      if (conflicts.count(conflict.slot) != 0) continue;
      const NodeRecord b = base.Record(conflict.slot);
      conflicts[conflict.slot] = {conflict.slot, conflict.reason, DescribeChange(b, ours.Record(conflict.slot)),
                                  DescribeChange(b, theirs.Record(conflict.slot))};
      merge.merged.SetRecord(conflict.slot, ours.Record(conflict.slot));
    }
    RefuseLinksToMissingNodes(merge, conflicts, base, ours, theirs, gone);
  }
  for (auto& [slot, conflict] : conflicts) merge.conflicts.push_back(std::move(conflict));
  MergeTrailing(merge, base, ours, theirs);
  return merge;
}

}  // namespace nodetools
