// Float-to-integer conversions that never overflow: a value that is not a
// number or whose integer part leaves the signed 32-bit range becomes
// INT32_MIN, as the hardware conversion of the tools' original platform did.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

constexpr int32_t INVALID_INT32 = std::numeric_limits<int32_t>::min();

// Truncates toward zero. Goes through the nearest double and corrects it,
// which is exact and avoids the slow switch of the x87 rounding mode that
// a direct long double conversion costs.
inline int32_t TruncateToInt32(long double value) {
  if (!(value > -2147483649.0L && value < 2147483648.0L)) return INVALID_INT32;
  int64_t whole = static_cast<int64_t>(static_cast<double>(value));
  if (value >= 0 && static_cast<long double>(whole) > value) whole--;
  if (value < 0 && static_cast<long double>(whole) < value) whole++;
  return static_cast<int32_t>(whole);
}

// Rounds halves away from zero (0.5 gives 1, -0.5 gives -1).
inline int32_t RoundToInt32(double value) { return TruncateToInt32(std::round(value)); }
