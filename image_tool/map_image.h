// Varkel's picture of the loaded node table, from the frame to the walked
// links: the one drawing sequence of the program, its benchmarks, its fuzz
// target and its tests.
#pragma once

#include <optional>

// A start position of the walk, in world units.
struct tStartPosition {
  float x;
  float y;
};

// Sets the frame, makes a fresh canvas, shades the meredian bands, marks
// the axes, draws the links and the node marks and, given a start
// position, the walk from it with its report (or the message that no node
// lies there). The walk is planned before the links are drawn, so that
// links it recolours are drawn once, in their walk colour. Leaves the
// canvas for WriteDebugBitmap.
void DrawMapImage(const std::optional<tStartPosition>& start);
