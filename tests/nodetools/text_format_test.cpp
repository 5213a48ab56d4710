// The lengths and rises of the text reports: one decimal as printf writes it,
// the shortest decimal for huge values, and one spelling for NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "format/text_format.h"

namespace nodetools {
namespace {

TEST(TextFormat, LengthsAndRises) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    const char* length;
    const char* rise;
  } rows[] = {
      {0.0, "0.0", "level"},
      {12.25, "12.2", "rises 12.2"},  // round half to even, as printf does
      {-3.96, "-4.0", "falls 4.0"},
      {8e37, "8e+37", "rises 8e+37"},
      {nan, "nan", "height unknown"},
      {-nan, "nan", "height unknown"},  // a NaN with its sign bit set too
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FormatLength(row.value), row.length) << row.value;
    EXPECT_EQ(FormatRise(row.value), row.rise) << row.value;
  }
}

}  // namespace
}  // namespace nodetools
