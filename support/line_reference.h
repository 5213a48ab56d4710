// The reference line: Varkel's line loop written with column and row as two
// loops, one per major axis, one pixel at a time, for the tests to hold the
// fast drawing to.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bitmap.h"

// Sets the pixels of the line from `a` to `b` on the 2048 x 2048 `canvas`
// and returns the first index off the canvas, if any (the pixels before it
// are set).
std::optional<int64_t> LiteralLine(tPixel a, tPixel b, uint8_t* canvas, uint8_t color);
inline std::optional<int64_t> LiteralLine(tPixel a, tPixel b, std::vector<uint8_t>& canvas, uint8_t color) {
  return LiteralLine(a, b, canvas.data(), color);
}
