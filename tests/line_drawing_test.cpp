// Lines drawn from closed forms against the line loop written out step by
// step: the same pixels, byte for byte, and the same first index off the
// canvas with the same pixels set before it; layers drawn by bands on any
// number of threads against the loop run over the lines in order.
#include "line_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

#include "NodeMachine.h"
#include "bitmap.h"
#include "canvas_test.h"
#include "layers.h"
#include "line_reference.h"
#include "map_image.h"
#include "node_file.h"
#include "plot.h"
#include "test_support.h"
#include "walk_reference.h"
#include "xorshift32.h"

namespace {

bool UnderValgrind() {
#ifdef RUNNING_ON_VALGRIND
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}
const bool UNDER_VALGRIND = UnderValgrind();

// Long lines are cut short under valgrind, which runs the loop 50 times slower.
int64_t Scaled(int64_t steps) { return UNDER_VALGRIND ? steps / 16 : steps; }

using CanvasBytes = std::vector<uint8_t>;

CanvasBytes Background() { return CanvasBytes(CANVAS_BYTES, BACKGROUND_INDEX); }

std::string Name(tPixel a, tPixel b) {
  return "(" + std::to_string(a.column) + ", " + std::to_string(a.row) + ") to (" + std::to_string(b.column) + ", " +
         std::to_string(b.row) + ")";
}

// The first index where the canvas differs from `expected`, or -1.
int64_t FirstDifference(const CanvasBytes& expected) {
  const auto at = std::mismatch(expected.begin(), expected.end(), bmp_buffer);
  return at.first == expected.end() ? -1 : at.first - expected.begin();
}

// Lines drawn both ways over one canvas each, in turn, in changing
// colours: each line the same stop; at the end, the same pixels.
class LineComparison {
 public:
  LineComparison() : expected_(Background()) { std::memset(bmp_buffer, BACKGROUND_INDEX, CANVAS_BYTES); }
  ~LineComparison() { EXPECT_EQ(FirstDifference(expected_), -1) << "after " << lines_ << " lines"; }

  void Line(tPixel a, tPixel b) {
    const auto color = static_cast<uint8_t>(1 + lines_++ % 250);
    EXPECT_EQ(DrawLineUntilIndexOffCanvas(a, b, color), LiteralLine(a, b, expected_, color)) << Name(a, b);
  }

 private:
  CanvasBytes expected_;
  int32_t lines_ = 0;
};

class LineDrawingTest : public CanvasTest {
 protected:
  void SetUp() override { InitDebugBitmap(); }
  void TearDown() override {
    LayerDrawing = tLayerDrawing{};
    CanvasTest::TearDown();
  }
};

// A line that wraps from row to row: from a pixel on the canvas, `major`
// columns along x (to the right when `right`) and the rows that a slope of
// k / 2048 gives, plus `extra` rows, against the columns' direction (so the
// index creeps) or with it.
tPixel WrapEnd(tPixel a, int64_t major, int64_t k, int64_t extra, bool right, bool against) {
  const int64_t rows = major * k / 2048 + extra;
  const int64_t down = right == against ? -rows : rows;
  return {a.column + (right ? major : -major), a.row + down};
}

}  // namespace

TEST_F(LineDrawingTest, EdgesCornersAndCanvasEnds) {
  const std::vector<tPixel> points = {{0, 0},    {2047, 0},    {0, 2047},    {2047, 2047}, {1024, 0},
                                      {0, 1024}, {2047, 1024}, {1024, 2047}, {1, 1},       {2046, 2046}};
  LineComparison lines;
  for (const tPixel& a : points) {
    for (const tPixel& b : points) lines.Line(a, b);
  }
  // Ends whose index is 0 or 4194303 although the pixel lies off the
  // canvas, and ends one index past either end.
  const std::vector<tPixel> ends = {{2048, -1}, {-1, 2048},   {4095, 2046}, {-2048, 1},
                                    {0, -1},    {2048, 2047}, {-1, 0},      {2047, 2048}};
  for (const tPixel& a : ends) {
    for (const tPixel& b : points) {
      lines.Line(a, b);
      lines.Line(b, a);
    }
  }
}

TEST_F(LineDrawingTest, RandomLinesOnAndOffTheCanvas) {
  Xorshift32 random = SeededXorshift32(11);
  LineComparison lines;
  for (int k = 0; k < 400; k++) {
    const int32_t reach = k % 4 == 0 ? 40000 : 6000;
    const tPixel a{random.Between(-reach, reach), random.Between(-reach, reach)};
    const tPixel b{random.Between(-reach, reach), random.Between(-reach, reach)};
    lines.Line(a, b);
  }
  // The 32-bit extremes of a pixel: the loop stops at once, or soon.
  lines.Line({INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX});
  lines.Line({1000, 1000}, {INT32_MAX, 1000});
  lines.Line({1000, 1000}, {INT32_MIN, 999});
}

TEST_F(LineDrawingTest, WrappedLinesOfSlopesNearSmallFractionsOf2048) {
  // Slopes k / 2048 and a little off, in all four directions, with the
  // index creeping (against) or leaping (with the columns); many stay on
  // the canvas for their whole length, others leave it on either side.
  Xorshift32 random = SeededXorshift32(12);
  LineComparison lines;
  for (int64_t k = 1; k <= 6; k++) {
    for (const int64_t extra : {-2, -1, 0, 1, 3}) {
      for (const bool right : {true, false}) {
        for (const bool against : {true, true, false}) {
          const tPixel a{random.Between(0, 2047), random.Between(0, 2047)};
          const int64_t major = Scaled(random.Between(100000, 400000));
          lines.Line(a, WrapEnd(a, major, k, extra, right, against));
        }
      }
    }
  }
}

TEST_F(LineDrawingTest, WrappedLinesThatStayOnTheCanvas) {
  // Slope exactly -1 / 2048 (and near it) from the middle rows: the index
  // stays within a few thousand of where it started, for the whole line.
  LineComparison lines;
  constexpr int64_t ROW = 2048;
  for (const int64_t major : {Scaled(ROW * 150), Scaled(ROW * 150) + 7, Scaled(ROW * 97) - 5}) {
    for (const int64_t extra : {0, 1, -1}) {
      const tPixel a{700, 1000};
      lines.Line(a, WrapEnd(a, major, 1, extra, true, true));
      lines.Line(a, WrapEnd(a, major, 1, extra, false, true));
      lines.Line(WrapEnd(a, major, 1, extra, true, true), a);
    }
  }
}

namespace {

// Random lines between pixels that the loop draws without a stop: on the
// canvas (long, short, overlapping in many colours) and off it, wrapping,
// some of them drawn again later.
std::vector<tSlotLine> MakeLayer(uint32_t seed, int32_t count) {
  Xorshift32 random = SeededXorshift32(seed);
  std::vector<tSlotLine> lines;
  CanvasBytes scratch = Background();
  for (int32_t slot = 0; static_cast<int32_t>(lines.size()) < count && slot + 1 < NODE_SLOTS; slot += 2) {
    const tPixel a{random.Between(0, 2047), random.Between(0, 2047)};
    tPixel b{random.Between(0, 2047), random.Between(0, 2047)};
    switch (random.Between(0, 5)) {
      case 0:  // short, for dense overdraw
        b = {std::clamp<int64_t>(a.column + random.Between(-9, 9), 0, 2047),
             std::clamp<int64_t>(a.row + random.Between(-9, 9), 0, 2047)};
        break;
      case 1:  // wrapping, the index creeping
        b = WrapEnd(a, Scaled(random.Between(20000, 200000)), random.Between(1, 4), random.Between(-1, 1),
                    random.Between(0, 1) == 1, true);
        break;
      case 2:  // wrapping along one index row: a few thousand consecutive indices
        b = {a.column + random.Between(-5000, 5000), a.row};
        break;
      default: break;
    }
    if (LiteralLine(a, b, scratch, 0)) continue;  // a stop ends a layer before it is drawn
    NodePixels[slot] = a;
    NodePixels[slot + 1] = b;
    const auto color = static_cast<uint8_t>(random.Between(0, 40));
    lines.push_back({static_cast<uint16_t>(slot), static_cast<uint16_t>(slot + 1), color});
    if (random.Between(0, 3) == 0 && !LiteralLine(b, a, scratch, 0)) {
      lines.push_back({static_cast<uint16_t>(slot + 1), static_cast<uint16_t>(slot), 7});
    }
    if (random.Between(0, 4) == 0) {  // an earlier line again, in another colour
      tSlotLine again = lines[static_cast<std::size_t>(random.Between(0, static_cast<int32_t>(lines.size()) - 1))];
      again.color = static_cast<uint8_t>(again.color + 1);
      lines.push_back(again);
    }
  }
  return lines;
}

}  // namespace

TEST_F(LineDrawingTest, LayersByBandsOnAnyNumberOfThreads) {
  for (const uint32_t seed : {21u, 22u, 23u}) {
    const std::vector<tSlotLine> lines = MakeLayer(seed, UNDER_VALGRIND ? 150 : 1200);
    CanvasBytes expected = Background();
    for (const tSlotLine& l : lines) ASSERT_FALSE(LiteralLine(NodePixels[l.from], NodePixels[l.to], expected, l.color));
    for (const int32_t threads : {1, 2, 5, 32}) {
      for (const int64_t pixels_for_bands : {int64_t{0}, INT64_MAX}) {
        LayerDrawing = {pixels_for_bands, threads};
        std::memset(bmp_buffer, BACKGROUND_INDEX, CANVAS_BYTES);
        DrawSlotLines(lines, NodePixels);
        EXPECT_EQ(canvas_row_bytes, CANVAS_SIDE);
        EXPECT_EQ(FirstDifference(expected), -1)
            << "seed " << seed << ", " << threads << " threads, bands from " << pixels_for_bands << " pixels";
      }
    }
  }
}

TEST_F(LineDrawingTest, WrappedLinesCoveredByLaterOnes) {
  // The same creeping line from many starts, in alternating colours: each
  // covers most of the one before, and only the last drawing may show.
  std::vector<tSlotLine> lines;
  CanvasBytes expected = Background();
  for (int32_t i = 0; i < 40; i++) {
    const tPixel a{100 + 37 * i, 900 + 5 * i};
    const std::ptrdiff_t from = 2 * static_cast<std::ptrdiff_t>(i);
    NodePixels[from] = a;
    NodePixels[from + 1] = WrapEnd(a, Scaled(int64_t{2048} * 40) + i, 1, i % 3 - 1, i % 2 == 0, true);
    const auto color = static_cast<uint8_t>(20 + i % 2);
    lines.push_back({static_cast<uint16_t>(2 * i), static_cast<uint16_t>(2 * i + 1), color});
    ASSERT_FALSE(LiteralLine(NodePixels[from], NodePixels[from + 1], expected, color));
  }
  for (const int32_t threads : {1, 3}) {
    LayerDrawing = {0, threads};
    std::memset(bmp_buffer, BACKGROUND_INDEX, CANVAS_BYTES);
    DrawSlotLines(lines, NodePixels);
    EXPECT_EQ(FirstDifference(expected), -1) << threads << " threads";
  }
}

namespace {

// Random links over `count` nodes, a few of them long, and a start on slot 0.
NodeFile RandomMap(uint32_t seed, int32_t count) {
  Xorshift32 random = SeededXorshift32(seed);
  NodeFile file;
  for (int32_t i = 0; i < count; i++) {
    std::vector<int32_t> links;
    const int64_t degree = random.Between(0, 6);
    for (int64_t k = 0; k < degree; k++) links.push_back(static_cast<int32_t>(random.Between(0, count - 1)));
    file.Node(i, static_cast<float>(random.Between(-3000, 3000)), static_cast<float>(random.Between(-3000, 3000)))
        .Entries(i, links);
  }
  return file;
}

void ShadedCanvas() {
  InitDebugBitmap();
  MarkMeredians();
  MarkAxis();
}

// A run's canvas with every line drawn by the loop, the walk by the
// literal recursion.
CanvasBytes LiteralRun(float x, float y) {
  ShadedCanvas();
  CanvasBytes canvas(bmp_buffer, bmp_buffer + CANVAS_BYTES);
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    for (int32_t j = 0; j < NEIGHBOUR_SLOTS && Nodes[i].iNeighbour[j] >= 0; j++) {
      EXPECT_FALSE(LiteralLine(NodePixels[i], NodePixels[Nodes[i].iNeighbour[j]], canvas, LINK_INDEX));
    }
  }
  std::copy(canvas.begin(), canvas.end(), bmp_buffer);
  for (int32_t i = 0; i < iMaxUsedNodes; i++) DrawPoint(Nodes[i].origin, MARK_INDEX);
  CaptureOutput([&] { ReferencePlotConnectedNodes(x, y); });
  return {bmp_buffer, bmp_buffer + CANVAS_BYTES};
}

}  // namespace

TEST_F(LineDrawingTest, WholeRunsOnGeneratedMapsOnAnyNumberOfThreads) {
  for (const uint32_t seed : {31u, 32u}) {
    LoadNodeTable(RandomMap(seed, UNDER_VALGRIND ? 300 : 1500));
    FindMinMax();
    const float x = Nodes[0].origin.x;
    const float y = Nodes[0].origin.y;
    const CanvasBytes expected = LiteralRun(x, y);
    for (const tLayerDrawing drawing :
         {tLayerDrawing{INT64_MAX, 0}, tLayerDrawing{0, 1}, tLayerDrawing{0, 2}, tLayerDrawing{0, 9}}) {
      LayerDrawing = drawing;
      CaptureOutput([&] { DrawMapImage(tStartPosition{x, y}); });
      EXPECT_EQ(FirstDifference(expected), -1)
          << "seed " << seed << ", " << drawing.threads << " threads, bands from " << drawing.pixels_for_bands;
    }
  }
}
