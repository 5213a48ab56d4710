// The layout of a picture: its size, the map area with the world framed in
// it (y up, the same scale on both axes, a margin) and the legend panel.
#pragma once

#include <cstdint>

#include "render/scene.h"

namespace nodetools {

struct Frame {
  int32_t width = 0, height = 0;  // the whole picture, pixels or points
  double unit = 1;                // size / 2048: line widths, dots and text scale with it
  double scale = 1;               // picture units per world unit
  double map_width = 0;           // the map area spans x 0..map_width, y 0..height
  double legend_left = 0, legend_width = 0;
  WorldBox world{};
  double origin_x = 0, origin_y = 0;  // picture position of world (x0, y1)

  double X(double world_x) const { return origin_x + (world_x - world.x0) * scale; }
  double Y(double world_y) const { return origin_y + (world.y1 - world_y) * scale; }
};

// Fits `world` into a picture whose longest side is `size`, leaving room
// for a legend panel of at least `legend_height` (in units of `size / 2048`).
Frame MakeFrame(const WorldBox& world, int32_t size, double legend_height);

// A round length (1, 2 or 5 times a power of ten) of at most `limit`.
double RoundLength(double limit);

}  // namespace nodetools
