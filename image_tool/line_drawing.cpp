// Lines drawn from the closed forms of the line loop. A band of rows takes
// from each line only the steps that land in it. A line whose columns wrap
// from row to row is drawn as the intervals of indices it covers, less
// what a later such line covers again, which draws over it anyway.
#include "line_drawing.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "bitmap.h"
#include "line_steps.h"

namespace {

constexpr int64_t ROW = CANVAS_SIDE;

struct tRows {
  int64_t first, last;
};

constexpr int64_t BAND_ROWS = 64;
constexpr int32_t BANDS = CANVAS_SIDE / BAND_ROWS;
// Pixels that make one more thread worth starting.
constexpr int64_t PIXELS_PER_THREAD = int64_t{1} << 20;
// Lines at least this long gain from padded rows and bands: a short line
// touches few cache lines and mostly one band anyway.
constexpr int64_t LONG_LINE_PIXELS = 256;
// What an outlying line counts for: it may cover up to the whole canvas,
// and then later such lines are left out where they cover it.
constexpr int64_t PIXELS_OF_OUTLYING_LINE = int64_t{1} << 16;

// The bands a line of a layer may touch, kept small: a layer holds up to
// 65536 lines.
struct tBandRange {
  uint8_t first, last;
};

// The canvas address change of an index change of one row or one column.
int64_t AddressStep(int64_t index_step) {
  if (index_step == ROW) return canvas_row_bytes;
  if (index_step == -ROW) return -canvas_row_bytes;
  return index_step;
}

// The steps of an inner line that land in `rows`, if any.
std::optional<tStepRange> StepsInRows(const tLineSteps& line, tRows rows) {
  const int64_t first_row = line.start / ROW;
  const bool rising = (line.x_major ? line.minor_step : line.major_step) > 0;
  const int64_t row_steps = line.x_major ? line.minor : line.major;
  const int64_t low = std::max<int64_t>(rising ? rows.first - first_row : first_row - rows.last, 0);
  const int64_t high = std::min(rising ? rows.last - first_row : first_row - rows.first, row_steps);
  if (low > high) return std::nullopt;
  if (low == 0 && high == row_steps) return tStepRange{0, line.major};  // the whole line
  if (!line.x_major) return tStepRange{low, high};
  return tStepRange{line.FirstStepOfRun(low), line.FirstStepOfRun(high + 1) - 1};
}

void DrawInnerSteps(const tLineSteps& line, tStepRange range, uint8_t color) {
  const bool packed = canvas_row_bytes == CANVAS_SIDE;
  const int64_t origin = packed ? line.start : (line.start / ROW) * canvas_row_bytes + line.start % ROW;
  const int64_t major_step = packed ? line.major_step : AddressStep(line.major_step);
  const int64_t minor_step = packed ? line.minor_step : AddressStep(line.minor_step);
  tStepper stepper = range.first == 0 ? StepperAtStart(line, origin, major_step, minor_step)
                                      : StepperAt(line, range.first, origin, major_step, minor_step);
  uint8_t* const canvas = bmp_buffer;
  if (line.minor == 0 || line.minor == line.major) {  // straight or diagonal: one step throughout
    const int64_t step = line.minor == 0 ? major_step : major_step + minor_step;
    for (int64_t offset = stepper.offset, left = range.last - range.first; left >= 0; left--, offset += step) {
      canvas[offset] = color;
    }
    return;
  }
  for (int64_t left = range.last - range.first;; left--) {
    canvas[stepper.offset] = color;
    if (left == 0) return;
    stepper.Step();
  }
}

// Steps of an outlying line; sets only the indices within `keep`.
void DrawOutlyingStepByStep(const tLineSteps& line, tStepRange range, tIndexSpan keep, uint8_t color) {
  tStepper stepper = StepperAt(line, range.first, line.start, line.major_step, line.minor_step);
  for (int64_t left = range.last - range.first;; left--) {
    if (stepper.offset >= keep.first && stepper.offset <= keep.last) *CanvasPixel(stepper.offset) = color;
    if (left == 0) return;
    stepper.Step();
  }
}

void FillSpan(tIndexSpan span, uint8_t color) {
  for (int64_t index = span.first; index <= span.last;) {
    const int64_t row_end = std::min(span.last, index | (ROW - 1));
    std::memset(CanvasPixel(index), color, static_cast<std::size_t>(row_end - index + 1));
    index = row_end + 1;
  }
}

// Runs at least this long are filled run by run rather than stepped.
constexpr int64_t LONG_RUN_STEPS = 64;

bool HasLongRuns(const tLineSteps& line) {
  return line.x_major && line.minor > 0 && line.major / line.minor >= LONG_RUN_STEPS;
}

// DrawOutlyingStepByStep for an x-major line, one run of consecutive
// indices at a time.
void DrawOutlyingRunByRun(const tLineSteps& line, tStepRange range, tIndexSpan keep, uint8_t color) {
  for (int64_t k = range.first, run = line.MinorOffset(range.first); k <= range.last; run++) {
    const int64_t last = std::min(line.FirstStepOfRun(run + 1) - 1, range.last);
    const int64_t a = line.start + k * line.major_step + run * line.minor_step;
    const int64_t b = a + (last - k) * line.major_step;
    const tIndexSpan part{std::max(std::min(a, b), keep.first), std::min(std::max(a, b), keep.last)};
    if (part.first <= part.last) FillSpan(part, color);
    k = last + 1;
  }
}

void DrawOutlyingSteps(const tLineSteps& line, tStepRange range, tIndexSpan keep, uint8_t color) {
  if (HasLongRuns(line)) {
    DrawOutlyingRunByRun(line, range, keep, color);
  } else {
    DrawOutlyingStepByStep(line, range, keep, color);
  }
}

// What part of the indices a wrapping line sets, for one line of a list.
struct tPiece {
  tIndexSpan span;
  std::size_t line;
};

// A layer of lines made ready for drawing by bands.
struct tLayer {
  const std::vector<tSlotLine>& lines;
  const tPixel (&pixels)[NODE_SLOTS];  // of the slots the lines join
  std::vector<tBandRange> bands;       // bands each line may touch
  std::vector<tPiece> pieces;          // of the wrapping lines, in line order
};

tLineSteps StepsOf(const tLayer& layer, std::size_t i) {
  const tSlotLine& line = layer.lines[i];
  return StepsBetween(layer.pixels[line.from], layer.pixels[line.to]);
}

bool Wraps(const tLineSteps& line) { return !line.inner && line.WrapsInIntervals(); }

// Adds to `pieces` what of `span` `covered` (disjoint intervals, first ->
// last) does not hold yet, then adds the span to it.
void AddUncovered(std::map<int64_t, int64_t>& covered, tIndexSpan span, std::size_t line, std::vector<tPiece>& pieces) {
  auto it = covered.upper_bound(span.first);
  if (it != covered.begin() && std::prev(it)->second >= span.first - 1) it = std::prev(it);
  int64_t from = span.first;
  tIndexSpan merged = span;
  while (it != covered.end() && it->first <= span.last + 1) {
    if (it->first > from) pieces.push_back({{from, std::min(it->first - 1, span.last)}, line});
    from = std::max(from, it->second + 1);
    merged = {std::min(merged.first, it->first), std::max(merged.last, it->second)};
    it = covered.erase(it);
  }
  if (from <= span.last) pieces.push_back({{from, span.last}, line});
  covered[merged.first] = merged.last;
}

// Last line first: what a wrapping line leaves visible to later ones.
void FindVisiblePieces(tLayer& layer) {
  std::map<int64_t, int64_t> covered;
  for (std::size_t i = layer.lines.size(); i-- > 0;) {
    const tLineSteps line = StepsOf(layer, i);
    if (!Wraps(line)) continue;
    tIndexSpan spans[3];
    const int32_t count = WrappedSpans(line, line.major + 1, spans);
    for (int32_t s = 0; s < count; s++) AddUncovered(covered, spans[s], i, layer.pieces);
  }
  std::reverse(layer.pieces.begin(), layer.pieces.end());
}

// Bands that hold no band: a line left out.
constexpr tBandRange NO_BANDS{UINT8_MAX, 0};

struct tEnds {
  tPixel from, to;
  bool operator==(const tEnds& other) const {
    return from.column == other.from.column && from.row == other.from.row && to.column == other.to.column &&
           to.row == other.to.row;
  }
};

struct tEndsHash {
  std::size_t operator()(const tEnds& e) const {
    const uint64_t h = static_cast<uint64_t>(e.from.column) * 0x9E3779B97F4A7C15ull ^
                       static_cast<uint64_t>(e.from.row) * 0xC2B2AE3D27D4EB4Full ^
                       static_cast<uint64_t>(e.to.column) * 0x165667B19E3779F9ull ^
                       static_cast<uint64_t>(e.to.row) * 0x27D4EB2F165667C5ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// Of the outlying lines drawn more than once between the same ends, only
// the last drawing counts: it sets the same pixels over whatever came in
// between. (Wrapping lines are left out where covered anyway.)
void LeaveOutRepeatedLines(tLayer& layer) {
  std::unordered_set<tEnds, tEndsHash> later;
  for (std::size_t i = layer.lines.size(); i-- > 0;) {
    const tSlotLine& l = layer.lines[i];
    const tEnds ends{layer.pixels[l.from], layer.pixels[l.to]};
    if (PixelOnCanvas(ends.from) && PixelOnCanvas(ends.to)) continue;
    if (!later.insert(ends).second && !StepsOf(layer, i).WrapsInIntervals()) layer.bands[i] = NO_BANDS;
  }
}

void PrepareLayer(tLayer& layer) {
  layer.bands.reserve(layer.lines.size());
  bool off_canvas = false;
  bool wrapping = false;
  for (std::size_t i = 0; i < layer.lines.size(); i++) {
    const tLineSteps line = StepsOf(layer, i);
    if (line.inner) {
      const auto a = static_cast<uint8_t>(layer.pixels[layer.lines[i].from].row / BAND_ROWS);
      const auto b = static_cast<uint8_t>(layer.pixels[layer.lines[i].to].row / BAND_ROWS);
      layer.bands.push_back({std::min(a, b), std::max(a, b)});
    } else {
      layer.bands.push_back({0, BANDS - 1});
      off_canvas = true;
      wrapping = wrapping || line.WrapsInIntervals();
    }
  }
  if (off_canvas) LeaveOutRepeatedLines(layer);
  if (wrapping) FindVisiblePieces(layer);
}

// The pixels of line i of the layer in `rows`; `piece` walks the visible
// pieces of the wrapping lines.
void DrawLineInRows(const tLayer& layer, std::size_t i, tRows rows, std::size_t& piece) {
  const tIndexSpan keep{rows.first * ROW, rows.last * ROW + ROW - 1};
  const uint8_t color = layer.lines[i].color;
  const tLineSteps line = StepsOf(layer, i);
  if (line.inner) {
    if (const auto range = StepsInRows(line, rows)) DrawInnerSteps(line, *range, color);
  } else if (line.WrapsInIntervals()) {
    for (; piece < layer.pieces.size() && layer.pieces[piece].line == i; piece++) {
      const tIndexSpan span = layer.pieces[piece].span;
      const tIndexSpan part{std::max(span.first, keep.first), std::min(span.last, keep.last)};
      if (part.first <= part.last) FillSpan(part, color);
    }
  } else {
    tStepRange ranges[3];
    const int32_t count = StepsNearIndices(line, keep.first, keep.last, ranges);
    for (int32_t r = 0; r < count; r++) DrawOutlyingSteps(line, ranges[r], keep, color);
  }
}

// Every line's pixels in band `band`, in the order of the lines. The lines
// that touch the band are picked 64 at a time, without a branch for each.
void DrawBand(const tLayer& layer, int32_t band) {
  const tRows rows{band * BAND_ROWS, band * BAND_ROWS + BAND_ROWS - 1};
  std::size_t piece = 0;
  const std::size_t count = layer.lines.size();
  for (std::size_t base = 0; base < count; base += 64) {
    const std::size_t end = std::min(count, base + 64);
    uint64_t touching = 0;
    for (std::size_t i = base; i < end; i++) {
      const bool meets = layer.bands[i].first <= band && layer.bands[i].last >= band;
      touching |= uint64_t{meets} << (i - base);
    }
    for (; touching != 0; touching &= touching - 1) {
      DrawLineInRows(layer, base + static_cast<std::size_t>(std::countr_zero(touching)), rows, piece);
    }
  }
}

int32_t ThreadsFor(int64_t pixels) {
  if (LayerDrawing.threads > 0) return LayerDrawing.threads;
  const int64_t available = std::max<int64_t>(std::thread::hardware_concurrency(), 1);
  return static_cast<int32_t>(std::clamp<int64_t>(pixels / PIXELS_PER_THREAD, 1, std::min<int64_t>(available, BANDS)));
}

// Starts up to `count` threads running `work`, as many as the system gives.
template <typename Work>
std::vector<std::thread> StartHelpers(int32_t count, const Work& work) {
  std::vector<std::thread> helpers;
  try {
    while (static_cast<int32_t>(helpers.size()) < count) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No thread to be had (a process limit): the threads started, or the
    // calling thread alone, take every band.
  }
  return helpers;
}

}  // namespace

tLayerDrawing LayerDrawing;

void tLayerSize::Add(tPixel from, tPixel to) {
  const int64_t line = PixelOnCanvas(from) && PixelOnCanvas(to)
                           ? std::max(std::abs(from.column - to.column), std::abs(from.row - to.row)) + 1
                           : PIXELS_OF_OUTLYING_LINE;
  pixels += line;
  if (line >= LONG_LINE_PIXELS) long_pixels += line;
}

bool tLayerSize::ByBands() const { return long_pixels >= LayerDrawing.pixels_for_bands; }

std::optional<int64_t> DrawLineUntilIndexOffCanvas(tPixel from, tPixel to, uint8_t color) {
  const tLineSteps line = StepsBetween(from, to);
  if (line.inner) {
    DrawInnerSteps(line, {0, line.major}, color);
    return std::nullopt;
  }
  const std::optional<tStop> stop = FirstStopOf(line);
  const int64_t end = stop ? stop->step : line.major + 1;
  if (end > 0 && line.WrapsInIntervals()) {
    tIndexSpan spans[3];
    const int32_t count = WrappedSpans(line, end, spans);
    for (int32_t s = 0; s < count; s++) FillSpan(spans[s], color);
  } else if (end > 0) {
    DrawOutlyingSteps(line, {0, end - 1}, {0, CANVAS_INDICES - 1}, color);
  }
  if (!stop) return std::nullopt;
  return stop->index;
}

// A large layer is drawn into padded rows, by bands that go to the threads
// as they come free; each band is drawn by one thread over all lines in
// order, so the bytes never depend on the threads.
void DrawSlotLines(const std::vector<tSlotLine>& lines, const tPixel (&pixels)[NODE_SLOTS]) {
  tLayerSize size;
  for (const tSlotLine& l : lines) size.Add(pixels[l.from], pixels[l.to]);
  if (!size.ByBands()) {
    for (const tSlotLine& l : lines) DrawLineUntilIndexOffCanvas(pixels[l.from], pixels[l.to], l.color);
    return;
  }
  tLayer layer{lines, pixels, {}, {}};
  PrepareLayer(layer);
  SpreadCanvasRows();
  std::atomic<int32_t> next_band{0};
  const auto draw_bands = [&layer, &next_band] {
    for (int32_t band; (band = next_band.fetch_add(1)) < BANDS;) DrawBand(layer, band);
  };
  std::vector<std::thread> helpers = StartHelpers(ThreadsFor(size.pixels) - 1, draw_bands);
  draw_bands();
  for (std::thread& helper : helpers) helper.join();
  PackCanvasRows();
}
