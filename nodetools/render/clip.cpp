// Cutting a segment to a box of the picture (Liang-Barsky).
#include "render/clip.h"

#include <algorithm>

namespace nodetools {

bool ClipToBox(Point& a, Point& b, double low_x, double low_y, double high_x, double high_y, bool& to_kept) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - low_x, high_x - a.x, a.y - low_y, high_y - a.y};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (!(t0 <= t1)) return false;
  to_kept = t1 >= 1;
  b = {a.x + t1 * dx, a.y + t1 * dy};
  a = {a.x + t0 * dx, a.y + t0 * dy};
  return true;
}

}  // namespace nodetools
