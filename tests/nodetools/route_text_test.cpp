// The numbers route and reach append in place are the text of the shared
// formatters, on chosen and on random values.
#include "commands/route_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "format/text_format.h"

namespace {

// Checks the in-place append functions against the formatters that return a string, comparing text
// so that NaN and signed zero can be checked too. Chosen edge values come first, then values from
// fixed seeds, so each run repeats the same inputs. Raw bit patterns become numbers by copying the
// leading bytes of the 64-bit word, which on a little-endian machine are its low half when the
// number is a float.
template <typename Number>
Number FromBits(uint64_t bits) {
  Number value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::vector<double> Lengths() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> lengths = {0.0,
                                 -0.0,
                                 0.05,
                                 0.15,
                                 0.25,
                                 0.35,
                                 2.5,
                                 1e14 + 0.05,
                                 999999999999999.9,
                                 1e15,
                                 3e38,
                                 1e300,
                                 4e38,
                                 inf,
                                 -inf,
                                 std::nan(""),
                                 -std::nan(""),
                                 5e-324,
                                 -5.0,
                                 99999.0,
                                 123456789012345.0,
                                 999999999999999.0};
  std::mt19937_64 random(1);
  for (int i = 0; i < 5000; i++) {
    lengths.push_back(FromBits<double>(random()));
    lengths.push_back(std::ldexp(static_cast<double>(random() % 100000000), -static_cast<int>(random() % 40)));
    // Twentieths put many values on or beside a rounding tie at one decimal: 5 / 20 is exactly
    // 0.25.
    lengths.push_back(static_cast<double>(random() % 10000000) / 20);
  }
  return lengths;
}

TEST(RouteText, NumbersAreTheFormattersText) {
  for (double length : Lengths()) {
    // The leading "x" shows that appending keeps what the string already holds.
    std::string text = "x";
    nodetools::AppendLength(text, length);
    // Hexfloat prints the failing value exactly, where default streaming would round it to six
    // digits.
    EXPECT_EQ(text, "x" + nodetools::FormatLength(length)) << std::hexfloat << length;
    text = "x";
    nodetools::AppendDouble(text, length);
    EXPECT_EQ(text, "x" + nodetools::FormatDouble(length)) << std::hexfloat << length;
  }
  std::mt19937_64 random(2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Vector> positions = {{0, -0.0f, nan},
                                   {-nan, 1e-45f, 3.4e38f},
                                   {1e10f, 16777216, 0.1f},
                                   {99999, 100000, -100000},
                                   {-99999, 65536, -0.0f}};
  for (int i = 0; i < 5000; i++) {
    const auto bits = random();
    // The signed cast must come before the subtraction, or small remainders would wrap to huge
    // unsigned values. The third coordinate runs from -125000 to 124999.875 in eighths, each exact
    // in a float.
    positions.push_back({FromBits<float>(bits & 0xffffffff), FromBits<float>(bits >> 32),
                         static_cast<float>(static_cast<int64_t>(random() % 2000000) - 1000000) / 8});
  }
  for (const Vector& position : positions) {
    std::string text;
    nodetools::AppendPosition(text, position);
    EXPECT_EQ(text, nodetools::FormatPosition(position));
  }
}

}  // namespace
