// Number and slot-list formatting for reports and messages.
#include "format/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace nodetools {

std::string FormatFloat(float value) {
  if (std::isnan(value)) return "nan";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string FormatDouble(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

double ShortestDecimal(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double decimal = 0;
  std::from_chars(text, end, decimal);
  return decimal;
}

std::string FormatPosition(const Vector& p) {
  std::string text = "(";
  text.append(FormatFloat(p.x)).append(", ").append(FormatFloat(p.y)).append(", ").append(FormatFloat(p.z));
  return text.append(")");
}

std::string FormatLength(double value) {
  if (std::isnan(value)) return "nan";  // never "-nan": a NaN's sign bit means nothing here
  char text[64];
  // Past about 1e15 one decimal would print every digit of a number near
  // 1e38; the lengths come from float positions, so the shortest decimal
  // that reads back as the same float says all there is.
  if (std::fabs(value) >= 1e15 && std::fabs(value) <= std::numeric_limits<float>::max())
    return FormatFloat(static_cast<float>(value));
  if (std::fabs(value) >= 1e15) return FormatDouble(value);
  // "%.1f" as printf writes it, without the cost of reading a format.
  return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr);
}

std::string FormatRise(double rise) {
  if (std::isnan(rise)) return "height unknown";
  if (rise == 0) return "level";
  return (rise < 0 ? "falls " : "rises ") + FormatLength(std::abs(rise));
}

std::string Plural(int32_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

std::string FormatSlotRanges(std::span<const int32_t> slots) {
  std::string text;
  for (std::size_t i = 0; i < slots.size();) {
    std::size_t last = i;
    while (last + 1 < slots.size() && slots[last + 1] == slots[last] + 1) last++;
    if (!text.empty()) text += ", ";
    text += std::to_string(slots[i]);
    if (last > i) text.append("-").append(std::to_string(slots[last]));
    i = last + 1;
  }
  return text;
}

}  // namespace nodetools
