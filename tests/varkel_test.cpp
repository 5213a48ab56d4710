// End-to-end runs of the built Varkel on node files in a temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "NodeMachine.h"
#include "bitmap.h"
#include "layers.h"
#include "map_image.h"
#include "plot.h"
#include "test_support.h"

namespace {

RunResult Varkel(const TempDir& dir, const std::vector<std::string>& args, const std::string& out_path = "") {
  return RunProgram(VARKEL_PROGRAM, args, dir.path(), out_path);
}

// Four nodes on a square with a fifth, the highest slot, in the middle:
// 0 -> 1, 1 -> 0 and 1 -> 2, 3 -> 2; nothing leads to 3.
NodeFile Square() {
  return NodeFile()
      .Node(0, 0, 0, 0, {1})
      .Node(1, 1000, 0, 0, {0, 2})
      .Node(2, 1000, 1000)
      .Node(3, 0, 1000, 0, {2})
      .Node(4, 500, 500);
}

// The canvas this process draws for `file` with the same layers, and the
// walk from (x, y) when `walk` is set.
std::string ExpectedCanvas(const NodeFile& file, bool walk = false, float x = 0, float y = 0) {
  LoadNodeTable(file);
  const std::optional<tStartPosition> start = walk ? std::optional(tStartPosition{x, y}) : std::nullopt;
  CaptureOutput([&] { DrawMapImage(start); });
  std::string canvas(reinterpret_cast<const char*>(bmp_buffer), CANVAS_BYTES);
  FreeCanvas();
  return canvas;
}

std::string Header() {
  uint8_t header[BITMAP_HEADER_BYTES];
  FormatBitmapHeader(header);
  return std::string(reinterpret_cast<const char*>(header), sizeof header);
}

// Palette index of world (x, y) in an image file, in the frame of the
// table that was decoded last.
uint8_t PixelAt(const std::string& image, float x, float y) {
  return static_cast<uint8_t>(
      image[1078 + static_cast<std::size_t>(RowOf(y, scale) * CANVAS_SIDE + ColumnOf(x, scale))]);
}

}  // namespace

TEST(VarkelTest, UsageErrors) {
  TempDir dir;
  Square().Write(dir.File("map.tzk"));
  const std::vector<std::string> word_lists[] = {{}, {"map", "1"}, {"map", "1", "2", "3"}};
  for (const auto& args : word_lists) {
    const RunResult r = Varkel(dir, args);
    EXPECT_EQ(r.out, VARKEL_BANNER) << args.size() << " words";
    EXPECT_EQ(r.err, std::string("Usage is ") + VARKEL_PROGRAM + " mapname [x y]\n") << args.size() << " words";
    EXPECT_EQ(r.status, 1) << args.size() << " words";
    EXPECT_EQ(dir.List(), std::vector<std::string>{"map.tzk"});
  }
}

TEST(VarkelTest, PlainRunWritesTheBaseLayers) {
  TempDir dir;
  Square().Write(dir.File("map.tzk"));
  const RunResult r = Varkel(dir, {"map"});
  EXPECT_EQ(r.out, VARKEL_BANNER + Loaded(4));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"map.bmp", "map.tzk"}));

  const std::string image = ReadFile(dir.File("map.bmp"));
  ASSERT_EQ(image.size(), IMAGE_BYTES);
  EXPECT_EQ(image.substr(0, 1078), Header());
  const std::string expected = ExpectedCanvas(Square());  // also leaves the frame for PixelAt
  EXPECT_TRUE(image.substr(1078) == expected);
  EXPECT_EQ(PixelAt(image, 0, 0), MARK_INDEX);
  EXPECT_EQ(PixelAt(image, 500, 0), LINK_INDEX);
  EXPECT_EQ(PixelAt(image, 1000, 500), LINK_INDEX);
  EXPECT_EQ(PixelAt(image, 500, 1000), LINK_INDEX);
  EXPECT_NE(PixelAt(image, 500, 500), MARK_INDEX);  // the highest slot has no mark
}

TEST(VarkelTest, RunWithStartPositionColoursWhatItReaches) {
  TempDir dir;
  Square().Write(dir.File("map.tzk"));
  const RunResult r = Varkel(dir, {"map", "0", "0"});
  EXPECT_EQ(r.out, VARKEL_BANNER + Loaded(4) +
                       "All nodes connected to (0,0,*) have been drawn in colors.\n"
                       "   The longest path has 2 nodes. There are 1 nodes unreachable from this node.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);

  const std::string image = ReadFile(dir.File("map.bmp"));
  ASSERT_EQ(image.size(), IMAGE_BYTES);
  EXPECT_EQ(image.substr(0, 1078), Header());
  const std::string expected = ExpectedCanvas(Square(), true, 0, 0);
  EXPECT_TRUE(image.substr(1078) == expected);
  EXPECT_EQ(PixelAt(image, 500, 0), 20);
  EXPECT_EQ(PixelAt(image, 1000, 500), 20);
  EXPECT_EQ(PixelAt(image, 500, 1000), LINK_INDEX);  // 3 -> 2 is not reached
  EXPECT_EQ(PixelAt(image, 0, 0), 20);               // the walk redraws the start's mark centre
}

TEST(VarkelTest, StartWordsAreReadAsDecimalIntegers) {
  TempDir dir;
  NodeFile().Node(0, 11, -1, 0, {1}).Node(1, 100, 100).Node(2, 0, 0).Write(dir.File("map.tzk"));
  const std::string found =
      " have been drawn in colors.\n"
      "   The longest path has 1 nodes. There are 0 nodes unreachable from this node.\n";
  struct Case {
    std::string x, y;
    std::string out;  // after the count line
    std::string err;
  };
  const Case cases[] = {
      // 12.7 reads as 12 (within one unit of 11), a word as 0.
      {"12.7", "abc", "All nodes connected to (12,0,*)" + found, ""},
      {"+11", "-1xyz", "All nodes connected to (11,-1,*)" + found, ""},
      {" -5", "12", "", "Cannot find nodes (-5,12,*)\n"},
      {"99999999999", "-99999999999", "", "Cannot find nodes (2147483648,-2147483648,*)\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = Varkel(dir, {"map", c.x, c.y});
    EXPECT_EQ(r.out, VARKEL_BANNER + Loaded(2) + c.out) << c.x << " " << c.y;
    EXPECT_EQ(r.err, c.err) << c.x << " " << c.y;
    EXPECT_EQ(r.status, 0) << c.x << " " << c.y;
  }
}

TEST(VarkelTest, StartFarFromEveryNodeLeavesTheImageUncoloured) {
  TempDir dir;
  Square().Write(dir.File("map.tzk"));
  ASSERT_EQ(Varkel(dir, {"map"}).status, 0);
  const std::string plain = ReadFile(dir.File("map.bmp"));
  const RunResult r = Varkel(dir, {"map", "5000", "-7000"});
  EXPECT_EQ(r.out, VARKEL_BANNER + Loaded(4));
  EXPECT_EQ(r.err, "Cannot find nodes (5000,-7000,*)\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(ReadFile(dir.File("map.bmp")) == plain);
}

TEST(VarkelTest, EntriesOutsideTheNodeTable) {
  TempDir dir;
  NodeFile().Node(0, 0, 0, 0, {4096, 1}).Node(1, 100, 0).Node(2, 50, 50).Write(dir.File("map.tzk"));
  const std::string skipped = "PlotNodes(): node 0 links to slot 4096, outside the node table; link skipped\n";
  const RunResult plain = Varkel(dir, {"map"});
  EXPECT_EQ(plain.err, skipped);
  EXPECT_EQ(plain.status, 0);
  // The walk skips the entry without a word.
  const RunResult walked = Varkel(dir, {"map", "0", "0"});
  EXPECT_EQ(walked.out, VARKEL_BANNER + Loaded(2) +
                            "All nodes connected to (0,0,*) have been drawn in colors.\n"
                            "   The longest path has 1 nodes. There are 0 nodes unreachable from this node.\n");
  EXPECT_EQ(walked.err, skipped);
  EXPECT_EQ(walked.status, 0);
}

TEST(VarkelTest, PixelsOffTheCanvasStopBeforeTheImageIsWritten) {
  struct Case {
    const char* name;
    NodeFile file;
    std::vector<std::string> args;
    std::string index;
  };
  const Case cases[] = {
      // The mark of slot 0: column and row both INT32_MIN.
      {"coordinates that are not numbers",
       NodeFile().RawOrigin(0, FLOAT_NAN, FLOAT_NAN, 0).Node(1, 100, 100).Node(2, 0, 0),
       {"map"},
       "-4400193994752"},
      // The link 0 -> 2 heads for column INT32_MIN along row 395 and leaves
      // the canvas below index 0.
      {"huge coordinate", NodeFile().Node(0, 0, 0, 0, {2}).Node(1, 100, 100).Node(2, 1e30f, 0), {"map"}, "-1"},
      // The links are drawn in slot order before any walk: 0 -> 2 runs straight
      // down from column 395 and stops first, although the walk from slot 0
      // would draw it again and 1 -> 3 (up to the unused-slot origin) leaves
      // the canvas too.
      {"first link off the canvas in slot order",
       NodeFile().Node(0, 0, 0, 0, {2}).Node(1, 100, 100, 0, {3}).Node(2, 0, -100000),
       {"map", "0", "0"},
       "-1653"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.file.Write(dir.File("map.tzk"));
    const RunResult r = Varkel(dir, c.args);
    EXPECT_EQ(r.out, VARKEL_BANNER + Loaded(2)) << c.name;
    EXPECT_EQ(r.err, BadIndex(c.index)) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(dir.List(), std::vector<std::string>{"map.tzk"}) << c.name;
  }
}

TEST(VarkelTest, OutputFailuresEndWithStatusOne) {
  struct Case {
    const char* name;
    void (*prepare)(const TempDir& dir);
    std::string out_path;
    std::string err;
  };
  const Case cases[] = {
      {"image path is a directory", [](const TempDir& d) { std::filesystem::create_directory(d.File("map.bmp")); }, "",
       "TELU: WriteDebugBitmap(): unable to open BMP file!\n"},
      {"image device is full",
       [](const TempDir& d) { std::filesystem::create_symlink("/dev/full", d.File("map.bmp")); }, "",
       "WriteDebugBitmap(): unable to write BMP file map.bmp!\n"},
      {"standard output is full", [](const TempDir&) {}, "/dev/full", "Error writing standard output\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Square().Write(dir.File("map.tzk"));
    c.prepare(dir);
    const RunResult r = Varkel(dir, {"map", "0", "0"}, c.out_path);
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
  }
}

TEST(VarkelTest, RefusedNodeFiles) {
  struct Case {
    const char* name;
    bool present;
    NodeFile file;
    std::string err;
  };
  const Case cases[] = {
      {"missing", false, NodeFile(), "Cannot open file map.tzk\n"},
      {"version 2", true, NodeFile().Version(2), "Node file map.tzk has version 2, expected 1\n"},
      {"truncated", true, NodeFile().Length(3), Truncated(3)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.present) c.file.Write(dir.File("map.tzk"));
    const RunResult r = Varkel(dir, {"map", "0", "0"});
    EXPECT_EQ(r.out, VARKEL_BANNER) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(dir.List().size(), c.present ? 1u : 0u) << c.name;
  }
}

TEST(VarkelTest, LongMapNameWithDirectories) {
  TempDir dir;
  // 300 characters in all, spread over directories to stay within file-name limits.
  const std::string sub(99, 'd');
  std::filesystem::create_directories(dir.File(sub + "/" + sub));
  const std::string map = sub + "/" + sub + "/" + std::string(100, 'm');
  ASSERT_EQ(map.size(), 300u);
  Square().Write(dir.File(map + ".tzk"));
  const RunResult r = Varkel(dir, {map});
  EXPECT_EQ(r.out, VARKEL_BANNER + Loaded(4));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::filesystem::file_size(dir.File(map + ".bmp")), IMAGE_BYTES);
}
