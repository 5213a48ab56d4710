// Fits the world into the picture beside the legend panel.
#include "render/frame.h"

#include <algorithm>
#include <cmath>

#include "numeric.h"

namespace nodetools {

namespace {

constexpr double LEGEND_SHARE = 0.22;  // of the longest side
constexpr double MARGIN_SHARE = 0.03;

int32_t WholeUnits(double value) { return std::max(1, RoundToInt32(std::ceil(value))); }

}  // namespace

// At size 2048 the panel takes 451 and each margin 61, which leaves room of 1475 by 1926. A world
// of 1000 by 1000 then gets scale 1.475, a map area 1597 wide and a picture exactly 2048 wide.
Frame MakeFrame(const WorldBox& world, int32_t size, double legend_height) {
  Frame frame;
  frame.world = world;
  frame.unit = size / 2048.0;
  frame.legend_width = std::round(size * LEGEND_SHARE);
  const double margin = std::round(size * MARGIN_SHARE);
  const double world_width = world.x1 - world.x0;
  const double world_height = world.y1 - world.y0;
  const double room_width = size - frame.legend_width - 2 * margin;
  const double room_height = size - 2 * margin;
  frame.scale = std::min(room_width / world_width, room_height / world_height);
  // A world without width or height divides to infinity, and scale 1 keeps X() and Y() finite.
  // With just one side zero, min() has already picked the finite scale of the other.
  if (!(frame.scale > 0) || !std::isfinite(frame.scale)) frame.scale = 1;
  frame.map_width = std::min(room_width, world_width * frame.scale) + 2 * margin;
  const double map_height = std::min(room_height, world_height * frame.scale) + 2 * margin;
  frame.width = WholeUnits(frame.map_width + frame.legend_width);
  frame.height = std::min(size, WholeUnits(std::max(map_height, legend_height * frame.unit)));
  frame.legend_left = frame.map_width;
  frame.origin_x = margin;
  // A map lower than the legend sits in the middle of the height.
  frame.origin_y = margin + (frame.height - map_height) / 2;
  return frame;
}

double RoundLength(double limit) {
  if (!(limit > 0) || !std::isfinite(limit)) return 1;
  // For a limit of 737 the power is 100 and 500 is returned; for 150, both 500 and 200 are too
  // long, so 100 is.
  const double power = std::pow(10.0, std::floor(std::log10(limit)));
  for (double step : {5.0, 2.0, 1.0})
    if (step * power <= limit) return step * power;
  return power;
}

}  // namespace nodetools
