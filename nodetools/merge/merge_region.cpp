// The region is a flag per slot; the cut-down images keep each node
// outside it with no links.
#include "merge/merge_region.h"

#include <algorithm>

#include "edit/node_edits.h"
#include "merge/slot_merge.h"

namespace nodetools {

namespace {

bool InTable(int32_t slot) { return slot >= 0 && slot < NODE_SLOTS; }

// Entries can hold values that lead to no node, so a target outside the table is ignored rather
// than used as an index.
void Mark(std::vector<bool>& region, int32_t slot) {
  if (InTable(slot)) region[static_cast<std::size_t>(slot)] = true;
}

}  // namespace

std::vector<bool> MergeRegion(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs) {
  std::vector<bool> changed(NODE_SLOTS, false);
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord b = base.Record(slot);
    changed[static_cast<std::size_t>(slot)] = ours.Record(slot) != b || theirs.Record(slot) != b;
  }
  // The spread tests `changed`, not the growing `region`, so it stops after one link. With links 1
  // -> 2 -> 3 -> 4 and only slot 2 changed, the region is 1, 2 and 3.
  std::vector<bool> region = changed;
  for (const NodeImage* image : {&base, &ours, &theirs}) {
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
      const NodeRecord record = image->Record(slot);
      if (record.Unused()) continue;
      const bool from_changed = changed[static_cast<std::size_t>(slot)];
      for (int32_t target : LinksOf(record)) {
        if (from_changed) Mark(region, target);
        // Links are followed backwards too: an unchanged node that links to a changed slot joins
        // the region.
        if (InTable(target) && changed[static_cast<std::size_t>(target)]) Mark(region, slot);
      }
    }
  }
  return region;
}

NodeImage RestrictedTo(const NodeImage& image, const std::vector<bool>& region) {
  NodeImage restricted = image;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    NodeRecord record = image.Record(slot);
    if (region[static_cast<std::size_t>(slot)] || record.Unused() || record.ListLength() == 0) continue;
    record.entries.fill(-1);
    restricted.SetRecord(slot, record);
  }
  return restricted;
}

std::optional<PlacedNode> PlacedNodeOf(const NodeRecord& record) {
  if (record.Unused()) return std::nullopt;
  PlacedNode node{record.origin, record.bits, {}};
  for (int32_t target : LinksOf(record)) node.links.push_back(target);
  // Sorting comes first because `unique` drops only adjacent repeats: 7, 3, 7 becomes 3, 7. Nodes
  // whose lists differ only in order or repeats then compare equal.
  std::sort(node.links.begin(), node.links.end());
  node.links.erase(std::unique(node.links.begin(), node.links.end()), node.links.end());
  return node;
}

ModelVerdict JudgeMergeInRegion(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs,
                                const std::map<int32_t, int32_t>& theirs_moved) {
  std::vector<bool> region = MergeRegion(base, ours, theirs);
  // The free slots theirs' moved nodes land in (unused in all three files).
  for (const auto& [from, to] : theirs_moved) Mark(region, to);
  ModelVerdict verdict =
      JudgeMerge(RestrictedTo(base, region), RestrictedTo(ours, region), RestrictedTo(theirs, region), theirs_moved);
  if (!verdict.clean) return verdict;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (region[static_cast<std::size_t>(slot)]) continue;
    // The model saw this node without its links, so they are restored here. The base's record
    // serves for both sides, since every slot that differs in either is in the region.
    verdict.graph[static_cast<std::size_t>(slot)] = PlacedNodeOf(base.Record(slot));
  }
  return verdict;
}

}  // namespace nodetools
