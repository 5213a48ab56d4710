// Field by field: origin and bits are three-way values, the list is joined
// by target, and the result is written on ours' record.
#include "merge/slot_merge.h"

#include <algorithm>
#include <optional>

#include "edit/node_edits.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

bool Holds(const std::vector<int32_t>& list, int32_t target) {
  return std::find(list.begin(), list.end(), target) != list.end();
}

// Targets of `list` that `other` does not hold, each once, in `list`'s order.
std::vector<int32_t> Missing(const std::vector<int32_t>& list, const std::vector<int32_t>& other) {
  std::vector<int32_t> missing;
  for (int32_t target : list) {
    if (!Holds(other, target) && !Holds(missing, target)) missing.push_back(target);
  }
  return missing;
}

// The value of a field that at most one side changed (or both alike).
template <typename Field>
std::optional<Field> ThreeWay(const Field& base, const Field& ours, const Field& theirs) {
  if (ours == theirs || theirs == base) return ours;
  if (ours == base) return theirs;
  return std::nullopt;
}

// Ours' list in its order without what theirs removed, then what theirs
// added, in theirs' order.
std::vector<int32_t> JoinedList(const std::vector<int32_t>& base, const std::vector<int32_t>& ours,
                                const std::vector<int32_t>& theirs) {
  if (auto one_side = ThreeWay(base, ours, theirs)) return *one_side;
  const std::vector<int32_t> removed = Missing(base, theirs);
  std::vector<int32_t> joined;
  for (int32_t target : ours) {
    if (!Holds(removed, target)) joined.push_back(target);
  }
  for (int32_t target : Missing(theirs, base)) {
    if (!Holds(joined, target)) joined.push_back(target);
  }
  return joined;
}

// Whether the side changed nothing but the links its own deletions and
// merges changed: each link it added stands for one to a node it deleted.
bool OnlyFollowsDeletions(const NodeRecord& base, const NodeRecord& side, const std::bitset<NODE_SLOTS>& gone_by_side) {
  if (side.origin != base.origin || side.bits != base.bits) return false;
  std::size_t gone = 0;
  for (int32_t target : Missing(LinksOf(base), LinksOf(side))) {
    if (target >= 0 && target < NODE_SLOTS && gone_by_side[static_cast<std::size_t>(target)]) gone++;
  }
  return Missing(LinksOf(side), LinksOf(base)).size() <= gone;
}

// Both sides kept the node and changed it, differently.
SlotMerge JoinFields(const NodeRecord& base, const NodeRecord& ours, const NodeRecord& theirs) {
  SlotMerge merge{ours, {}};
  const auto origin = ThreeWay(base.origin, ours.origin, theirs.origin);
  if (!origin) merge.conflicts.push_back("two different moves");
  const auto bits = ThreeWay(base.bits, ours.bits, theirs.bits);
  if (!bits) merge.conflicts.push_back("the bits changed on both sides");
  const std::vector<int32_t> ours_list = ListOf(ours);
  const std::vector<int32_t> list = JoinedList(ListOf(base), ours_list, ListOf(theirs));
  if (list.size() > NEIGHBOUR_SLOTS) {
    merge.conflicts.push_back("the joined link list holds " + std::to_string(list.size()) + " targets (at most 16)");
  }
  if (!merge.conflicts.empty()) return merge;
  merge.record.origin = *origin;
  merge.record.bits = *bits;
  if (list != ours_list) WriteList(merge.record, list);
  return merge;
}

std::string SlotList(const std::vector<int32_t>& slots) {
  std::string text;
  for (int32_t slot : slots) text += (text.empty() ? "" : ", ") + std::to_string(slot);
  return text;
}

std::string Position(const NodeRecord& node) { return FormatPosition(NodeOfRecord(node).origin); }

}  // namespace

std::vector<int32_t> LinksOf(const NodeRecord& node) {
  if (node.Unused()) return {};
  return ListOf(node);
}

SlotMerge MergeSlot(const NodeRecord& base, const NodeRecord& ours, const NodeRecord& theirs, const GoneSlots& gone) {
  if (auto one_side = ThreeWay(base, ours, theirs)) return {*one_side, {}};
  if (ours.Unused() && theirs.Unused()) return {ours, {}};  // both deleted it, or left it unused
  if (base.Unused()) {
    if (ours.Unused()) return {theirs, {}};  // theirs added a node; ours touched only stale entries
    if (theirs.Unused()) return {ours, {}};
    return {ours, {"both added a node, and no slot is free for theirs'"}};
  }
  if (ours.Unused()) {
    if (OnlyFollowsDeletions(base, theirs, gone.theirs)) return {ours, {}};
    return {ours, {"deleted on one side, changed on the other"}};
  }
  if (theirs.Unused()) {
    if (OnlyFollowsDeletions(base, ours, gone.ours)) return {theirs, {}};
    return {ours, {"deleted on one side, changed on the other"}};
  }
  return JoinFields(base, ours, theirs);
}

std::string DescribeChange(const NodeRecord& base, const NodeRecord& side) {
  if (side == base) return "left it as it was";
  if (side.Unused()) return base.Unused() ? "changed the stale entries of the unused slot" : "deleted it";
  std::vector<std::string> parts;
  if (base.Unused()) {
    parts.push_back("added a node at " + Position(side));
  } else if (side.origin != base.origin) {
    parts.push_back("moved it to " + Position(side));
  }
  const std::vector<int32_t> added = Missing(LinksOf(side), LinksOf(base));
  const std::vector<int32_t> removed = Missing(LinksOf(base), LinksOf(side));
  if (!added.empty()) parts.push_back("added links to " + SlotList(added));
  if (!removed.empty()) parts.push_back("removed links to " + SlotList(removed));
  if (added.empty() && removed.empty() && LinksOf(side) != LinksOf(base))
    parts.push_back("changed the order or repeats of its links");
  if (side.bits != base.bits) parts.push_back("set its bits to " + std::to_string(side.bits));
  if (parts.empty()) parts.push_back("changed entries stored after its list's end");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace nodetools
