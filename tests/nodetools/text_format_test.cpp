// The lengths and rises of the text reports: one decimal as printf writes it,
// the shortest decimal for huge values, and one spelling for NaN.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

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
      {0.0, "0.0", "level"},          {12.25, "12.2", "rises 12.2"},  // round half to even, as printf does
      {-3.96, "-4.0", "falls 4.0"},   {8e37, "8e+37", "rises 8e+37"},
      {nan, "nan", "height unknown"}, {-nan, "nan", "height unknown"},  // a NaN with its sign bit set too
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FormatLength(row.value), row.length) << row.value;
    EXPECT_EQ(FormatRise(row.value), row.rise) << row.value;
  }
}

template <typename Number>
std::string ToChars(Number value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The shortest-digit formatter (shared with the page's WebAssembly core,
// whose library lacks floating-point to_chars) prints what the native
// std::to_chars prints: on every kind of bit pattern (zeros, subnormals,
// powers of ten where fixed and scientific spellings trade places, the
// largest values, random bits) of floats and doubles.
TEST(TextFormat, ShortestDigitsAsToCharsPrintsThem) {
  std::mt19937_64 random(20270102);
  std::vector<double> doubles = {0.0,
                                 -0.0,
                                 1.0,
                                 0.1,
                                 100000.0,
                                 123456.0,
                                 1e15,
                                 1e16,
                                 1e21,
                                 1e22,
                                 1e-5,
                                 1e-4,
                                 0.001,
                                 5e-324,
                                 2.2250738585072014e-308,
                                 1.7976931348623157e308,
                                 -1e-300,
                                 9999.0,
                                 547.8123456789};
  for (int k = -30; k <= 30; k++) {
    doubles.push_back(std::pow(10.0, k));
    doubles.push_back(1.5 * std::pow(10.0, k));
  }
  for (int n = 0; n < 200000; n++) {
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) doubles.push_back(value);
    doubles.push_back(static_cast<double>(random() % 100000000) / static_cast<double>(1 + random() % 10000));
  }
  for (const double value : doubles) {
    ASSERT_EQ(FormatDouble(value), ToChars(value)) << std::bit_cast<uint64_t>(value);
    const float single = static_cast<float>(value);
    if (std::isnan(single)) continue;
    ASSERT_EQ(FormatFloat(single), ToChars(single)) << std::bit_cast<uint32_t>(single);
    double decimal = 0;
    const std::string text = ToChars(single);
    std::from_chars(text.data(), text.data() + text.size(), decimal);
    ASSERT_EQ(std::bit_cast<uint64_t>(ShortestDecimal(single)), std::bit_cast<uint64_t>(decimal)) << text;
  }
  // Every whole float around the five-digit ones.
  for (int32_t whole = -120000; whole <= 120000; whole++) {
    const auto value = static_cast<float>(whole);
    ASSERT_EQ(FormatFloat(value), ToChars(value)) << whole;
  }
  EXPECT_EQ(FormatFloat(-0.0f), "-0");
  for (int n = 0; n < 200000; n++) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (std::isnan(value)) continue;
    ASSERT_EQ(FormatFloat(value), ToChars(value)) << std::bit_cast<uint32_t>(value);
  }
  EXPECT_EQ(FormatDouble(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(FormatDouble(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(FormatFloat(std::numeric_limits<float>::quiet_NaN()), "nan");
}

// One decimal, as printf rounds it (exactly, ties to even), on random values.
TEST(TextFormat, OneDecimalAsPrintfWritesIt) {
  std::mt19937_64 random(7);
  for (int n = 0; n < 100000; n++) {
    const double value = static_cast<double>(static_cast<int64_t>(random() % 2000000000) - 1000000000) / 400.0 +
                         (n % 3 == 0 ? std::ldexp(static_cast<double>(random() % 1024), -12) : 0.0);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    ASSERT_EQ(FormatLength(value), text) << value;
  }
  // Whole values, below where the shortest decimal takes over.
  std::vector<double> wholes = {-0.0, 1e15 - 1, -(1e15 - 1)};
  for (int32_t whole = -120000; whole <= 120000; whole++) wholes.push_back(whole);
  for (int n = 0; n < 10000; n++)
    wholes.push_back(static_cast<double>(static_cast<int64_t>(random() % 1999999999999999) - 999999999999999));
  for (const double value : wholes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    ASSERT_EQ(FormatLength(value), text) << value;
  }
}

}  // namespace
}  // namespace nodetools
