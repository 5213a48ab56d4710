// to_chars writes the shortest digits in the layout FormatFloat and
// FormatDouble build (fixed unless scientific is shorter, whole values in
// all their digits), and one decimal exactly, as printf's "%.1f".
#include "commands/route_text.h"

#include <charconv>
#include <cmath>

#include "format/text_format.h"

namespace nodetools {

namespace {

void AppendFloat(std::string& text, float value) {
  if (std::isnan(value)) {
    text += "nan";
    return;
  }
  char buffer[64];
  if (IsShortWhole(value)) {
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<int32_t>(value)).ptr);
    return;
  }
  text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace

std::string_view LengthText(double length, char (&buffer)[64]) {
  // NaN and the lengths past 1e15 take FormatLength's own rules.
  if (!(std::fabs(length) < 1e15)) {
    const std::string text = FormatLength(length);
    return {buffer, static_cast<std::size_t>(text.copy(buffer, sizeof buffer))};
  }
  if (IsWhole(length)) {
    char* end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(length)).ptr;
    *end++ = '.';
    *end++ = '0';
    return {buffer, static_cast<std::size_t>(end - buffer)};
  }
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, length, std::chars_format::fixed, 1).ptr;
  return {buffer, static_cast<std::size_t>(end - buffer)};
}

void AppendLength(std::string& text, double length) {
  char buffer[64];
  text += LengthText(length, buffer);
}

void AppendPosition(std::string& text, const Vector& position) {
  text += '(';
  AppendFloat(text, position.x);
  text += ", ";
  AppendFloat(text, position.y);
  text += ", ";
  AppendFloat(text, position.z);
  text += ')';
}

void AppendDouble(std::string& text, double value) {
  if (!std::isfinite(value)) {
    text += FormatDouble(value);
    return;
  }
  char buffer[64];
  text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void AppendNumber(std::string& text, int64_t number) {
  char buffer[24];
  text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
}

void AppendColumn(std::string& text, std::string_view piece, std::size_t width) {
  if (piece.size() < width) text.append(width - piece.size(), ' ');
  text += piece;
}

}  // namespace nodetools
