// Vector arithmetic and comparison.
#include "vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VectorTest, DifferenceIsComponentWise) {
  // Halves are exact in binary floating point, so these differences can be compared without a
  // tolerance.
  const Vector d = Vector(1, 2, 3) - Vector(0.5f, 0.5f, 0.5f);
  EXPECT_EQ(d.x, 0.5f);
  EXPECT_EQ(d.y, 1.5f);
  EXPECT_EQ(d.z, 2.5f);
}

TEST(VectorTest, LengthSumsSquaresInDouble) {
  EXPECT_EQ(Vector(3, 4, 0).Length(), 5.0f);
  // The squares overflow a float but not a double.
  EXPECT_EQ(Vector(3e19f, 4e19f, 0).Length(), 5e19f);
  EXPECT_EQ(Vector(0, 0, -2).Length(), 2.0f);
}

TEST(VectorTest, ComparisonIsExactFloatEquality) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(Vector(0, 0, 0) == Vector(-0.0f, 0, 0));
  // NaN is unequal even to itself, so a vector holding one differs from an identical copy.
  EXPECT_FALSE(Vector(nan, 0, 0) == Vector(nan, 0, 0));
  EXPECT_TRUE(Vector(nan, 0, 0) != Vector(nan, 0, 0));
  // Only z differs, so a comparison that stopped after x and y would fail here.
  EXPECT_TRUE(Vector(9999, 9999, 9998) != Vector(9999, 9999, 9999));
  EXPECT_FALSE(Vector(9999, 9999, 9999) != Vector(9999, 9999, 9999));
}
