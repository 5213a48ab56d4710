// The JSON text of a finding as check writes it, held to the library's
// text of the finding's object: quotes, escapes, bytes that are no UTF-8,
// positions off the float range and whole ones, and the findings with
// mends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "report/json_report.h"

namespace nodetools {
namespace {

TEST(FindingText, IsTheLibrarysTextOfTheObject) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<Vector> positions = {{0.1f, -0.0f, 1e-7f}, {3.4e38f, -1.5e-45f, 812.5f}, {nan, inf, -inf}};
  Finding mended{Kind::isolated, Severity::warning, {7}, {{1, 2, 3}}, "isolated", {{7, 9, 120.04, -3.25}}};
  mended.mendable = true;
  mended.joined = false;
  mended.nearest_candidate = LinkCandidate{{7, 8, 400, 90}, {"climb"}};
  Finding suggested{Kind::one_way_path, Severity::note, {1, 2}, {{0, 0, 0}, {1, 1, 1}}, "one-way", {{2, 1, 10, 0}}};
  const Finding rows[] = {
      {Kind::one_way_path, Severity::note, {1, 2, 3}, positions, "3 one-way links to slot 3 with no link back", {}},
      {Kind::long_link, Severity::error, {}, {}, "", {}},
      {Kind::long_link, Severity::warning, {4095}, {positions[2]}, "quote \" and backslash \\ and tab\t", {}},
      {Kind::long_link, Severity::warning, {0}, {positions[0]}, "\x01 control, \x7f delete, caf\xc3\xa9", {}},
      {Kind::long_link, Severity::warning, {0}, {positions[1]}, "bad \xff\xfe bytes", {}},
      mended,
      suggested,
  };
  for (const Finding& row : rows) {
    std::string text = "[";
    AppendFindingText(row, text);
    EXPECT_EQ(text, "[" + JsonText(FindingJson(row))) << row.message;
  }
}

// Whole coordinates take a short way: every one around the five-digit ones.
TEST(FindingText, WholeCoordinatesAsTheLibraryWritesThem) {
  for (int32_t whole = -120000; whole <= 120000; whole += 3) {
    const auto x = static_cast<float>(whole);
    const Finding f{Kind::isolated, Severity::warning, {0}, {{x, x + 1, x + 2}}, "isolated", {}};
    std::string text;
    AppendFindingText(f, text);
    ASSERT_EQ(text, JsonText(FindingJson(f))) << whole;
  }
}

}  // namespace
}  // namespace nodetools
