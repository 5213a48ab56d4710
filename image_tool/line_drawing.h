// Lines onto the canvas, pixel for pixel those of the integer line loop:
// one line at a time, or a whole layer of links drawn band by band.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "NodeMachine.h"
#include "bitmap.h"

// The line loop from `from` to `to`: sets every pixel up to the first
// index off the canvas and returns that index, if there is one. Needs a
// canvas.
std::optional<int64_t> DrawLineUntilIndexOffCanvas(tPixel from, tPixel to, uint8_t color);

// A link of the node table, drawn between the pixels of its two slots.
struct tSlotLine {
  uint16_t from, to;
  uint8_t color;
};

// About how many pixels a layer of lines sets, and how many of them long
// lines do: a layer with enough of those is drawn by bands, others line by
// line, which the callers may then do themselves as they go.
struct tLayerSize {
  int64_t pixels = 0;
  int64_t long_pixels = 0;

  void Add(tPixel from, tPixel to);
  bool ByBands() const;
};

// Draws `lines` between the pixels `pixels` gives their slots, in their
// order, as DrawLineUntilIndexOffCanvas would one after the other; none of
// them may reach an index off the canvas. Needs a canvas. Bands of rows
// are drawn on several threads, each band over all lines, clipped to its
// rows; when no thread can be started, the calling thread draws them all.
void DrawSlotLines(const std::vector<tSlotLine>& lines, const tPixel (&pixels)[NODE_SLOTS]);

// How DrawSlotLines shares out its work; the pixels never depend on it.
struct tLayerDrawing {
  int64_t pixels_for_bands = int64_t{1} << 21;  // of long lines; with fewer, line by line
  int32_t threads = 0;                          // 0: one per 2^20 pixels, at most one per core
};
extern tLayerDrawing LayerDrawing;
