// Cutting a segment to a box of the picture before it is drawn, so that the
// far ends of long links never reach Cairo's fixed-point range.
#pragma once

namespace nodetools {

// A point on the picture, in device units.
struct Point {
  double x, y;
};

// Cuts a-b to the box [low_x, high_x] x [low_y, high_y]; false
// when nothing is left. Sets `to_kept` when b itself lies inside.
bool ClipToBox(Point& a, Point& b, double low_x, double low_y, double high_x, double high_y, bool& to_kept);

}  // namespace nodetools
