// The three-way merge of node images on its own: the bytes of a slot both
// sides changed, the conflicts the command-line tests do not reach (bits,
// the bytes after the records, no free slot), and theirs' added nodes moved
// aside with every link to them renumbered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merge/map_merge.h"
#include "merge/slot_merge.h"
#include "test_support.h"

namespace {

using nodetools::MapMerge;
using nodetools::MergeMaps;

std::vector<int32_t> Stored(const NodeImage& image, int32_t slot) {
  const NodeRecord node = image.Record(slot);
  return {node.entries.begin(), node.entries.end()};
}

std::vector<int32_t> Padded(std::vector<int32_t> entries) {
  entries.resize(NEIGHBOUR_SLOTS, -1);
  return entries;
}

MapMerge Merge(const NodeFile& base, const NodeFile& ours, const NodeFile& theirs) {
  return MergeMaps(NodeImage(base.Bytes()), NodeImage(ours.Bytes()), NodeImage(theirs.Bytes()));
}

// Slot 0 stores -7 and 3 after its list's end and has a NaN with a payload for z.
NodeFile Base() {
  return NodeFile()
      .Node(0, 0, 0, 0, {}, 77)
      .Entries(0, {1, 2, -7, 3})
      .RawOrigin(0, 0, 0, 0x7FC01234u)
      .Node(1, 10, 0, 0, {0})
      .Node(2, 20, 0, 0, {0})
      .Node(4, 40, 0, 0, {0})
      .Entries(9, {3});  // unused, with a stale entry into the free slot 3
}

TEST(MapMerge, BothSidesChangedOneNodeUnderTheByteRules) {
  NodeFile ours = Base();
  ours.RawOrigin(0, 0x3F800000u, 0, 0x7FC01234u);  // x moved to 1
  NodeFile theirs = Base();
  theirs.Entries(0, {2, -1, -7, 3});  // unlink 0 1
  const MapMerge merge = Merge(Base(), ours, theirs);
  ASSERT_TRUE(merge.conflicts.empty());
  const NodeRecord node = merge.merged.Record(0);
  EXPECT_EQ(node.origin, (std::array<uint32_t, 3>{0x3F800000u, 0, 0x7FC01234u}));
  EXPECT_EQ(node.bits, 77);
  EXPECT_EQ(Stored(merge.merged, 0), Padded({2, -1, -7, 3}));
  EXPECT_EQ(merge.changed_by_both, 1);
  EXPECT_EQ(Stored(merge.merged, 9), Padded({3}));  // unused slots as stored
}

struct ConflictRow {
  const char* name;
  NodeFile ours, theirs;
  int32_t slot;
  std::string reason, ours_did, theirs_did;
};

TEST(MapMerge, ConflictsKeepOursAndSayWhy) {
  NodeFile full;
  for (int32_t slot = 0; slot < NODE_SLOTS - 1; slot++) full.Node(slot, static_cast<float>(slot), 0);
  const ConflictRow rows[] = {
      {"bits changed on both sides", Base().Bits(1, 5), Base().Bits(1, 6), 1, "the bits changed on both sides",
       "set its bits to 5", "set its bits to 6"},
      {"a move and a list on one side, a move on the other", Base().Node(2, 1, 1, 1, {0, 4}), Base().Node(2, 2, 2, 2),
       2, "two different moves", "moved it to (1, 1, 1), added links to 4",
       "moved it to (2, 2, 2), removed links to 0"},
      {"bytes after the records", Base().Trailing("ab"), Base().Trailing("abc"), -1,
       "the bytes after the records changed on both sides", "wrote 2 bytes", "wrote 3 bytes"},
  };
  for (const ConflictRow& row : rows) {
    SCOPED_TRACE(row.name);
    const MapMerge merge = Merge(Base(), row.ours, row.theirs);
    ASSERT_EQ(merge.conflicts.size(), 1u);
    EXPECT_EQ(merge.conflicts[0].slot, row.slot);
    EXPECT_EQ(merge.conflicts[0].reason, row.reason);
    EXPECT_EQ(merge.conflicts[0].ours, row.ours_did);
    EXPECT_EQ(merge.conflicts[0].theirs, row.theirs_did);
    EXPECT_EQ(merge.merged.Bytes(), NodeImage(row.ours.Bytes()).Bytes());
  }
  // The last free slot taken on both sides: theirs' node has nowhere to go.
  NodeFile ours = full, theirs = full;
  ours.Node(NODE_SLOTS - 1, 1, 1);
  theirs.Node(NODE_SLOTS - 1, 2, 2);
  const MapMerge merge = Merge(full, ours, theirs);
  ASSERT_EQ(merge.conflicts.size(), 1u);
  EXPECT_EQ(merge.conflicts[0].reason, "both added a node, and no slot is free for theirs'");
  // Theirs also links slot 5 to its node: slot 5 needed it too.
  theirs.Node(5, 5, 0, 0, {NODE_SLOTS - 1});
  const MapMerge linked = Merge(full, ours, theirs);
  std::vector<std::pair<int32_t, std::string>> conflicts;
  for (const auto& conflict : linked.conflicts) conflicts.emplace_back(conflict.slot, conflict.reason);
  EXPECT_EQ(conflicts, (std::vector<std::pair<int32_t, std::string>>{
                           {5, "links to theirs' node added in slot 4095, for which no slot is free"},
                           {NODE_SLOTS - 1, "both added a node, and no slot is free for theirs'"}}));
  EXPECT_EQ(linked.merged.Record(5), NodeImage(full.Bytes()).Record(5));
}

TEST(MapMerge, AgreeingSidesAreNoConflict) {
  // Both deleted slot 2 (ours' stale bytes kept), both added the same node in 3.
  NodeFile ours = Base().Entries(2, {}).RawOrigin(2, FLOAT_9999, FLOAT_9999, FLOAT_9999).Node(3, 5, 5);
  NodeFile theirs = Base().Entries(2, {1}).RawOrigin(2, FLOAT_9999, FLOAT_9999, FLOAT_9999).Node(3, 5, 5);
  const MapMerge merge = Merge(Base(), ours, theirs);
  EXPECT_TRUE(merge.conflicts.empty());
  EXPECT_TRUE(merge.renumbered.empty());
  EXPECT_EQ(merge.merged.Bytes(), NodeImage(ours.Bytes()).Bytes());
}

TEST(MapMerge, TheirsAddedNodesMoveAsideWithEveryLinkToThem) {
  // Free slots 3, 5, 6, 7, ...: ours adds into 3 and 5; theirs into 3, 5 and
  // 6, linked among themselves (3 to itself too) and from slot 1.
  NodeFile ours = Base().Node(3, 100, 0, 0, {0}).Node(5, 101, 0);
  NodeFile theirs =
      Base().Node(3, 200, 0, 0, {5, 3, 6}).Node(5, 201, 0, 0, {3}).Node(6, 202, 0, 0, {5}).Node(1, 10, 0, 0, {0, 3, 5});
  const MapMerge merge = Merge(Base(), ours, theirs);
  ASSERT_TRUE(merge.conflicts.empty());
  ASSERT_EQ(merge.renumbered.size(), 2u);
  EXPECT_EQ((std::pair{merge.renumbered[0].from, merge.renumbered[0].to}), (std::pair{3, 7}));
  EXPECT_EQ((std::pair{merge.renumbered[1].from, merge.renumbered[1].to}), (std::pair{5, 8}));
  EXPECT_EQ(merge.merged.Record(3), NodeImage(ours.Bytes()).Record(3));
  EXPECT_EQ(merge.merged.Record(5), NodeImage(ours.Bytes()).Record(5));
  EXPECT_EQ(Stored(merge.merged, 7), Padded({8, 7, 6}));
  EXPECT_EQ(Stored(merge.merged, 8), Padded({7}));
  EXPECT_EQ(Stored(merge.merged, 6), Padded({8}));
  EXPECT_EQ(Stored(merge.merged, 1), Padded({0, 7, 8}));
  EXPECT_EQ(Stored(merge.merged, 9), Padded({3}));  // a stale entry is no link of theirs
}

}  // namespace

namespace {

TEST(MapMerge, LinksToNodesTheMergeLeavesOutAreConflictsDownTheChain) {
  // Ours deletes 2; theirs adds 3 linking to 2, 5 linking to 3, and links 1 to 5.
  const NodeFile base = NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 10, 0, 0, {0}).Node(2, 20, 0);
  NodeFile ours = base;
  ours.Entries(2, {}).RawOrigin(2, FLOAT_9999, FLOAT_9999, FLOAT_9999);
  NodeFile theirs = base;
  theirs.Node(3, 30, 0, 0, {2}).Node(5, 50, 0, 0, {3}).Node(1, 10, 0, 0, {0, 5});
  const MapMerge merge = Merge(base, ours, theirs);
  std::vector<std::pair<int32_t, std::string>> conflicts;
  for (const auto& conflict : merge.conflicts) conflicts.emplace_back(conflict.slot, conflict.reason);
  EXPECT_EQ(conflicts,
            (std::vector<std::pair<int32_t, std::string>>{{1, "links to slot 5, which is not in the merged file"},
                                                          {3, "links to slot 2, which ours deleted"},
                                                          {5, "links to slot 3, which is not in the merged file"}}));
  EXPECT_EQ(merge.merged.Bytes(), NodeImage(ours.Bytes()).Bytes());
}

}  // namespace

namespace {

// Every link of ours' record kept in a conflict leads to a node: one theirs
// deleted stays as ours has it (a conflict of its own), and so do the nodes
// its own links lead to.
TEST(MapMerge, OursKeptInAConflictLinksToNoDeletedNode) {
  const NodeFile base = NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 10, 0, 0, {0}).Node(2, 20, 0, 0, {3}).Node(3, 30, 0);
  const auto deleted = [](NodeFile file, int32_t slot) {
    return file.Entries(slot, {}).RawOrigin(slot, FLOAT_9999, FLOAT_9999, FLOAT_9999);
  };
  struct Row {
    const char* name;
    NodeFile ours, theirs;
    std::vector<int32_t> conflicting;
  };
  const Row rows[] = {
      {"ours links to a node theirs deleted",
       NodeFile(base).Node(1, 10, 0, 0, {0, 2}),
       deleted(deleted(base, 2), 3),
       {1, 2, 3}},
      {"ours moves and links, theirs moves and deletes the target",
       NodeFile(base).Node(1, 11, 0, 0, {0, 2}),
       deleted(NodeFile(base).Node(1, 12, 0, 0, {0}), 2),
       {1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MapMerge merge = Merge(base, row.ours, row.theirs);
    std::vector<int32_t> slots;
    for (const auto& conflict : merge.conflicts) slots.push_back(conflict.slot);
    EXPECT_EQ(slots, row.conflicting);
    for (int32_t slot : row.conflicting) EXPECT_EQ(merge.merged.Record(slot), NodeImage(row.ours.Bytes()).Record(slot));
    for (int32_t slot = 0; slot < 4; slot++) {
      for (int32_t target : nodetools::LinksOf(merge.merged.Record(slot))) {
        EXPECT_FALSE(merge.merged.Record(target).Unused()) << slot << " -> " << target;
      }
    }
  }
}

}  // namespace
