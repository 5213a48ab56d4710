// The plot frame and the two drawing primitives: exact frame values, pixel
// lists of lines, node marks at the canvas ends, and the stop for pixels
// that fall off the canvas.
#include "plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NodeMachine.h"
#include "bitmap.h"
#include "canvas_test.h"
#include "line_reference.h"
#include "test_support.h"
#include "xorshift32.h"

namespace {

using Pixels = std::vector<std::pair<int64_t, int64_t>>;  // (column, row)

// Stands in a mark's column for "do not check this slot"; the real centres in the tables are never
// negative.
constexpr int64_t NONE = -1;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The two-node frame: (-1000, -500) and (1000, 500) scanned, scale about 1.018.
void UseTwoNodeFrame() {
  // Slot 2 is the highest in use and is not scanned, so its 5000s leave the frame alone. The table
  // has to be loaded before FindMinMax() derives the frame from it.
  LoadNodeTable(NodeFile().Node(0, -1000, -500).Node(1, 1000, 500).Node(2, 5000, 5000));
  FindMinMax();
}

// A world position inside pixel (column, row) of the current frame, half a
// pixel away from its edges.
Vector AtPixel(int64_t column, int64_t row) {
  // The conversion to pixels truncates toward zero, so a negative pixel needs its half taken away:
  // -1 becomes -1.5 and truncates back to -1, while -0.5 would land in pixel 0.
  const auto centre = [](int64_t p) { return static_cast<float>(p) + (p < 0 ? -0.5f : 0.5f); };
  return Vector(minx + centre(column) * scale, miny + centre(row) * scale, 0.0f);
}

// Sorted because Painted() reports in canvas order; the order in which a line sets its pixels is
// lost here. A column outside 0 to 2047 simply carries into a neighbouring row.
std::vector<int64_t> Indices(const Pixels& pixels) {
  std::vector<int64_t> indices;
  for (const auto& [column, row] : pixels) indices.push_back(row * CANVAS_SIDE + column);
  std::sort(indices.begin(), indices.end());
  return indices;
}

// Indices of the canvas that hold `color`, in increasing order.
std::vector<int64_t> Painted(uint8_t color) {
  // Scans the whole canvas, so stray pixels show up too. The canvas must exist, and `color` must
  // differ from the background.
  std::vector<int64_t> indices;
  for (std::size_t i = 0; i < CANVAS_BYTES; i++) {
    if (bmp_buffer[i] == color) indices.push_back(static_cast<int64_t>(i));
  }
  return indices;
}

using PlotTest = CanvasTest;

}  // namespace

TEST_F(PlotTest, Frames) {
  struct Frame {
    float minx, miny, maxx, maxy, scalex, scaley, scale;
  };
  struct Case {
    const char* name;
    NodeFile file;
    Frame frame;
    // For two nodes, slot 0 has column (-1000 + 1032) / 1.0178906 = 31.4, cut to 31. Slots past
    // the end of the list go unchecked.
    Pixels marks;  // centres of the marks of slots 0, 1, ... (NONE: not checked)
  };
  // The extremes start from 9999 (minimum) and -9999 (maximum). With nothing scanned they stay
  // crossed and the scales turn negative; with all coordinates at -20000 the maximum stays -9999,
  // giving -9967. An unused slot below the highest counts as a node at 9999.
  const Case cases[] = {
      {"two nodes",
       NodeFile().Node(0, -1000, -500).Node(1, 1000, 500).Node(2, 5000, 5000),
       {-1032, -532, 1032, 532, 1.0078125f, 0.51953125f, 0x1.04947ap+0f /* 1.0178906 */},
       {{31, 31}, {1996, 1013}}},
      {"one scanned slot",
       NodeFile().Node(0, 5, 7).Node(1, -3000, 3000),
       {-27, -25, 37, 39, 0.03125f, 0.03125f, 0x1.028f5cp-5f /* 0.0315625 */},
       {{1013, 1013}}},
      {"no scanned slot",
       NodeFile().Node(0, 5, 5),
       {9967, 9967, -9967, -9967, -9.7333984375f, -9.7333984375f, -0x1.3a955cp+3f /* -9.8307323 */},
       {}},
      {"unused slot below the highest",
       NodeFile().Node(0, 0, 0).Node(2, -500, -500),
       {-32, -32, 10031, 10031, 4.91357421875f, 4.91357421875f, 0x1.3d9d0ap+2f},
       {{6, 6}, {2021, 2021}}},
      {"coordinates that are not numbers",
       NodeFile().RawOrigin(0, FLOAT_NAN, FLOAT_NAN, 0).Node(1, 5, 7).Node(2, 0, 0),
       {-27, -25, 37, 39, 0.03125f, 0.03125f, 0x1.028f5cp-5f},
       {{NONE, NONE}, {1013, 1013}}},
      {"start values take part",
       NodeFile().Node(0, -20000, -20000).Node(1, 0, 0),
       {-20032, -20032, -9967, -9967, 4.91455078125f, 4.91455078125f, 0x1.3dad34p+2f},
       {{6, 6}}},
  };
  for (const Case& c : cases) {
    LoadNodeTable(c.file);
    FindMinMax();
    // Compared exactly, not within a tolerance: reordering the float arithmetic of the frame can
    // fail these checks.
    EXPECT_EQ(minx, c.frame.minx) << c.name;
    EXPECT_EQ(miny, c.frame.miny) << c.name;
    EXPECT_EQ(maxx, c.frame.maxx) << c.name;
    EXPECT_EQ(maxy, c.frame.maxy) << c.name;
    EXPECT_EQ(scalex, c.frame.scalex) << c.name;
    EXPECT_EQ(scaley, c.frame.scaley) << c.name;
    EXPECT_EQ(scale, c.frame.scale) << c.name;
    for (std::size_t slot = 0; slot < c.marks.size(); slot++) {
      const auto [column, row] = c.marks[slot];
      // A mark at coordinates that are not numbers would end the process instead of painting.
      if (column == NONE) continue;
      // A fresh canvas for each mark, so that Painted() finds this one alone.
      InitDebugBitmap();
      DrawPoint(Nodes[slot].origin, 5);
      const int64_t centre = row * CANVAS_SIDE + column;
      // A mark is a plus of five pixels; 2048 is the distance between one row and the next. The
      // list must be in increasing order.
      EXPECT_EQ(Painted(5), (std::vector<int64_t>{centre - 2048, centre - 1, centre, centre + 1, centre + 2048}))
          << c.name << ", mark of slot " << slot;
    }
  }
}

TEST_F(PlotTest, WorldToPixel) {
  UseTwoNodeFrame();
  // The pixel expected both for NaN and for a quotient outside the 32-bit range.
  constexpr int64_t INVALID = std::numeric_limits<int32_t>::min();
  struct Case {
    float coordinate;
    int64_t pixel;
  };
  // Offsets count from minx = -1032: -1033.1 gives -1.1 / 1.0179 = -1.08, cut to -1. 2.2e9 still
  // gives about 2.16e9 after the division, above 2147483647.
  const Case columns[] = {
      {-1000, 31},       {1000, 1996},
      {-1032.5f, 0},  // less than one pixel left of minx truncates toward zero
      {-1033.1f, -1},    {2e9f, 1964848762},
      {2.2e9f, INVALID},  // leaves the 32-bit range
      {-1e30f, INVALID}, {std::numeric_limits<float>::infinity(), INVALID},
      {NaN, INVALID},
  };
  for (const Case& c : columns) EXPECT_EQ(ColumnOf(c.coordinate, scale), c.pixel) << c.coordinate;
  const Case rows[] = {{-500, 31}, {500, 1013}, {-532.5f, 0}, {-533.1f, -1}, {3e9f, INVALID}, {NaN, INVALID}};
  for (const Case& c : rows) EXPECT_EQ(RowOf(c.coordinate, scale), c.pixel) << c.coordinate;
}

TEST_F(PlotTest, LinePixels) {
  UseTwoNodeFrame();
  struct Case {
    std::pair<int64_t, int64_t> from, to;
    Pixels pixels;
  };
  // The longer axis advances one pixel per step, both ends included, and the other takes the
  // nearest pixel: from (0,0) to (5,2) the rows 0, 0.4, 0.8, 1.2, 1.6, 2 become 0, 0, 1, 1, 2, 2.
  const Case cases[] = {
      {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      // At a tie the minor coordinate steps at once, so the direction matters.
      {{0, 0}, {2, 1}, {{0, 0}, {1, 1}, {2, 1}}},
      {{2, 1}, {0, 0}, {{2, 1}, {1, 0}, {0, 0}}},
      {{7, 7}, {7, 7}, {{7, 7}}},
      {{3, 0}, {1, 5}, {{3, 0}, {3, 1}, {2, 2}, {2, 3}, {1, 4}, {1, 5}}},
      {{10, 4}, {10, 0}, {{10, 4}, {10, 3}, {10, 2}, {10, 1}, {10, 0}}},
      {{2000, 2047}, {1996, 2047}, {{1996, 2047}, {1997, 2047}, {1998, 2047}, {1999, 2047}, {2000, 2047}}},
      // Columns past the right edge land on the row above.
      {{2046, 5}, {2049, 5}, {{2046, 5}, {2047, 5}, {0, 6}, {1, 6}}},
      {{1, 6}, {-2, 6}, {{1, 6}, {0, 6}, {2047, 5}, {2046, 5}}},
  };
  for (const Case& c : cases) {
    InitDebugBitmap();
    DrawLineInDebugBitmap(AtPixel(c.from.first, c.from.second), AtPixel(c.to.first, c.to.second), 9);
    EXPECT_EQ(Painted(9), Indices(c.pixels))
        << "(" << c.from.first << "," << c.from.second << ") to (" << c.to.first << "," << c.to.second << ")";
  }
}

TEST_F(PlotTest, MarksAtTheCanvasEnds) {
  UseTwoNodeFrame();
  struct Case {
    std::pair<int64_t, int64_t> centre;
    Pixels pixels;
  };
  // Arms whose index falls outside the canvas are dropped without stopping the process, as long as
  // the centre is on it. At (0,0) the left arm (-1) and the lower one (-2048) vanish, but at
  // (2047,0) the right arm has index 2048, which is (0,1).
  const Case cases[] = {
      {{0, 0}, {{0, 0}, {1, 0}, {0, 1}}},
      {{2047, 2047}, {{2047, 2047}, {2046, 2047}, {2047, 2046}}},
      {{2047, 0}, {{2047, 0}, {2046, 0}, {2047, 1}, {0, 1}}},
      {{0, 2047}, {{0, 2047}, {1, 2047}, {0, 2046}, {2047, 2046}}},
      // The side neighbours wrap onto the next and the previous row.
      {{2047, 5}, {{2047, 5}, {2046, 5}, {2047, 6}, {2047, 4}, {0, 6}}},
      {{0, 5}, {{0, 5}, {1, 5}, {0, 6}, {0, 4}, {2047, 4}}},
  };
  for (const Case& c : cases) {
    InitDebugBitmap();
    DrawPoint(AtPixel(c.centre.first, c.centre.second), 33);
    EXPECT_EQ(Painted(33), Indices(c.pixels)) << "centre (" << c.centre.first << "," << c.centre.second << ")";
  }
}

TEST_F(PlotTest, PixelsOffTheCanvasStopTheProcess) {
  UseTwoNodeFrame();
  struct Case {
    const char* name;
    Vector from, to;
    // Computed as row * 2048 + column: (5,-1) gives 5 - 2048, and row 2048 starts at 2048 * 2048 =
    // 4194304.
    int64_t index;  // first pixel off the canvas
  };
  const Case lines[] = {
      {"start pixel below the canvas", AtPixel(0, -1), AtPixel(0, 0), -2048},
      {"down through the bottom edge", AtPixel(5, 5), AtPixel(5, -3), 5 - 2048},
      {"up through the top edge", AtPixel(2040, 2046), AtPixel(2040, 2050), 4194304 + 2040},
      {"left along row 0", AtPixel(5, 0), AtPixel(-3, 0), -1},
      // The end's column is INT32_MIN: the line runs left along its row, through
      // all the rows below, until the index passes 0.
      {"towards a coordinate that is not a number", AtPixel(10, 10), Vector(NaN, AtPixel(0, 10).y, 0), -1},
  };
  for (const Case& c : lines) {
    // Without a canvas the call would only complain about the NULL buffer and return, never
    // reaching the index check.
    InitDebugBitmap();
    EXPECT_EXIT(DrawLineInDebugBitmap(c.from, c.to, 0), testing::ExitedWithCode(1), testing::StrEq(BadIndex(c.index)))
        << c.name;
  }

  // Held in 64 bits because int32_min * 2048 + int32_min is -4400193994752, far outside 32 bits.
  const int64_t int32_min = std::numeric_limits<int32_t>::min();
  // Marks have no second end, so `to` stays empty. The centre alone decides: at (3,-1) the upper
  // arm would be on the canvas, yet the process stops.
  const Case marks[] = {
      {"centre below the canvas", AtPixel(3, -1), {}, 3 - 2048},
      {"centre above the canvas", AtPixel(0, 2048), {}, 4194304},
      {"x not a number", Vector(NaN, AtPixel(0, 10).y, 0), {}, int64_t{10} * 2048 + int32_min},
      {"nothing a number", Vector(NaN, NaN, NaN), {}, int32_min * 2048 + int32_min},
  };
  for (const Case& c : marks) {
    InitDebugBitmap();
    EXPECT_EXIT(DrawPoint(c.from, 5), testing::ExitedWithCode(1), testing::StrEq(BadIndex(c.index))) << c.name;
  }
}

TEST_F(PlotTest, DrawingWithoutCanvasOnlyComplains) {
  UseTwoNodeFrame();
  // No InitDebugBitmap() here, on purpose. Each call complains once, not once per pixel, and
  // DrawPoint() gives the same message as the line.
  const RunResult drawing = CaptureOutput([] {
    DrawPoint(AtPixel(3, 3), 5);
    DrawLineInDebugBitmap(AtPixel(0, 0), AtPixel(9, 9), 0);
  });
  EXPECT_EQ(drawing.err,
            "DrawLineInDebugBitmap(): function called with NULL BMP buffer!\n"
            "DrawLineInDebugBitmap(): function called with NULL BMP buffer!\n");
  EXPECT_EQ(bmp_buffer, nullptr);
}

namespace {}  // namespace

TEST_F(PlotTest, LinesMatchTheTextbookMethod) {
  // A fixed seed, so each run draws the same lines and a failing `k` can be repeated.
  Xorshift32 random = SeededXorshift32(7);
  const auto coordinate = [&random](int32_t low, int32_t high) { return int64_t{random.Between(low, high)}; };
  std::vector<uint8_t> expected(CANVAS_BYTES, BACKGROUND_INDEX);
  InitDebugBitmap();
  // Lines on the canvas, overlapping in many colours: same pixels, same order.
  for (int k = 0; k < 3000; k++) {
    // Every third line may cross the whole canvas; the others stay in a box of 40 pixels a side.
    // Start plus offset never exceeds (2047 - span) + span = 2047.
    const int32_t span = k % 3 == 0 ? 2047 : 40;
    const int64_t x = coordinate(0, 2047 - span), y = coordinate(0, 2047 - span);
    const tPixel a{x + coordinate(0, span), y + coordinate(0, span)};
    const tPixel b{x + coordinate(0, span), y + coordinate(0, span)};
    // Wraps at 256, so colours repeat; neighbouring lines still differ, and an overlap shows which
    // was drawn last.
    const auto color = static_cast<uint8_t>(k);
    // LiteralLine() paints the reference into `expected`; a result here would mean that a line
    // left the canvas.
    ASSERT_FALSE(LiteralLine(a, b, expected.data(), color));
    DrawLineBetweenPixels(a, b, color);
  }
  // Must come before the next loop, which hands `expected` to LiteralLine() again.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bmp_buffer));
  // Lines with an end off the canvas: the same first index off it.
  for (int k = 0; k < 3000; k++) {
    const tPixel a{coordinate(-3000, 5000), coordinate(-3000, 5000)};
    const tPixel b{coordinate(-3000, 5000), coordinate(-3000, 5000)};
    // An end outside the canvas does not by itself give an index off it: column -5 of row 10 is
    // index 20475. Both sides must then agree that there is none.
    EXPECT_EQ(FirstIndexOffCanvas(a, b), LiteralLine(a, b, expected.data(), 0)) << k;
  }
}
