// Cutting a segment to a box of the picture (Cohen-Sutherland).
#include "render/clip.h"

namespace nodetools {

namespace {

enum : unsigned { LEFT = 1, RIGHT = 2, BELOW = 4, ABOVE = 8 };

struct Box {
  double low_x, low_y, high_x, high_y;
};

// The sides of the box that `p` lies beyond.
unsigned Beyond(const Point& p, const Box& box) {
  return (p.x < box.low_x    ? LEFT
          : p.x > box.high_x ? RIGHT
                             : 0u) |
         (p.y < box.low_y    ? BELOW
          : p.y > box.high_y ? ABOVE
                             : 0u);
}

// Moves `p` along the line towards `q` onto the line of one side it lies
// beyond. That coordinate becomes the side's own and the other follows the
// slope, so that a line far longer than the box keeps its part inside where
// it lies (a point on the line found by its share of the whole length would
// be lost in rounding).
void MoveOntoSide(Point& p, const Point& q, unsigned beyond, const Box& box) {
  if (beyond & (LEFT | RIGHT)) {
    const double x = beyond & LEFT ? box.low_x : box.high_x;
    p.y += (q.y - p.y) * ((x - p.x) / (q.x - p.x));
    p.x = x;
  } else {
    const double y = beyond & BELOW ? box.low_y : box.high_y;
    p.x += (q.x - p.x) * ((y - p.y) / (q.y - p.y));
    p.y = y;
  }
}

}  // namespace

bool ClipToBox(Point& a, Point& b, double low_x, double low_y, double high_x, double high_y, bool& to_kept) {
  const Box box{low_x, low_y, high_x, high_y};
  to_kept = Beyond(b, box) == 0;
  // Each move puts an end on one more side's line: two per end at most, and
  // a few more where rounding leaves an end a hair outside.
  for (int move = 0; move < 8; move++) {
    const unsigned beyond_a = Beyond(a, box), beyond_b = Beyond(b, box);
    if ((beyond_a | beyond_b) == 0) return true;
    // Both ends beyond one side: the segment misses the box. (This also
    // keeps the slopes above from dividing by zero.)
    if (beyond_a & beyond_b) return false;
    if (beyond_a != 0) MoveOntoSide(a, b, beyond_a, box);
    else MoveOntoSide(b, a, beyond_b, box);
  }
  return (Beyond(a, box) | Beyond(b, box)) == 0;
}

}  // namespace nodetools
