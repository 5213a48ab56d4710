// The base layers: shaded bands, axis lines, links and node marks.
#include "layers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "NodeMachine.h"
#include "bitmap.h"
#include "canvas_test.h"
#include "plot.h"
#include "test_support.h"

namespace {

// A fresh canvas in the frame of `file`.
void Start(const NodeFile& file) {
  LoadNodeTable(file);
  FindMinMax();
  InitDebugBitmap();
}

uint8_t Pixel(int64_t column, int64_t row) { return bmp_buffer[row * CANVAS_SIDE + column]; }

int64_t IndexOf(float x, float y) { return RowOf(y, scale) * CANVAS_SIDE + ColumnOf(x, scale); }

uint8_t At(float x, float y) { return bmp_buffer[IndexOf(x, y)]; }

// The frame of nodes at (-600, -600) and (600, 600): 0.623 world units per
// pixel, world x (and y) -500, -200, 0, 200, 500 fall into columns (rows)
// 211, 693, 1013, 1334, 1815, of bands 30, 31, 32, 33, 34.
NodeFile SmallFrame() { return NodeFile().Node(0, -600, -600).Node(1, 600, 600).Node(2, 0, 0); }

using LayersTest = CanvasTest;

}  // namespace

TEST_F(LayersTest, BackgroundIndexAfterShadingAndAxes) {
  struct Probe {
    int64_t column, row;
    uint8_t index;
  };
  struct Case {
    const char* name;
    NodeFile file;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"axes in even bands",
       SmallFrame(),
       {
           {1815, 1815, 14},  // no odd band, no axis
           {693, 1815, 15},   // odd column band
           {1815, 1334, 15},  // odd row band
           {693, 1334, 16},   // two odd bands
           {1013, 1815, 16},  // x = 0 axis, no odd band
           {1013, 693, 17},   // x = 0 axis in an odd row band
           {1334, 1013, 17},  // y = 0 axis in an odd column band
           {1013, 1013, 18},  // both axes, no odd band
       }},
      // 148 world units per pixel: the axis column and row start in odd band 31.
      {"both axes in odd bands",
       NodeFile().Node(0, -100000, -100000).Node(1, 200000, 200000).Node(2, 0, 0),
       {
           {675, 675, 20},  // both axes, two odd bands
           {675, 672, 17},  // x = 0 axis, row band 30
           {675, 674, 18},  // x = 0 axis, row band 31
           {672, 675, 17},
           {674, 675, 18},
       }},
      // Here only the axis column starts in an odd band; row 676 is in band 32.
      {"one axis in an odd band",
       NodeFile().Node(0, -100000, -100020).Node(1, 200000, 200000).Node(2, 0, 0),
       {
           {675, 676, 19},  // both axes, one odd band
           {676, 676, 16},  // y = 0 axis, column band 32
           {678, 676, 17},  // y = 0 axis, column band 33
           {675, 678, 18},  // x = 0 axis, row band 33
       }},
  };
  for (const Case& c : cases) {
    Start(c.file);
    MarkMeredians();
    MarkAxis();
    for (const Probe& p : c.probes) {
      EXPECT_EQ(Pixel(p.column, p.row), p.index) << c.name << ": column " << p.column << ", row " << p.row;
    }
  }
}

TEST_F(LayersTest, BandsAreWholeColumnsAndRowsJudgedWhereTheyStart) {
  struct Case {
    const char* name;
    NodeFile file;
    int64_t plain;                // a column and row in an unshaded band
    std::vector<int64_t> shaded;  // columns (and rows) in odd bands
    std::vector<int64_t> unshaded;
  };
  const Case cases[] = {
      // Band 32 runs from -128 to 128: the pixels that hold -128 and 128 start
      // just below them, in bands 31 (shaded) and 32 (not).
      {"around zero", SmallFrame(), 1013, {693, 808, 1220, 1334}, {211, 809, 1219, 1815}},
      // Below -8192 - 128 the band numbers are negative; -1 and -3 are odd too.
      {"negative bands",
       NodeFile().Node(0, -9000, -9000).Node(1, -7800, -7800).Node(2, 0, 0),
       1174,
       {211, 853, 1815},
       {1174}},
  };
  for (const Case& c : cases) {
    Start(c.file);
    MarkMeredians();
    for (const int64_t band : c.shaded) {
      for (int64_t across = 0; across < CANVAS_SIDE; across++) {
        ASSERT_EQ(Pixel(band, across), Pixel(c.plain, across) + 1) << c.name << ": column " << band;
        ASSERT_EQ(Pixel(across, band), Pixel(across, c.plain) + 1) << c.name << ": row " << band;
      }
    }
    for (const int64_t band : c.unshaded) {
      for (int64_t across = 0; across < CANVAS_SIDE; across++) {
        ASSERT_EQ(Pixel(band, across), Pixel(c.plain, across)) << c.name << ": column " << band;
        ASSERT_EQ(Pixel(across, band), Pixel(across, c.plain)) << c.name << ": row " << band;
      }
    }
    EXPECT_EQ(Pixel(c.plain, c.plain), 14) << c.name;
  }
}

TEST_F(LayersTest, AxesOnlyWhereTheFrameSpansZero) {
  constexpr int64_t NONE = -1;
  struct Case {
    const char* name;
    NodeFile file;
    int64_t column, row;  // of the x = 0 and y = 0 lines
  };
  const Case cases[] = {
      {"every x 40 or more", NodeFile().Node(0, 40, -100).Node(1, 300, 100).Node(2, -5000, 0), NONE, 826},
      {"lowest x 10: line inside the margin", NodeFile().Node(0, 10, -100).Node(1, 300, 100).Node(2, 0, 0), 126, 756},
      {"every x -40 or less", NodeFile().Node(0, -300, -100).Node(1, -40, 100).Node(2, 0, 0), NONE, 826},
      {"every y 50 or more", NodeFile().Node(0, -100, 50).Node(1, 100, 300).Node(2, 0, 0), 852, NONE},
  };
  for (const Case& c : cases) {
    Start(c.file);
    MarkAxis();
    int64_t wrong = 0;
    for (int64_t row = 0; row < CANVAS_SIDE; row++) {
      for (int64_t column = 0; column < CANVAS_SIDE; column++) {
        const int expected = 14 + (column == c.column ? 2 : 0) + (row == c.row ? 2 : 0);
        if (Pixel(column, row) != expected) wrong++;
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST_F(LayersTest, LinksThenMarksOfTheSlotsBelowTheHighest) {
  Start(NodeFile()
            .Node(0, 0, 0, 0, {1, -1, 2})  // the entry after the first negative one is ignored
            .Node(1, 1000, 0, 0, {5000, 3})
            .Node(2, 0, 1000, 0, {4096, 2147483647})
            .Node(3, 1000, 1000, 0, {2, 0}));  // highest used slot: no mark, no links of its own
  EXPECT_EQ(CaptureOutput([] { PlotNodes(); }).err,
            "PlotNodes(): node 1 links to slot 5000, outside the node table; link skipped\n"
            "PlotNodes(): node 2 links to slot 4096, outside the node table; link skipped\n"
            "PlotNodes(): node 2 links to slot 2147483647, outside the node table; link skipped\n");

  EXPECT_EQ(At(500, 0), LINK_INDEX);     // 0 -> 1
  EXPECT_EQ(At(1000, 500), LINK_INDEX);  // 1 -> 3, into the highest slot, after a skipped entry
  EXPECT_EQ(At(0, 500), 14);             // 0 -> 2 comes after the end of the list
  EXPECT_EQ(At(500, 1000), 14);          // 3 -> 2
  EXPECT_EQ(At(500, 500), 14);           // 3 -> 0

  // Marks lie over the links that start and end under them.
  const std::pair<float, float> marked[] = {{0, 0}, {1000, 0}, {0, 1000}};
  for (const auto& [x, y] : marked) {
    const int64_t centre = IndexOf(x, y);
    for (const int64_t index : {centre, centre - 1, centre + 1, centre - 2048, centre + 2048}) {
      EXPECT_EQ(bmp_buffer[index], MARK_INDEX) << "mark of (" << x << ", " << y << ")";
    }
  }
  const int64_t highest = IndexOf(1000, 1000);
  EXPECT_EQ(bmp_buffer[highest], LINK_INDEX);
  EXPECT_EQ(bmp_buffer[highest - 2048], LINK_INDEX);
  EXPECT_EQ(bmp_buffer[highest - 1], 14);
  EXPECT_EQ(bmp_buffer[highest + 1], 14);
  EXPECT_EQ(bmp_buffer[highest + 2048], 14);
}

TEST_F(LayersTest, UnusedSlotBelowTheHighestIsDrawnAtItsStoredOrigin) {
  Start(NodeFile().Node(0, 0, 0, 0, {1}).Node(2, -500, -500));
  PlotNodes();
  // 32 world units inside the frame's top-right corner.
  EXPECT_EQ(Pixel(2021, 2021), MARK_INDEX);
  EXPECT_EQ(Pixel(2020, 2021), MARK_INDEX);
  EXPECT_EQ(At(5000, 5000), LINK_INDEX);
}
