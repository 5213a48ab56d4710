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

// Visits the pixels of the line from `v_from` to `v_to` in drawing order,
// handing each index to `plot`; stops at the first index off the canvas
// and returns it.
template <typename Plot>
std::optional<int64_t> TraceLine(Vector v_from, Vector v_to, Plot plot) {
  int64_t x0 = ColumnOf(v_from.x, scale);
  int64_t y0 = RowOf(v_from.y, scale);
  const int64_t x1 = ColumnOf(v_to.x, scale);
  const int64_t y1 = RowOf(v_to.y, scale);
  int64_t dx = (x1 - x0) * 2;
  int64_t dy = (y1 - y0) * 2;
  int64_t stepx = 1;
  int64_t stepy = 1;
  if (dx < 0) {
    dx = -dx;
    stepx = -1;
  }
  if (dy < 0) {
    dy = -dy;
    stepy = -1;
  }
  int64_t offset = y0 * CANVAS_SIDE + x0;
  if (!OnCanvas(offset)) return offset;
  plot(offset);
  if (dx > dy) {
    int64_t fraction = dy * 2 - dx;
    while (x0 != x1) {
      if (fraction >= 0) {
        y0 += stepy;
        fraction -= dx * 2;
      }
      x0 += stepx;
      fraction += dy * 2;
      offset = y0 * CANVAS_SIDE + x0;
      if (!OnCanvas(offset)) return offset;
      plot(offset);
    }
  } else {
    int64_t fraction = dx * 2 - dy;
    while (y0 != y1) {
      if (fraction >= 0) {
        x0 += stepx;
        fraction -= dy * 2;
      }
      y0 += stepy;
      fraction += dx * 2;
      offset = y0 * CANVAS_SIDE + x0;
      if (!OnCanvas(offset)) return offset;
      plot(offset);
    }
  }
  return std::nullopt;
}

bool PixelOnCanvas(int64_t column, int64_t row) {
  return column >= 0 && column < CANVAS_SIDE && row >= 0 && row < CANVAS_SIDE;
}

}  // namespace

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
}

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
  if (bmp_buffer == nullptr) {
    PrintNullCanvas();
    return;
  }
  uint8_t* canvas = bmp_buffer;
  const std::optional<int64_t> bad = TraceLine(v_from, v_to, [canvas, color](int64_t offset) { canvas[offset] = color; });
  if (bad) StopAtBadIndex(*bad);
}

std::optional<int64_t> FirstIndexOffCanvas(Vector v_from, Vector v_to) {
  // A line never leaves the rectangle of its two end pixels.
  if (PixelOnCanvas(ColumnOf(v_from.x, scale), RowOf(v_from.y, scale)) &&
      PixelOnCanvas(ColumnOf(v_to.x, scale), RowOf(v_to.y, scale))) {
    return std::nullopt;
  }
  return TraceLine(v_from, v_to, [](int64_t) {});
}
