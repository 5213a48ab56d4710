// Damaged and hostile node files, run through both built programs. Each row
// gives the node file (or its absence), the map name and Varkel's start
// position, and what each program must print, its exit status and whether
// Varkel leaves an image. For every row the node file must be unchanged and
// no file but the expected image may appear.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "node_file.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string TUMBRIN_BANNER =
    "Tumbrin Version 0.9.10 of $Date$\nBy nodetools maintainers <nodetools@example.org>\n";
const std::string VARKEL_BANNER = "Varkel Version 0.9.10 of $Date$\nBy nodetools maintainers <nodetools@example.org>\n";

constexpr std::size_t IMAGE_BYTES = 1078 + 2048 * 2048;
constexpr float FLT_BIG = std::numeric_limits<float>::max();
constexpr int32_t INT_MAX32 = std::numeric_limits<int32_t>::max();
constexpr int32_t INT_MIN32 = std::numeric_limits<int32_t>::min();

struct tExpected {
  std::string out;  // after the banner
  std::string err;
  int status;
};

struct tPixel {
  int column;
  int row;
  int index;
};

struct tRow {
  std::string name;
  std::string map;                 // the map-name argument of both programs
  std::optional<NodeFile> file;    // written to <map>.tzk when present
  std::vector<std::string> dirs;   // directories made before the runs
  std::vector<std::string> start;  // Varkel's x and y, or nothing
  tExpected tumbrin;
  tExpected varkel;
  bool image = false;               // Varkel leaves <map>.bmp
  std::vector<tPixel> pixels = {};  // palette indices the image must hold there
  bool no_links = false;            // no pixel of the image holds the link index 0
};

std::string Loaded(int count) { return std::to_string(count) + " nodes loaded out of 4096.\n"; }

// Tumbrin's totals and 17-line distribution; `histogram` gives the nonzero counts.
std::string Statistics(int count, const std::string& average, std::vector<std::pair<int, int>> histogram) {
  std::string text = "There are " + std::to_string(count) + " neighbours (i.e. " + average +
                     " neighbour(s) per node out of 16)\nNeighbours distribution\n";
  for (int k = 0; k <= 16; k++) {
    int nodes = 0;
    for (const auto& [neighbours, n] : histogram) {
      if (neighbours == k) nodes = n;
    }
    text += "Nodes with " + std::to_string(k) + " neighbours: " + std::to_string(nodes) + "\n";
  }
  return text;
}

const std::string FIRST_HEADING =
    "Two consecutive isolated nodes that were created one after the other (HIGHLY suspicious):\n";
const std::string SECOND_HEADING = "Isolated nodes that are close to the next one (HIGHLY suspicious):\n";

std::string WalkReport(const std::string& at, int longest, int unreachable) {
  return "All nodes connected to (" + at + ",*) have been drawn in colors.\n   The longest path has " +
         std::to_string(longest) + " nodes. There are " + std::to_string(unreachable) +
         " nodes unreachable from this node.\n";
}

std::string Truncated(std::size_t bytes) {
  return "Node file map.tzk is truncated: " + std::to_string(bytes) + " bytes, expected 327684\n";
}

std::string BadIndex(const std::string& index) {
  return "DrawLineInDebugBitmap(): bad BMP buffer index " + index + " (range 0 - 4194304)\n";
}

// Both programs refuse the file the same way: banner, message, status 1.
tRow Refused(const std::string& name, const NodeFile& file, const std::string& err) {
  return {name, "map", file, {}, {"0", "0"}, {"", err, 1}, {"", err, 1}};
}

// Every slot holds the same origin bits and no link: all 4096 slots are in
// use, slots 0 to 4094 are analysed and each is isolated. The distances are
// not numbers, never greater than 90, so every pair line is printed, with
// `distance` as printf shows that NaN.
std::string EveryoneIsolatedReport(const std::string& origin_text, const std::string& distance) {
  const auto pair = [&distance](int me, int next) {
    return "  dist(" + std::to_string(me) + "," + std::to_string(next) + ")=" + distance + "\n";
  };
  std::string text = Loaded(4096) + Statistics(0, "0.0", {{0, 4095}}) + "Isolated nodes are at: ";
  for (int i = 0; i < 4095; i++) text += std::to_string(i) + "(" + origin_text + ") ";
  text += "\n" + FIRST_HEADING;
  for (int i = 0; i < 4094; i++) text += pair(i, i + 1);
  for (int i = 1; i < 4095; i++) text += pair(i, i - 1);
  text += SECOND_HEADING;
  for (int i = 0; i < 4094; i++) text += pair(i, i + 1);
  return text;
}

NodeFile EveryOrigin(uint32_t x, uint32_t y, uint32_t z) {
  NodeFile file;
  for (int32_t i = 0; i < 4096; i++) file.RawOrigin(i, x, y, z);
  return file;
}

// Slots 0 (0, 0) and 1 (100, 0) whose 16 entries all hold `entry`; the
// highest used slot 2 at (50, 50).
NodeFile EveryEntry(int32_t entry) {
  NodeFile file;
  file.Node(0, 0, 0).Node(1, 100, 0).Node(2, 50, 50);
  file.Entries(0, std::vector<int32_t>(16, entry)).Entries(1, std::vector<int32_t>(16, entry));
  return file;
}

std::string SkippedLinks(int32_t entry) {
  std::string text;
  for (int slot = 0; slot < 2; slot++) {
    for (int n = 0; n < 16; n++) {
      text += "PlotNodes(): node " + std::to_string(slot) + " links to slot " + std::to_string(entry) +
              ", outside the node table; link skipped\n";
    }
  }
  return text;
}

// Slots 0 and 1 linked to each other, slot 2 (the highest) linking to 0.
NodeFile TwoLinkedNodes() { return NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {0}).Node(2, 50, 50, 0, {0}); }

const std::string TWO_LINKED_REPORT = Loaded(3) + Statistics(2, "1.0", {{1, 2}});

std::vector<tRow> Rows() {
  const std::string long_dir(99, 'd');
  const std::string long_map = long_dir + "/" + long_dir + "/" + std::string(100, 'm');  // 300 characters
  const std::string too_long(300, 'm');  // one name longer than a file name may be

  NodeFile clique;  // slots 0 to 16 each link to all 16 others; slot 17 is the highest
  for (int32_t i = 0; i < 17; i++) {
    std::vector<int32_t> links;
    for (int32_t j = 0; j < 17; j++) {
      if (j != i) links.push_back(j);
    }
    clique.Node(i, static_cast<float>(i) * 100.0f, static_cast<float>(i % 2) * 100.0f).Entries(i, links);
  }
  clique.Node(17, 0, 0);

  // Laid out by hand: a few lines per row read better than one line per field.
  // clang-format off
  std::vector<tRow> rows = {
      Refused("EmptyFile", NodeFile().Length(0), Truncated(0)),
      Refused("ThreeBytes", NodeFile().Length(3), Truncated(3)),
      Refused("Version0", NodeFile().Version(0), "Node file map.tzk has version 0, expected 1\n"),
      Refused("Version2", NodeFile().Version(2), "Node file map.tzk has version 2, expected 1\n"),
      Refused("ByteSwappedVersion1", NodeFile().Version(0x01000000),
              "Node file map.tzk has version 16777216, expected 1\n"),
      Refused("TruncatedInsideARecord", TwoLinkedNodes().Length(4 + 80 * 5 + 30), Truncated(434)),
      {"TrailingBytes", "map", TwoLinkedNodes().Trailing(std::string(1000, '\xff')), {}, {"0", "0"},
       {TWO_LINKED_REPORT, "", 0},
       {Loaded(2) + WalkReport("0,0", 1, 0), "", 0},
       true, {{395, 396, 5}, {1000, 395, 20}}},
      // A NaN column or row is taken as -2147483648, so the first mark's
      // index is -2147483648 * 2048 - 2147483648.
      {"AllNaN", "map", EveryOrigin(FLOAT_NAN, FLOAT_NAN, FLOAT_NAN), {}, {"0", "0"},
       {EveryoneIsolatedReport("nan, nan, nan", "nan"), "", 0},
       {Loaded(4095), BadIndex("-4400193994752"), 1}},
      // inf - inf is the processor's default NaN, which has its sign bit set.
      {"AllInfinities", "map", EveryOrigin(FLOAT_INFINITY, FLOAT_MINUS_INFINITY, FLOAT_INFINITY), {}, {"0", "0"},
       {EveryoneIsolatedReport("inf, -inf, inf", "-nan"), "", 0},
       {Loaded(4095), BadIndex("-4400193994752"), 1}},
      // The frame spans the whole float range; only extended precision keeps
      // its width finite. Marks land at the canvas corners, the axes cross at
      // column and row 1013, no band is shaded. Slot 3 (the highest) is not
      // searched, so no start node is found.
      {"HugeCoordinates", "map",
       NodeFile()
           .Node(0, FLT_BIG, FLT_BIG, 0, {1})
           .Node(1, -FLT_BIG, -FLT_BIG, 0, {0})
           .Node(2, FLT_BIG, -FLT_BIG, -FLT_BIG)
           .Node(3, 0, 0),
       {}, {"0", "0"},
       {Loaded(4) + Statistics(2, "0.7", {{0, 1}, {1, 2}}) +
            "Isolated nodes are at: 2(340282346638528859811704183484516925440, "
            "-340282346638528859811704183484516925440, -340282346638528859811704183484516925440) \n" +
            FIRST_HEADING + SECOND_HEADING,
        "", 0},
       {Loaded(3), "Cannot find nodes (0,0,*)\n", 0},
       true, {{0, 0, 5}, {2027, 2027, 5}, {2027, 0, 5}, {1000, 1000, 0}, {5, 1013, 16}, {1013, 5, 16}, {100, 5, 14}}},
      {"MinusZeroOrigins", "map",
       NodeFile()
           .RawOrigin(0, FLOAT_MINUS_ZERO, FLOAT_MINUS_ZERO, FLOAT_MINUS_ZERO)
           .Entries(0, {1})
           .RawOrigin(1, FLOAT_MINUS_ZERO, FLOAT_MINUS_ZERO, FLOAT_MINUS_ZERO)
           .Node(2, 50, 0)
           .Node(3, 0, 0),
       {}, {"0", "0"},
       {Loaded(4) + Statistics(1, "0.3", {{0, 2}, {1, 1}}) + "Isolated nodes are at: 1(-0, -0, -0) 2(50, 0, 0) \n" +
            FIRST_HEADING + "  dist(1,2)=50\n  dist(1,0)=0\n  dist(2,1)=50\n" + SECOND_HEADING + "  dist(1,2)=50\n",
        "", 0},
       {Loaded(3) + WalkReport("0,0", 1, 1), "", 0},
       true},
      // Slot 4095 holds the unused-slot origin, inside the frame thanks to
      // slot 1: every link leads there and is drawn and walked.
      {"EveryEntry4095", "map",
       NodeFile()
           .Node(0, 0, 0)
           .Entries(0, std::vector<int32_t>(16, 4095))
           .Node(1, 9999, 9999, 0)
           .Entries(1, std::vector<int32_t>(16, 4095))
           .Node(2, 5000, 5000),
       {}, {"0", "0"},
       {Loaded(3) + Statistics(32, "16.0", {{16, 2}}), "", 0},
       {Loaded(2) + WalkReport("0,0", 0, 1), "", 0},
       true},
      {"EveryEntry4096", "map", EveryEntry(4096), {}, {"0", "0"},
       {Loaded(3) + Statistics(32, "16.0", {{16, 2}}), "", 0},
       {Loaded(2) + WalkReport("0,0", 0, 1), SkippedLinks(4096), 0},
       true, {}, true},
      {"EveryEntryInt32Max", "map", EveryEntry(INT_MAX32), {}, {"0", "0"},
       {Loaded(3) + Statistics(32, "16.0", {{16, 2}}), "", 0},
       {Loaded(2) + WalkReport("0,0", 0, 1), SkippedLinks(INT_MAX32), 0},
       true, {}, true},
      {"EveryEntryInt32Min", "map", EveryEntry(INT_MIN32), {}, {"0", "0"},
       {Loaded(3) + Statistics(0, "0.0", {{0, 2}}) + "Isolated nodes are at: 0(0, 0, 0) 1(100, 0, 0) \n" +
            FIRST_HEADING + "  dist(0,1)=100\n" + SECOND_HEADING,
        "", 0},
       {Loaded(2) + WalkReport("0,0", 0, 1), "", 0},
       true, {}, true},
      {"ListsWithoutTerminator", "map", clique, {}, {"0", "0"},
       {Loaded(18) + Statistics(272, "16.0", {{16, 17}}), "", 0},
       {Loaded(17) + WalkReport("0,0", 1, 0), "", 0},
       true},
      {"SelfLinks", "map", NodeFile().Node(0, 0, 0, 0, {0, 0, 1}).Node(1, 100, 100, 0, {1}).Node(2, 50, 50), {},
       {"0", "0"},
       {Loaded(3) + Statistics(4, "2.0", {{1, 1}, {3, 1}}), "", 0},
       {Loaded(2) + WalkReport("0,0", 1, 0), "", 0},
       true},
      // The link from slot 0 runs left along row 395 into the highest slot,
      // far outside the frame, and leaves the canvas below index 0.
      {"HighestSlotOutsideTheFrame", "map",
       NodeFile().Node(0, 0, 0, 0, {2}).Node(1, 100, 0, 0, {0}).Node(2, -1e6f, 0), {}, {"0", "0"},
       {Loaded(3) + Statistics(2, "1.0", {{1, 2}}), "", 0},
       {Loaded(2), BadIndex("-1"), 1}},
      {"MapNameOf300CharactersOverDirectories", long_map, TwoLinkedNodes(), {long_dir + "/" + long_dir}, {"0", "0"},
       {TWO_LINKED_REPORT, "", 0},
       {Loaded(2) + WalkReport("0,0", 1, 0), "", 0},
       true},
      {"MapNameOf300CharactersInOneName", too_long, std::nullopt, {}, {"0", "0"},
       {"", "Cannot open file " + too_long + ".tzk\n", 1},
       {"", "Cannot open file " + too_long + ".tzk\n", 1}},
      {"MapNameWithDirectories", "sub/map", TwoLinkedNodes(), {"sub"}, {},
       {TWO_LINKED_REPORT, "", 0},
       {Loaded(2), "", 0},
       true},
      {"MissingDirectory", "nodir/map", std::nullopt, {}, {},
       {"", "Cannot open file nodir/map.tzk\n", 1},
       {"", "Cannot open file nodir/map.tzk\n", 1}},
      {"NodeFileIsADirectory", "map", std::nullopt, {"map.tzk"}, {},
       {"", "Cannot open file map.tzk\n", 1},
       {"", "Cannot open file map.tzk\n", 1}},
      {"ImageNameIsADirectory", "map", TwoLinkedNodes(), {"map.bmp"}, {},
       {TWO_LINKED_REPORT, "", 0},
       {Loaded(2), "TELU: WriteDebugBitmap(): unable to open BMP file!\n", 1}},
  };
  // clang-format on
  return rows;
}

// Every path below `root`, relative to it, directories included.
std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    paths.insert(fs::relative(entry.path(), root).string());
  }
  return paths;
}

uint32_t Word(const std::string& bytes, std::size_t offset) {
  uint32_t value = 0;
  for (std::size_t b = 0; b < 4; b++) value |= uint32_t{static_cast<unsigned char>(bytes[offset + b])} << (8 * b);
  return value;
}

void CheckImage(const tRow& row, const std::string& image) {
  ASSERT_EQ(image.size(), IMAGE_BYTES);
  EXPECT_EQ(image.substr(0, 2), "BM");
  EXPECT_EQ(Word(image, 2), IMAGE_BYTES);
  EXPECT_EQ(Word(image, 10), 1078u);
  for (const tPixel& p : row.pixels) {
    const std::size_t index = 1078 + static_cast<std::size_t>(p.row) * 2048 + static_cast<std::size_t>(p.column);
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(image[index])), p.index)
        << "pixel at column " << p.column << ", row " << p.row;
  }
  if (row.no_links) {
    EXPECT_EQ(image.find('\0', 1078), std::string::npos) << "a link was drawn";
  }
}

void PrintTo(const tRow& row, std::ostream* out) { *out << row.name; }

class BadInputTest : public testing::TestWithParam<tRow> {};

TEST_P(BadInputTest, BothToolsFinishAsExpected) {
  const tRow& row = GetParam();
  TempDir dir;
  for (const std::string& sub : row.dirs) fs::create_directories(dir.File(sub));
  if (row.file) row.file->Write(dir.File(row.map + ".tzk"));
  const std::string node_bytes = row.file ? row.file->Bytes() : "";
  const std::set<std::string> before = Tree(dir.path());

  const tRunResult tumbrin = RunProgram(TUMBRIN_PROGRAM, {row.map}, dir.path());
  EXPECT_EQ(tumbrin.out, TUMBRIN_BANNER + row.tumbrin.out);
  EXPECT_EQ(tumbrin.err, row.tumbrin.err);
  EXPECT_EQ(tumbrin.status, row.tumbrin.status);
  EXPECT_EQ(Tree(dir.path()), before) << "Tumbrin created or removed a file";

  std::vector<std::string> args = {row.map};
  args.insert(args.end(), row.start.begin(), row.start.end());
  const tRunResult varkel = RunProgram(VARKEL_PROGRAM, args, dir.path());
  EXPECT_EQ(varkel.out, VARKEL_BANNER + row.varkel.out);
  EXPECT_EQ(varkel.err, row.varkel.err);
  EXPECT_EQ(varkel.status, row.varkel.status);

  std::set<std::string> expected = before;
  if (row.image) expected.insert(row.map + ".bmp");
  EXPECT_EQ(Tree(dir.path()), expected) << "Varkel created or removed a file";
  if (row.image) CheckImage(row, ReadFile(dir.File(row.map + ".bmp")));
  if (row.file) {
    EXPECT_EQ(ReadFile(dir.File(row.map + ".tzk")), node_bytes) << "the node file changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInputTest, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<tRow>& info) { return info.param.name; });

}  // namespace
