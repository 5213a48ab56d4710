// Closed forms of the integer line loop. An x-major line whose row steps go
// against its column steps is taken run by run: run j holds the steps at
// minor offset j, which land on consecutive indices; with u = k - 2048 j
// the index is start + major_step * u, and the first u of each run but the
// first and the last moves in one direction only, as runs hold either
// floor(major / minor) or one more steps.
#include "line_steps.h"

namespace {

constexpr int64_t ROW = CANVAS_SIDE;

// The smallest x from lo to hi for which `holds` is true, hi + 1 if none;
// `holds` is false up to some x and true from there on.
template <typename Predicate>
int64_t FirstWhere(int64_t lo, int64_t hi, Predicate holds) {
  int64_t end = hi + 1;
  while (lo < end) {
    const int64_t mid = lo + (end - lo) / 2;
    if (holds(mid)) {
      end = mid;
    } else {
      lo = mid + 1;
    }
  }
  return end;
}

// One run of a line whose index moves against itself, in u.
struct tRun {
  int64_t first_step, last_step;
  int64_t low_u, high_u;
};

tRun RunOf(const tLineSteps& line, int64_t j) {
  const int64_t first = line.FirstStepOfRun(j);
  const int64_t last = line.FirstStepOfRun(j + 1) - 1;
  return {first, last, first - ROW * j, last - ROW * j};
}

// The u of the indices on the canvas.
struct tWindow {
  int64_t low, high;
};

tWindow WindowInU(const tLineSteps& line, int64_t low_index, int64_t high_index) {
  if (line.major_step > 0) return {low_index - line.start, high_index - line.start};
  return {line.start - high_index, line.start - low_index};
}

tIndexSpan SpanOfU(const tLineSteps& line, int64_t low_u, int64_t high_u) {
  if (line.major_step > 0) return {line.start + low_u, line.start + high_u};
  return {line.start - high_u, line.start - low_u};
}

// The first step of `run` off the window, if any: u grows along a run.
std::optional<int64_t> StopInRun(const tRun& run, const tWindow& window) {
  if (run.low_u < window.low || run.low_u > window.high) return run.first_step;
  if (run.high_u > window.high) return run.first_step + (window.high + 1 - run.low_u);
  return std::nullopt;
}

std::optional<int64_t> FirstStopInRuns(const tLineSteps& line) {
  const tWindow window = WindowInU(line, 0, CANVAS_INDICES - 1);
  if (const auto stop = StopInRun(RunOf(line, 0), window)) return stop;
  if (line.minor >= 2) {
    const auto off = [&](int64_t j) {
      const tRun run = RunOf(line, j);
      return run.low_u < window.low || run.high_u > window.high;
    };
    // Once run 1 lies inside, one end of the runs stays inside.
    const int64_t j = off(1) ? 1 : FirstWhere(2, line.minor - 1, off);
    if (j < line.minor) return StopInRun(RunOf(line, j), window);
  }
  return StopInRun(RunOf(line, line.minor), window);
}

}  // namespace

// Pixel differences stay below 2^32, so minor * k and major * j fit 64
// unsigned bits.
int64_t tLineSteps::MinorOffset(int64_t k) const {
  if (major == 0) return 0;
  const uint64_t product = static_cast<uint64_t>(minor) * static_cast<uint64_t>(k);
  const uint64_t whole = product / static_cast<uint64_t>(major);
  const uint64_t rest = product % static_cast<uint64_t>(major);
  return static_cast<int64_t>(whole) + (2 * rest >= static_cast<uint64_t>(major) ? 1 : 0);
}

// The least k with 2 * minor * k + major >= 2 * major * j.
int64_t tLineSteps::FirstStepOfRun(int64_t j) const {
  if (j <= 0) return 0;
  if (j > minor) return major + 1;
  const uint64_t need = static_cast<uint64_t>(major) * static_cast<uint64_t>(j) - static_cast<uint64_t>(major / 2);
  const uint64_t m = static_cast<uint64_t>(minor);
  return static_cast<int64_t>((need + m - 1) / m);
}

// 4 minor - 2 major + 4 (minor k - major MinorOffset(k)).
int64_t tLineSteps::FractionAt(int64_t k) const {
  if (major == 0) return 0;
  const uint64_t product = static_cast<uint64_t>(minor) * static_cast<uint64_t>(k);
  const int64_t rest = static_cast<int64_t>(product % static_cast<uint64_t>(major));
  const int64_t left = 2 * rest >= major ? rest - major : rest;
  return 4 * minor - 2 * major + 4 * left;
}

std::optional<tStop> FirstStopOf(const tLineSteps& line) {
  if (line.inner) return std::nullopt;
  std::optional<int64_t> step;
  if (line.Monotone()) {
    // Once on the canvas, off it from the first index off it on.
    const auto off = [&](int64_t k) { return !IndexOnCanvas(line.IndexAt(k)); };
    const int64_t k = off(0) ? 0 : FirstWhere(1, line.major, off);
    if (k <= line.major) step = k;
  } else {
    step = FirstStopInRuns(line);
  }
  if (!step) return std::nullopt;
  return tStop{*step, line.IndexAt(*step)};
}

// Successive middle runs overlap or touch, so runs 1 to J - 1 cover one
// interval, bounded by the ends of the first and the last of them.
int32_t WrappedSpans(const tLineSteps& line, int64_t end, tIndexSpan (&spans)[3]) {
  const int64_t last_run = line.MinorOffset(end - 1);
  int32_t count = 0;
  const tRun first = RunOf(line, 0);
  spans[count++] = SpanOfU(line, 0, (first.last_step < end ? first.last_step : end - 1));
  if (last_run >= 2) {
    const tRun a = RunOf(line, 1);
    const tRun b = RunOf(line, last_run - 1);
    spans[count++] = SpanOfU(line, a.low_u < b.low_u ? a.low_u : b.low_u, a.high_u > b.high_u ? a.high_u : b.high_u);
  }
  if (last_run >= 1) {
    const tRun run = RunOf(line, last_run);
    spans[count++] = SpanOfU(line, run.low_u, run.low_u + (end - 1 - run.first_step));
  }
  return count;
}

int32_t StepsNearIndices(const tLineSteps& line, int64_t low, int64_t high, tStepRange (&ranges)[3]) {
  if (line.Monotone()) {
    const bool rising = line.major_step > 0;
    const auto before = [&](int64_t k) { return rising ? line.IndexAt(k) >= low : line.IndexAt(k) <= high; };
    const auto after = [&](int64_t k) { return rising ? line.IndexAt(k) > high : line.IndexAt(k) < low; };
    const int64_t first = FirstWhere(0, line.major, before);
    const int64_t last = FirstWhere(first, line.major, after) - 1;
    if (first > last) return 0;
    ranges[0] = {first, last};
    return 1;
  }
  // Runs of fewer than 1024 steps: the middle runs move to lower u.
  const tWindow window = WindowInU(line, low, high);
  const auto meets = [&](const tRun& run) { return run.low_u <= window.high && run.high_u >= window.low; };
  int32_t count = 0;
  if (const tRun run = RunOf(line, 0); meets(run)) ranges[count++] = {run.first_step, run.last_step};
  if (line.minor >= 2) {
    const int64_t first = FirstWhere(1, line.minor - 1, [&](int64_t j) { return RunOf(line, j).low_u <= window.high; });
    const int64_t last =
        FirstWhere(first, line.minor - 1, [&](int64_t j) { return RunOf(line, j).high_u < window.low; }) - 1;
    if (first <= last) ranges[count++] = {line.FirstStepOfRun(first), line.FirstStepOfRun(last + 1) - 1};
  }
  if (const tRun run = RunOf(line, line.minor); line.minor >= 1 && meets(run)) {
    ranges[count++] = {run.first_step, run.last_step};
  }
  return count;
}

tStepper StepperAt(const tLineSteps& line, int64_t k, int64_t origin, int64_t major_step, int64_t minor_step) {
  if (k == 0) return StepperAtStart(line, origin, major_step, minor_step);
  int64_t minor_offset = 0;
  int64_t fraction = 4 * line.minor - 2 * line.major;
  {  // MinorOffset and FractionAt from one division
    const uint64_t product = static_cast<uint64_t>(line.minor) * static_cast<uint64_t>(k);
    const auto whole = static_cast<int64_t>(product / static_cast<uint64_t>(line.major));
    const auto rest = static_cast<int64_t>(product % static_cast<uint64_t>(line.major));
    const bool up = 2 * rest >= line.major;
    minor_offset = whole + (up ? 1 : 0);
    fraction += 4 * (up ? rest - line.major : rest);
  }
  return {origin + k * major_step + minor_offset * minor_step,
          fraction,
          major_step + minor_step,
          minor_step,
          4 * line.minor - 4 * line.major,
          4 * line.major};
}
