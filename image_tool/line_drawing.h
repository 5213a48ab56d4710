// Lines onto the canvas, pixel for pixel those of the integer line loop:
// one line at a time, or a whole layer of links drawn band by band.
#pragma once

#include <cstdint>
#include <vector>

#include "plot.h"

// The line loop from `from` to `to`: sets every pixel up to the first
// index off the canvas, then stops the process with the bad-index message.
void DrawLineSteps(tPixel from, tPixel to, uint8_t color);

// A link of the node table, drawn between the pixels of its two slots.
struct tSlotLine {
  uint16_t from, to;
  uint8_t color;
};

// Draws `lines` in their order, as DrawLineSteps would one after the
// other; none of them may reach an index off the canvas. Without a canvas,
// prints the null-canvas message once for each line. Bands of rows are
// drawn on several threads, each band over all lines, clipped to its rows.
void DrawSlotLines(const std::vector<tSlotLine>& lines);
