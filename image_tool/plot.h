// The plot frame (the world rectangle of the nodes plus a margin, and one
// scale in world units per pixel) and the two drawing primitives.
#pragma once

#include <cstdint>
#include <optional>

#include "NodeMachine.h"
#include "bitmap.h"
#include "vector.h"

// --- The frame ---------------------------------------------------------

extern float minx, miny, maxx, maxy;
extern float scalex, scaley, scale;

// Sets the frame from the slots below iMaxUsedNodes, and NodePixels.
void FindMinMax();

// --- The drawing primitives --------------------------------------------

// A five-pixel plus-shaped node mark centred on the pixel of `v`.
void DrawPoint(Vector v, uint8_t color);

// A one-pixel Bresenham line from the pixel of `v_from` to that of `v_to`.
void DrawLineInDebugBitmap(Vector v_from, Vector v_to, uint8_t color);

// Stops the process with the bad-index message for `index`.
[[noreturn]] void StopAtBadIndex(int64_t index);

// --- Pixels ------------------------------------------------------------

// The pixel of every slot's origin under the frame's scale.
extern tPixel NodePixels[NODE_SLOTS];

// Pixel of a world position under `pixel_scale`: column or row, truncated
// toward zero; INT32_MIN when it is not a number or leaves the 32-bit range.
int64_t ColumnOf(float x, float pixel_scale);
int64_t RowOf(float y, float pixel_scale);

// The pixel of a world position under the frame's scale.
tPixel PixelOf(Vector v);

// DrawLineInDebugBitmap between two pixels: without a canvas, prints the
// null-canvas message instead.
void DrawLineBetweenPixels(tPixel from, tPixel to, uint8_t color);

// The first index off the canvas that the line loop meets between two
// pixels, or none when every index lies on it. Draws nothing.
std::optional<int64_t> FirstIndexOffCanvas(tPixel from, tPixel to);
