// The plot frame and the drawing primitives. Frame arithmetic runs in
// extended precision and is rounded to float wherever a value is stored;
// pixel arithmetic runs in 64 bits so that no position can overflow it.
#include "plot.h"

#include <cinttypes>
#include <cstdio>

#include "NodeMachine.h"
#include "bitmap.h"
#include "fatal.h"
#include "numeric.h"

float minx, miny, maxx, maxy;
float scalex, scaley, scale;

namespace {

constexpr float FRAME_MARGIN = 32.0f;
constexpr int64_t CANVAS_INDICES = static_cast<int64_t>(CANVAS_BYTES);

// The common scale: the larger of the two per-axis scales plus 1 %.
float ScaleOf(float sx, float sy) {
  const long double s = sx > sy ? sx : sy;
  return static_cast<float>(s / 100 + s);
}

float AxisScale(float low, float high) {
  return static_cast<float>((static_cast<long double>(high) - low) / CANVAS_SIDE);
}

bool OnCanvas(int64_t offset) { return offset >= 0 && offset < CANVAS_INDICES; }

void PrintNullCanvas() { std::fputs("DrawLineInDebugBitmap(): function called with NULL BMP buffer!\n", stderr); }

// A line set up for the integer Bresenham method, as index steps on the
// canvas: the major axis (x when |dx| > |dy|, else y) moves at every pixel,
// the minor one when the fraction says so. `major` and `minor` hold twice
// the pixel differences, made non-negative.
struct tLine {
  int64_t start;  // index of the first pixel
  int64_t major, minor;
  int64_t major_step, minor_step;  // index change of a step on each axis
};

tLine LineBetween(tPixel from, tPixel to) {
  const int64_t dx = (to.column - from.column) * 2;
  const int64_t dy = (to.row - from.row) * 2;
  const int64_t stepx = dx < 0 ? -1 : 1;
  const int64_t stepy = dy < 0 ? -CANVAS_SIDE : CANVAS_SIDE;
  const int64_t ax = dx < 0 ? -dx : dx;
  const int64_t ay = dy < 0 ? -dy : dy;
  const int64_t start = from.row * CANVAS_SIDE + from.column;
  if (ax > ay) return {start, ax, ay, stepx, stepy};
  return {start, ay, ax, stepy, stepx};  // also the diagonal and the single pixel
}

// Hands the pixel indices of the line to `plot` in drawing order, both ends
// included; an exact tie (fraction 0) steps the minor coordinate. With
// CheckEachPixel it stops at the first index off the canvas and returns it;
// without, the caller knows the line lies on the canvas (a line never
// leaves the rectangle of its end pixels).
template <bool CheckEachPixel, typename Plot>
std::optional<int64_t> TraceLine(const tLine& line, Plot plot) {
  const int64_t diagonal_step = line.major_step + line.minor_step;
  const int64_t straight_gain = line.minor * 2;
  const int64_t diagonal_gain = line.minor * 2 - line.major * 2;
  int64_t offset = line.start;
  int64_t fraction = line.minor * 2 - line.major;
  for (int64_t steps = line.major / 2;; steps--) {
    if constexpr (CheckEachPixel) {
      if (!OnCanvas(offset)) return offset;
    }
    plot(offset);
    if (steps == 0) return std::nullopt;
    const bool minor_moves = fraction >= 0;
    offset += minor_moves ? diagonal_step : line.major_step;
    fraction += minor_moves ? diagonal_gain : straight_gain;
  }
}

}  // namespace

tPixel NodePixels[NODE_SLOTS];

int64_t ColumnOf(float x, float pixel_scale) {
  return TruncateToInt32((static_cast<long double>(x) - minx) / pixel_scale);
}

int64_t RowOf(float y, float pixel_scale) {
  return TruncateToInt32((static_cast<long double>(y) - miny) / pixel_scale);
}

void StopAtBadIndex(int64_t index) {
  FatalStop("DrawLineInDebugBitmap(): bad BMP buffer index %" PRId64 " (range 0 - %d)\n", index,
            static_cast<int>(CANVAS_BYTES));
}

void FindMinMax() {
  minx = 9999.0f;
  miny = 9999.0f;
  maxx = -9999.0f;
  maxy = -9999.0f;
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    const float x = Nodes[i].origin.x;
    const float y = Nodes[i].origin.y;
    if (x > maxx) maxx = x;
    if (y > maxy) maxy = y;
    if (minx > x) minx = x;
    if (miny > y) miny = y;
  }
  minx = static_cast<float>(static_cast<long double>(minx) - FRAME_MARGIN);
  miny = static_cast<float>(static_cast<long double>(miny) - FRAME_MARGIN);
  maxx = static_cast<float>(static_cast<long double>(maxx) + FRAME_MARGIN);
  maxy = static_cast<float>(static_cast<long double>(maxy) + FRAME_MARGIN);
  scalex = AxisScale(minx, maxx);
  scaley = AxisScale(miny, maxy);
  scale = ScaleOf(scalex, scaley);
  for (int32_t i = 0; i < NODE_SLOTS; i++) NodePixels[i] = PixelOf(Nodes[i].origin);
}

tPixel PixelOf(Vector v) { return {ColumnOf(v.x, scale), RowOf(v.y, scale)}; }

bool PixelOnCanvas(tPixel p) { return p.column >= 0 && p.column < CANVAS_SIDE && p.row >= 0 && p.row < CANVAS_SIDE; }

void DrawPoint(Vector v, uint8_t color) {
  if (bmp_buffer == nullptr) {
    PrintNullCanvas();
    return;
  }
  // Recomputed from the bounds exactly as FindMinMax does, so it equals scale.
  const float point_scale = ScaleOf(AxisScale(minx, maxx), AxisScale(miny, maxy));
  const int64_t offset = RowOf(v.y, point_scale) * CANVAS_SIDE + ColumnOf(v.x, point_scale);
  if (!OnCanvas(offset)) StopAtBadIndex(offset);
  bmp_buffer[offset] = color;
  // Neighbours are tested against the canvas ends only, so a mark at the
  // edge of a row wraps onto the next or previous row.
  for (const int64_t neighbour : {offset + 1, offset - 1, offset + CANVAS_SIDE, offset - CANVAS_SIDE}) {
    if (OnCanvas(neighbour)) bmp_buffer[neighbour] = color;
  }
}

void DrawLineInDebugBitmap(Vector v_from, Vector v_to, uint8_t color) {
  DrawLineBetweenPixels(PixelOf(v_from), PixelOf(v_to), color);
}

void DrawLineBetweenPixels(tPixel from, tPixel to, uint8_t color) {
  if (bmp_buffer == nullptr) {
    PrintNullCanvas();
    return;
  }
  uint8_t* canvas = bmp_buffer;
  const auto draw = [canvas, color](int64_t offset) { canvas[offset] = color; };
  const tLine line = LineBetween(from, to);
  if (PixelOnCanvas(from) && PixelOnCanvas(to)) {
    TraceLine<false>(line, draw);
  } else if (const std::optional<int64_t> bad = TraceLine<true>(line, draw)) {
    StopAtBadIndex(*bad);
  }
}

std::optional<int64_t> FirstIndexOffCanvas(tPixel from, tPixel to) {
  if (PixelOnCanvas(from) && PixelOnCanvas(to)) return std::nullopt;
  return TraceLine<true>(LineBetween(from, to), [](int64_t) {});
}
