// End-to-end runs of the built Tumbrin on node files in a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

// Runs the program inside `dir`, so a map name in `args` is relative to it; the name goes without
// .tzk, which the program adds.
RunResult Tumbrin(const TempDir& dir, const std::vector<std::string>& args, const std::string& out_path = "") {
  return RunProgram(TUMBRIN_PROGRAM, args, dir.path(), out_path);
}

}  // namespace

TEST(TumbrinTest, UsageErrorPrintsOnlyTheUsageLine) {
  TempDir dir;
  // No word and two words, as exactly one is accepted. Standard output stays empty, so even the
  // banner must wait until the words have been checked.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
    const RunResult r = Tumbrin(dir, args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("Usage is ") + TUMBRIN_PROGRAM + " mapname\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(TumbrinTest, CompleteRun) {
  TempDir dir;
  NodeFile file;
  // Enough nodes close together to pass the limit of 120 in the last report: these 130 and slot
  // 132 at the origin make the 131 counted there.
  for (int32_t i = 0; i < 130; i++) file.Node(i, 10.0f + static_cast<float>(i), 10, 0, {i + 1});
  // Slots 130 and 131 have no links of their own and so count as isolated, although 129 links to
  // 130. Slot 132 is the highest and stays out of the link statistics: with its link there would
  // be 131 neighbours, not 130. Over 132 nodes, 130 links round to 1.0.
  file.Node(130, 5000, 5000, 0).Node(131, 5010, 5000, 0).Node(132, 0, 0, 0, {0});
  file.Write(dir.File("demo.tzk"));
  const RunResult r = Tumbrin(dir, {"demo"});
  std::string distribution = "Neighbours distribution\nNodes with 0 neighbours: 2\nNodes with 1 neighbours: 130\n";
  for (int k = 2; k <= 16; k++) distribution += "Nodes with " + std::to_string(k) + " neighbours: 0\n";
  EXPECT_EQ(r.out, TUMBRIN_BANNER + Loaded(133) +
                       "There are 130 neighbours (i.e. 1.0 neighbour(s) per node out of 16)\n" + distribution +
                       "Isolated nodes are at: 130(5000, 5000, 0) 131(5010, 5000, 0) \n"
                       "Two consecutive isolated nodes that were created one after the other (HIGHLY suspicious):\n"
                       "  dist(130,131)=10\n"
                       "  dist(131,130)=10\n"
                       "Isolated nodes that are close to the next one (HIGHLY suspicious):\n"
                       "  dist(130,131)=10\n"
                       "Too many nodes on meredians(32,32): 131 (max 120)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(TumbrinTest, RefusedNodeFiles) {
  struct Case {
    const char* name;
    NodeFile file;
    std::string err;
  };
  // The version is checked before the length, so 10 bytes with version 7 are refused for the
  // version; below 4 bytes there is no version to read. A whole file has 4 + 4096 * 80 = 327684
  // bytes, and record 10 starts at 4 + 10 * 80 = 804, so the cut 7 bytes into it leaves 811.
  const Case cases[] = {
      {"empty", NodeFile().Length(0), Truncated(0)},
      {"three bytes", NodeFile().Length(3), Truncated(3)},
      {"version 0", NodeFile().Version(0), "Node file map.tzk has version 0, expected 1\n"},
      {"version 2", NodeFile().Version(2), "Node file map.tzk has version 2, expected 1\n"},
      {"byte-swapped 1", NodeFile().Version(0x01000000), "Node file map.tzk has version 16777216, expected 1\n"},
      {"negative version", NodeFile().Version(-1), "Node file map.tzk has version -1, expected 1\n"},
      {"short with bad version", NodeFile().Version(7).Length(10), "Node file map.tzk has version 7, expected 1\n"},
      {"version word only", NodeFile().Length(4), Truncated(4)},
      {"inside a record", NodeFile().Length(NodeFile::RecordOffset(10) + 7), Truncated(811)},
      {"one byte short", NodeFile().Length(327683), Truncated(327683)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.file.Write(dir.File("map.tzk"));
    const RunResult r = Tumbrin(dir, {"map"});
    EXPECT_EQ(r.out, TUMBRIN_BANNER) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
  }
}

TEST(TumbrinTest, UnreadableNodeFiles) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("folder.tzk"));
  // Linux can open a directory for reading and fail only at the read, yet the message has to be
  // the same as for a missing file.
  for (const std::string map : {"missing", "folder", "nodir/map"}) {
    const RunResult r = Tumbrin(dir, {map});
    EXPECT_EQ(r.out, TUMBRIN_BANNER);
    EXPECT_EQ(r.err, "Cannot open file " + map + ".tzk\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(TumbrinTest, LongMapNamesAndTrailingBytes) {
  TempDir dir;
  // 300 characters in all, spread over directories to stay within file-name limits.
  const std::string sub(99, 'd');
  std::filesystem::create_directories(dir.File(sub + "/" + sub));
  const std::string map = sub + "/" + sub + "/" + std::string(100, 'm');
  ASSERT_EQ(map.size(), 300u);
  // Bytes after the last record are ignored, whereas a file one byte short is refused.
  NodeFile().Trailing(std::string(1000, '\xff')).Write(dir.File(map + ".tzk"));
  const RunResult r = Tumbrin(dir, {map});
  EXPECT_EQ(r.out, TUMBRIN_BANNER + Loaded(1) + Statistics(0, "0.0"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(TumbrinTest, LostStandardOutputIsAFailure) {
  TempDir dir;
  NodeFile().Write(dir.File("map.tzk"));
  // Every write to /dev/full fails for lack of space. With buffered output that may show only at
  // the flush, so the program has to notice it there and still end with status 1.
  const RunResult r = Tumbrin(dir, {"map"}, "/dev/full");
  EXPECT_EQ(r.err, "Error writing standard output\n");
  EXPECT_EQ(r.status, 1);
}
