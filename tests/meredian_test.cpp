// Meredian cell numbers, the per-cell count and the overfull-cell report.
#include "meredian.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "test_support.h"

namespace {

// Loading and counting run before the capture, so the returned text is the output of
// AnalyseMeredians alone. The table and the counts stay loaded afterwards, which lets a test
// inspect iMaxUsedNodes and Meredians until the next call.
std::string CountAndReport(const NodeFile& file) {
  LoadNodeTable(file);
  CountMeredians();
  return CaptureOutput(AnalyseMeredians).out;
}

int32_t CellOf(float coordinate) {
  int32_t iX = 0;
  int32_t iY = 0;
  VectorToMeredian(Vector(coordinate, 0, 0), iX, iY);
  return iX;
}

}  // namespace

// The expected cells fit adding 8192, rounding to the nearest integer and dividing by 256 towards
// zero. So -0.6 becomes 8191 and cell 31, while -0.5 becomes 8192 and cell 32. Division towards
// zero keeps -255 in cell 0, and -256 is the first to give -1. NaN, infinities and sums beyond
// int32_t give -2147483648 / 256 = -8388608.
TEST(MeredianTest, CellOfCoordinate) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float coordinate;
    int32_t cell;
  } cases[] = {
      {0.0f, 32},
      {-0.0f, 32},
      {-100.0f, 31},
      {1000.0f, 35},
      {-8192.0f, 0},
      {-0.6f, 31},
      {-0.5f, 32},
      {255.4f, 32},
      {255.5f, 33},
      {-8192.0f - 255.0f, 0},
      {-8192.0f - 256.0f, -1},
      {8191.4f, 63},
      {8191.5f, 64},
      {nan, -8388608},
      {inf, -8388608},
      {-inf, -8388608},
      {3e9f, -8388608},
      {2147475000.0f, 8388606},
      {2147483520.0f, -8388608},
  };
  for (const auto& c : cases) EXPECT_EQ(CellOf(c.coordinate), c.cell) << c.coordinate;
}

TEST(MeredianTest, BothAxesAndHeight) {
  int32_t iX = 0;
  int32_t iY = 0;
  // The height plays no part. For x, -100 + 8192 = 8092 lies in cell 31; for y, 1000 + 8192 = 9192
  // lies in cell 35.
  VectorToMeredian(Vector(-100, 1000, 12345), iX, iY);
  EXPECT_EQ(iX, 31);
  EXPECT_EQ(iY, 35);
  VectorToMeredian(Vector(0, 0, -9999), iX, iY);
  EXPECT_EQ(iX, 32);
  EXPECT_EQ(iY, 32);
}

TEST(MeredianTest, ReportsCellsOfAtLeastCapacityIncludingHighestSlot) {
  NodeFile full;
  NodeFile one_short;
  for (int32_t i = 0; i < 120; i++) full.Node(i, 10, 10);
  for (int32_t i = 0; i < 119; i++) one_short.Node(i, 10, 10);
  EXPECT_EQ(CountAndReport(full), "Too many nodes on meredians(32,32): 120 (max 120)\n");
  // This is the highest used slot, not a count, and it must be read before the next CountAndReport
  // loads another table. A total of 120 shows that slot 119 itself is counted.
  EXPECT_EQ(iMaxUsedNodes, 119);
  EXPECT_EQ(CountAndReport(one_short), "");
}

TEST(MeredianTest, ReportOrderAndCellsOutsideTheGrid) {
  NodeFile file;
  int32_t slot = 0;
  // Cell (5, 2) filled first in slot order, yet (3, 40) is reported first.
  for (int32_t i = 0; i < 121; i++) file.Node(slot++, 5 * 256 - 8192, 2 * 256 - 8192);
  // Adding 8192 gives 3 * 256 and 40 * 256, the lower corner of cell (3, 40). The report goes by
  // the first cell number before the second, so 3 precedes 5 although 40 is greater than 2.
  for (int32_t i = 0; i < 130; i++) file.Node(slot++, 3 * 256 - 8192, 40 * 256 - 8192);
  // Nodes beyond either edge of the grid are counted nowhere.
  for (int32_t i = 0; i < 130; i++) file.Node(slot++, 8191.5f, 0);
  for (int32_t i = 0; i < 130; i++) file.Node(slot++, 0, -8192.0f - 256.0f);
  for (int32_t i = 0; i < 130; i++) file.RawOrigin(slot++, FLOAT_NAN, 0, 0);
  // Unused slots are never counted.
  EXPECT_EQ(CountAndReport(file),
            "Too many nodes on meredians(3,40): 130 (max 120)\n"
            "Too many nodes on meredians(5,2): 121 (max 120)\n");
  // The nodes at x = 8191.5 work out to cell 64. If they were clamped to the grid instead of
  // dropped, they would show up here as 130.
  EXPECT_EQ(Meredians[63][32], 0);
  EXPECT_EQ(Meredians[32][32], 0);
}
