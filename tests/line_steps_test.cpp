// The line maths on lines worked out by hand: the minor offset and index of
// each step, the first step of each run, the first stop and the spans of a
// line whose columns wrap, so that a fault names the line and the step.
#include "line_steps.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// One sampled pixel of a line. k counts steps from the start pixel, which is step 0, and
// minor_offset is how far the line has moved along its shorter axis by then, without sign. In the
// first line step 2 is row 1, column 2, hence index 2048 + 2 = 2050.
struct Step {
  int64_t k, minor_offset, index;
};

struct HandLine {
  const char* name;
  tPixel from, to;
  // The longer and the shorter of the two axis distances, signs dropped: {10, 10} to {5, 8} gives
  // 5 and 2.
  int64_t major, minor;
  // On a tie x_major is false, as the 3 by 3 diagonal shows. In these rows inner is true exactly
  // when both end pixels have coordinates within 0 to 2047.
  bool x_major, inner;
  // Long lines list only the steps around a change of run or a stop. A step past the stop can be
  // listed too: the bottom-edge line stops at step 2 yet gives index -6139 for step 4.
  std::vector<Step> steps;
  std::vector<int64_t> run_starts;  // FirstStepOfRun(j) for j = 0 to minor + 1
  // The first step whose index leaves 0 to 4194303, the last index of row 2047. Crossing a side
  // edge alone is no stop: the line along row 5 runs on into row 6.
  std::optional<tStop> stop;
  std::vector<tIndexSpan> spans;  // WrappedSpans up to the stop, for lines that WrapsInIntervals
};

// Row r (0 to 2047) and column c give index 2048 r + c.
// clang-format off
const HandLine HAND_LINES[] = {
    {"5 right, 2 up: runs of 2, 2 and 2", {0, 0}, {5, 2}, 5, 2, true, true,
     {{0, 0, 0}, {1, 0, 1}, {2, 1, 2050}, {3, 1, 2051}, {4, 2, 4100}, {5, 2, 4101}},
     {0, 2, 4, 6}, std::nullopt, {}},
    {"4 right, 1 up: the tie at step 2 moves the row", {0, 0}, {4, 1}, 4, 1, true, true,
     {{0, 0, 0}, {1, 0, 1}, {2, 1, 2050}, {3, 1, 2051}, {4, 1, 2052}},
     {0, 2, 5}, std::nullopt, {}},
    {"2 right, 5 up: y-major", {0, 0}, {2, 5}, 5, 2, false, true,
     {{0, 0, 0}, {1, 0, 2048}, {2, 1, 4097}, {3, 1, 6145}, {4, 2, 8194}, {5, 2, 10242}},
     {0, 2, 4, 6}, std::nullopt, {}},
    {"diagonal down to the left", {3, 3}, {0, 0}, 3, 3, false, true,
     {{0, 0, 6147}, {1, 1, 4098}, {2, 2, 2049}, {3, 3, 0}},
     {0, 1, 2, 3, 4}, std::nullopt, {}},
    {"5 left, 2 down", {10, 10}, {5, 8}, 5, 2, true, true,
     {{0, 0, 20490}, {1, 0, 20489}, {2, 1, 18440}, {3, 1, 18439}, {4, 2, 16390}, {5, 2, 16389}},
     {0, 2, 4, 6}, std::nullopt, {}},
    {"down through the bottom edge", {5, 1}, {5, -3}, 4, 0, false, false,
     {{0, 0, 2053}, {1, 0, 5}, {2, 0, -2043}, {4, 0, -6139}},
     {0, 5}, tStop{2, -2043}, {}},
    {"along the top row past the last index", {2040, 2047}, {2050, 2047}, 10, 0, true, false,
     {{0, 0, 4194296}, {7, 0, 4194303}, {8, 0, 4194304}},
     {0, 11}, tStop{8, 4194304}, {{4194296, 4194303}}},
    {"along row 5 into row 6", {2000, 5}, {2100, 5}, 100, 0, true, false,
     {{0, 0, 12240}, {47, 0, 12287}, {48, 0, 12288}, {100, 0, 12340}},
     {0, 101}, std::nullopt, {{12240, 12340}}},
    {"3000 right, 1 down: the second run starts 548 indices back", {10, 3}, {3010, 2}, 3000, 1, true, false,
     {{0, 0, 6154}, {1499, 0, 7653}, {1500, 1, 5606}, {3000, 1, 7106}},
     {0, 1500, 3001}, std::nullopt, {{6154, 7653}, {5606, 7106}}},
    {"3000 right, 1 down from row 0: the second run starts below index 0", {10, 0}, {3010, -1}, 3000, 1, true,
     false, {{0, 0, 10}, {1499, 0, 1509}, {1500, 1, -538}},
     {0, 1500, 3001}, tStop{1500, -538}, {{10, 1509}}},
    {"6000 right, 2 down: first, middle and last run", {0, 10}, {6000, 8}, 6000, 2, true, false,
     {{0, 0, 20480}, {1499, 0, 21979}, {1500, 1, 19932}, {4499, 1, 22931}, {4500, 2, 20884}, {6000, 2, 22384}},
     {0, 1500, 4500, 6001}, std::nullopt, {{20480, 21979}, {19932, 22931}, {20884, 22384}}},
};
// clang-format on

TEST(LineStepsTest, HandWorkedLines) {
  for (const HandLine& hand : HAND_LINES) {
    SCOPED_TRACE(hand.name);
    const tLineSteps line = StepsBetween(hand.from, hand.to);
    EXPECT_EQ(line.major, hand.major);
    EXPECT_EQ(line.minor, hand.minor);
    EXPECT_EQ(line.x_major, hand.x_major);
    EXPECT_EQ(line.inner, hand.inner);
    for (const Step& step : hand.steps) {
      EXPECT_EQ(line.MinorOffset(step.k), step.minor_offset) << "minor offset at step " << step.k;
      EXPECT_EQ(line.IndexAt(step.k), step.index) << "index at step " << step.k;
    }
    // The last j is minor + 1, one run more than the line has, and its answer is major + 1, the
    // step after the last. That closes the final run: with starts 0, 1500 and 3001, run 1 covers
    // steps 1500 to 3000.
    for (int64_t j = 0; j < static_cast<int64_t>(hand.run_starts.size()); j++) {
      EXPECT_EQ(line.FirstStepOfRun(j), hand.run_starts[static_cast<std::size_t>(j)]) << "first step of run " << j;
    }
    const std::optional<tStop> stop = FirstStopOf(line);
    // This has to be an ASSERT because hand.stop is dereferenced below whenever the line stops. A
    // failure here ends the whole test, so later lines are not tried.
    ASSERT_EQ(stop.has_value(), hand.stop.has_value()) << "whether the line stops";
    if (stop) {
      EXPECT_EQ(stop->step, hand.stop->step) << "step of the stop";
      EXPECT_EQ(stop->index, hand.stop->index) << "index of the stop";
    }
    // An empty span list doubles as the expectation that the line does not wrap in intervals, so
    // the bottom-edge line checks that case although it is not inner.
    ASSERT_EQ(line.WrapsInIntervals(), !hand.spans.empty()) << "whether the line wraps in intervals";
    if (hand.spans.empty()) continue;
    // Three entries suffice for this table: its wrapping lines have a minor distance of at most 2,
    // hence at most three runs.
    tIndexSpan spans[3];
    // The second argument is an exclusive end. The top-row line stops at step 8, so steps 0 to 7
    // give the span 4194296 to 4194303; a line without a stop passes major + 1 to include its last
    // step.
    const int32_t count = WrappedSpans(line, stop ? stop->step : line.major + 1, spans);
    ASSERT_EQ(count, static_cast<int32_t>(hand.spans.size())) << "number of spans";
    for (int32_t s = 0; s < count; s++) {
      EXPECT_EQ(spans[s].first, hand.spans[static_cast<std::size_t>(s)].first) << "first index of span " << s;
      EXPECT_EQ(spans[s].last, hand.spans[static_cast<std::size_t>(s)].last) << "last index of span " << s;
    }
  }
}

}  // namespace
