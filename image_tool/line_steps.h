// The line maths: the pixels of a line as the integer line loop steps them
// (LiteralLine in support/line_reference.cpp is that loop, written out one
// pixel at a time), found at any step in closed form: where a line meets
// its first index off the canvas, and which indices a line whose columns
// wrap from row to row covers.
//
// Four coordinate spaces, each with its own letter where it matters:
//   step k     0 to major along the line, one pixel each; step 0 is the
//              first end, step major the other.
//   run j      the minor offset: the steps at which the minor axis has moved
//              j times form run j, 0 to minor. A run of an x-major line
//              lies in one row, on consecutive indices.
//   index      row * 2048 + column of the packed canvas, what the loop
//              tests against 0 to 4194303 (IndexOnCanvas).
//   address    a byte of the canvas block: the index while the rows are
//              packed, row * canvas_row_bytes + column while they are spread.
// An inner line has both ends on the canvas, so every pixel; an outlying
// line has an end off it: its columns may wrap into other rows, and it may
// meet an index off the canvas, its stop.
#pragma once

#include <cstdint>
#include <optional>

#include "bitmap.h"

// A line from one pixel to another. The major axis (x when |dx| > |dy|,
// else y) moves at every step, the minor axis when the loop's fraction
// says so: after k steps it has moved MinorOffset(k) times, that is
// floor((2 * minor * k + major) / (2 * major)), ties stepping it.
// Step k lands on index start + k * major_step + MinorOffset(k) * minor_step.
struct tLineSteps {
  int64_t start;         // index of step 0, the first end
  int64_t major, minor;  // pixel differences along each axis, major >= minor >= 0
  int64_t major_step;    // index change of a step on the major axis
  int64_t minor_step;    // and on the minor axis
  bool x_major;
  bool inner;  // both ends on the canvas, and so every pixel

  int64_t MinorOffset(int64_t k) const;
  // The first step whose minor offset is j, for 0 <= j <= minor + 1
  // (minor + 1 gives major + 1, one past the last step).
  int64_t FirstStepOfRun(int64_t j) const;
  // The loop's fraction when it decides on the move after step k.
  int64_t FractionAt(int64_t k) const;
  int64_t IndexAt(int64_t k) const { return start + k * major_step + MinorOffset(k) * minor_step; }

  // The index moves in one direction only: always, but for x-major lines
  // whose row steps go against their column steps.
  bool Monotone() const { return !x_major || minor == 0 || (major_step > 0) == (minor_step > 0); }
  // An x-major line that stays in one row (consecutive indices), or whose
  // row steps go against its column steps with runs of 1024 columns or more:
  // then successive runs overlap or touch, so the indices it covers form at
  // most three intervals.
  bool WrapsInIntervals() const { return x_major && (minor == 0 || (!Monotone() && major / minor >= CANVAS_SIDE / 2)); }
};

inline tLineSteps StepsBetween(tPixel from, tPixel to) {
  const int64_t dx = to.column - from.column;
  const int64_t dy = to.row - from.row;
  const int64_t stepx = dx < 0 ? -1 : 1;
  const int64_t stepy = dy < 0 ? -CANVAS_SIDE : CANVAS_SIDE;
  const int64_t ax = dx < 0 ? -dx : dx;
  const int64_t ay = dy < 0 ? -dy : dy;
  const int64_t start = from.row * CANVAS_SIDE + from.column;
  const bool inner = PixelOnCanvas(from) && PixelOnCanvas(to);
  if (ax > ay) return {start, ax, ay, stepx, stepy, true, inner};
  return {start, ay, ax, stepy, stepx, false, inner};  // also the diagonal and the single pixel
}

// The stop of an outlying line: the step at which the loop meets its first
// index off the canvas, and that index.
struct tStop {
  int64_t step;
  int64_t index;
};
std::optional<tStop> FirstStopOf(const tLineSteps& line);

// An interval of indices, both ends included.
struct tIndexSpan {
  int64_t first, last;
};

// For a line that WrapsInIntervals: the indices of steps 0 to end - 1 as
// at most three intervals, which may overlap. Returns their number.
int32_t WrappedSpans(const tLineSteps& line, int64_t end, tIndexSpan (&spans)[3]);

// Steps first to last of a line, to be stepped through by a tStepper.
struct tStepRange {
  int64_t first, last;
};

// For an outlying line that is not WrapsInIntervals: at most three ranges
// of steps outside which no step lands on an index from `low` to `high`.
int32_t StepsNearIndices(const tLineSteps& line, int64_t low, int64_t high, tStepRange (&ranges)[3]);

// The integer loop from a given step on, in any index space or in
// addresses: `offset` moves along both axes when the fraction is not
// negative, else along the major axis only.
struct tStepper {
  int64_t offset;
  int64_t fraction;
  int64_t diagonal_step, minor_step;
  int64_t diagonal_gain, major_gain;

  void Step() {
    if (fraction < 0) {  // along the major axis only
      offset += diagonal_step - minor_step;
      fraction += diagonal_gain + major_gain;
    } else {
      offset += diagonal_step;
      fraction += diagonal_gain;
    }
  }
};

// A stepper at step k of `line` in an index space where the line starts at
// `origin` and a step on each axis changes the offset by `major_step` and
// `minor_step`.
tStepper StepperAt(const tLineSteps& line, int64_t k, int64_t origin, int64_t major_step, int64_t minor_step);

// StepperAt step 0.
inline tStepper StepperAtStart(const tLineSteps& line, int64_t origin, int64_t major_step, int64_t minor_step) {
  return {origin,     4 * line.minor - 2 * line.major, major_step + minor_step,
          minor_step, 4 * line.minor - 4 * line.major, 4 * line.major};
}
