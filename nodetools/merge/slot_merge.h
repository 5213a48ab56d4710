// The three-way merge of one slot's record: what the base held, what ours
// and theirs made of it. A field only one side changed takes that side's
// value; link lists merge by target. Pure: records in, a record out.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "node_image.h"

namespace nodetools {

struct SlotMerge {
  NodeRecord record;                   // the merged record; ours' record when `conflicts` is not empty
  std::vector<std::string> conflicts;  // why the sides could not be joined ("two different moves")
};

// The merged record of one slot. A record neither side changed, or both the
// same way, is ours'; one only theirs changed is theirs'. When both changed
// it, the fields are joined on ours' record under the byte rules of edit:
// only the origin, the bits and the list that theirs changed are written.
// Both sides adding a node to a free slot is not handled here (see
// MergeMaps): it comes back as a conflict.
//
// A slot deleted on one side and changed on the other is a conflict,
// unless the change only removed links, or replaced links to nodes that
// side deleted (as `merge A B` turns links to B into links to A): the
// deletion then loses nothing that was asked for. `gone` tells which
// nodes of the base each side deleted, whether it left the slot unused or
// an `add` filled it again.
struct GoneSlots {
  std::bitset<NODE_SLOTS> ours, theirs;
};
SlotMerge MergeSlot(const NodeRecord& base, const NodeRecord& ours, const NodeRecord& theirs, const GoneSlots& gone);

// The targets of a node's list, or none for an unused record (whose stored
// entries are stale).
std::vector<int32_t> LinksOf(const NodeRecord& node);

// What a side did to a slot, for a conflict's message: "deleted it",
// "moved it to (1, 2, 3), added links to 4, 5".
std::string DescribeChange(const NodeRecord& base, const NodeRecord& side);

}  // namespace nodetools
