// Vector: a node position in world units (x, y horizontal, z height), three
// single-precision floats with the few operations the tools need.
#pragma once

#include <cmath>

struct Vector {
  float x;
  float y;
  float z;

  // Leaves the components as the storage held them, like a plain struct.
  Vector() = default;
  constexpr Vector(float X, float Y, float Z) : x(X), y(Y), z(Z) {}

  // Exact float comparison: NaN never equals, +0 equals -0.
  constexpr bool operator==(const Vector& v) const { return x == v.x && y == v.y && z == v.z; }
  constexpr bool operator!=(const Vector& v) const { return !(*this == v); }

  // Component-wise single-precision difference.
  constexpr Vector operator-(const Vector& v) const { return Vector(x - v.x, y - v.y, z - v.z); }

  // Euclidean length: squares summed and rooted in double, returned as float.
  float Length() const {
    const double dx = x;
    const double dy = y;
    const double dz = z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  }
};
