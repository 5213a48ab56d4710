// 3D distances between node positions, in double precision.
#pragma once

#include <cmath>

#include "vector.h"

namespace nodetools {

inline double Distance(const Vector& a, const Vector& b) {
  const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
  const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
  const double dz = static_cast<double>(a.z) - static_cast<double>(b.z);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace nodetools
