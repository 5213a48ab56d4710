// The plot frame and the drawing primitives. Frame arithmetic runs in
// extended precision and is rounded to float wherever a value is stored;
// pixel arithmetic runs in 64 bits so that no position can overflow it.
#include "plot.h"

#include <cinttypes>
#include <cstdio>

#include "NodeMachine.h"
#include "bitmap.h"
#include "fatal.h"
#include "line_drawing.h"
#include "line_steps.h"
#include "numeric.h"

float minx, miny, maxx, maxy;
float scalex, scaley, scale;

namespace {

constexpr float FRAME_MARGIN = 32.0f;

// The common scale: the larger of the two per-axis scales plus 1 %.
float ScaleOf(float sx, float sy) {
  const long double s = sx > sy ? sx : sy;
  return static_cast<float>(s / 100 + s);
}

float AxisScale(float low, float high) {
  return static_cast<float>((static_cast<long double>(high) - low) / CANVAS_SIDE);
}

void PrintNullCanvas() { std::fputs("DrawLineInDebugBitmap(): function called with NULL BMP buffer!\n", stderr); }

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

void DrawPoint(Vector v, uint8_t color) {
  if (bmp_buffer == nullptr) {
    PrintNullCanvas();
    return;
  }
  // Recomputed from the bounds exactly as FindMinMax does, so it equals scale.
  const float point_scale = ScaleOf(AxisScale(minx, maxx), AxisScale(miny, maxy));
  const int64_t offset = RowOf(v.y, point_scale) * CANVAS_SIDE + ColumnOf(v.x, point_scale);
  if (!IndexOnCanvas(offset)) StopAtBadIndex(offset);
  *CanvasPixel(offset) = color;
  // Neighbours are tested against the canvas ends only, so a mark at the
  // edge of a row wraps onto the next or previous row.
  for (const int64_t neighbour : {offset + 1, offset - 1, offset + CANVAS_SIDE, offset - CANVAS_SIDE}) {
    if (IndexOnCanvas(neighbour)) *CanvasPixel(neighbour) = color;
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
  if (const std::optional<int64_t> bad = DrawLineUntilIndexOffCanvas(from, to, color)) StopAtBadIndex(*bad);
}

std::optional<int64_t> FirstIndexOffCanvas(tPixel from, tPixel to) {
  if (PixelOnCanvas(from) && PixelOnCanvas(to)) return std::nullopt;
  const std::optional<tStop> stop = FirstStopOf(StepsBetween(from, to));
  if (!stop) return std::nullopt;
  return stop->index;
}
