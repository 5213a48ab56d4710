// The line loop written out step by step, as the reference the fast line
// drawing of Varkel is held to.
#include "line_reference.h"

std::optional<int64_t> LiteralLine(tPixel a, tPixel b, uint8_t* canvas, uint8_t color) {
  int64_t x0 = a.column, y0 = a.row;
  const int64_t x1 = b.column, y1 = b.row;
  int64_t dx = (x1 - x0) * 2, dy = (y1 - y0) * 2, stepx = 1, stepy = 1;
  if (dx < 0) dx = -dx, stepx = -1;
  if (dy < 0) dy = -dy, stepy = -1;
  const auto put = [&]() -> bool {
    const int64_t offset = y0 * 2048 + x0;
    if (offset < 0 || offset > 4194303) return false;
    canvas[offset] = color;
    return true;
  };
  if (!put()) return y0 * 2048 + x0;
  if (dx > dy) {
    for (int64_t fraction = dy * 2 - dx; x0 != x1;) {
      if (fraction >= 0) y0 += stepy, fraction -= dx * 2;
      x0 += stepx, fraction += dy * 2;
      if (!put()) return y0 * 2048 + x0;
    }
  } else {
    for (int64_t fraction = dx * 2 - dy; y0 != y1;) {
      if (fraction >= 0) x0 += stepx, fraction -= dy * 2;
      y0 += stepy, fraction += dx * 2;
      if (!put()) return y0 * 2048 + x0;
    }
  }
  return std::nullopt;
}
