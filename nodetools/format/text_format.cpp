// Number and slot-list formatting for reports and messages.
#include "format/text_format.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

namespace nodetools {

namespace {

// A finite value's shortest digits (no leading or trailing zeros; "0" for
// zero) and the power of ten of the first: value = d.ddd × 10^exponent.
struct Digits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// {fmt} prints the shortest text that reads back as the same value, as
// fixed or scientific text of its own choosing; both are read back here.
Digits ShortestDigits(const std::string& text) {
  Digits d;
  std::size_t at = 0;
  if (text[0] == '-') {
    d.negative = true;
    at = 1;
  }
  const std::size_t e = text.find('e');
  const std::string mantissa = text.substr(at, e == std::string::npos ? std::string::npos : e - at);
  int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  const std::size_t point = mantissa.find('.');
  const std::string whole = mantissa.substr(0, point);
  std::string all = whole + (point == std::string::npos ? "" : mantissa.substr(point + 1));
  // The first digit stands at 10^(digits before the point - 1).
  exponent += static_cast<int>(whole.size()) - 1;
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return {d.negative, "0", 0};
  exponent -= static_cast<int>(first);
  all.erase(0, first);
  all.erase(all.find_last_not_of('0') + 1);
  d.digits = all;
  d.exponent = exponent;
  return d;
}

// The text std::to_chars gives without a format: of the fixed and the
// scientific spelling of the shortest digits the shorter, fixed on a tie; a
// whole number in fixed spelling with every digit of its exact value, as
// printf's "%.0f" (1477070815232, not 1477070800000).
template <typename Number>
std::string ToCharsLayout(Number value, const Digits& d) {
  const int n = static_cast<int>(d.digits.size()), e = d.exponent;
  std::string fixed;
  if (e >= n - 1) {
    // The value is whole here; below 2^63 its digits are an integer's.
    const double whole = std::fabs(static_cast<double>(value));
    fixed = whole < 9e18 ? std::to_string(static_cast<uint64_t>(whole)) : fmt::format("{:.0f}", std::fabs(value));
  } else if (e >= 0) {
    fixed = d.digits.substr(0, static_cast<std::size_t>(e + 1));
    fixed.append(".").append(d.digits, static_cast<std::size_t>(e + 1));
  } else {
    fixed = "0.";
    fixed.append(static_cast<std::size_t>(-e - 1), '0').append(d.digits);
  }
  // Appended piece by piece: GCC 12 at -O3 warns wrongly of an overlapping
  // copy in the concatenation of a temporary.
  std::string scientific = d.digits.substr(0, 1);
  if (n > 1) scientific.append(".").append(d.digits, 1);
  const std::string power = std::to_string(e < 0 ? -e : e);
  scientific.append(e < 0 ? "e-" : "e+").append(power.size() < 2 ? "0" : "").append(power);
  std::string text = d.negative ? "-" : "";
  return text.append(scientific.size() < fixed.size() ? scientific : fixed);
}

template <typename Number>
std::string Shortest(Number value) {
  std::string text = fmt::format("{}", value);
  if (!std::isfinite(value)) return text;  // "inf", "-inf", "nan", "-nan" as to_chars writes them
  return ToCharsLayout(value, ShortestDigits(text));
}

}  // namespace

// The scientific spelling of such a number is never shorter. Minus zero
// keeps its sign the long way.
bool IsShortWhole(float value) {
  return std::fabs(value) < 100000.0f && value == std::trunc(value) && (value != 0 || !std::signbit(value));
}

bool IsWhole(double value) { return value == std::trunc(value) && (value != 0 || !std::signbit(value)); }

std::string FormatFloat(float value) {
  if (std::isnan(value)) return "nan";
  if (IsShortWhole(value)) return std::to_string(static_cast<int32_t>(value));
  return Shortest(value);
}

std::string FormatDouble(double value) { return Shortest(value); }

double ShortestDecimal(float value) {
  // The programs keep the "C" locale, in which strtod reads the point.
  return std::strtod(Shortest(value).c_str(), nullptr);
}

std::string FormatPosition(const Vector& p) {
  std::string text = "(";
  text.append(FormatFloat(p.x)).append(", ").append(FormatFloat(p.y)).append(", ").append(FormatFloat(p.z));
  return text.append(")");
}

std::string FormatLength(double value) {
  if (std::isnan(value)) return "nan";  // never "-nan": a NaN's sign bit means nothing here
  // Past about 1e15 one decimal would print every digit of a number near
  // 1e38; the lengths come from float positions, so the shortest decimal
  // that reads back as the same float says all there is.
  if (std::fabs(value) >= 1e15 && std::fabs(value) <= std::numeric_limits<float>::max())
    return FormatFloat(static_cast<float>(value));
  if (std::fabs(value) >= 1e15) return FormatDouble(value);
  // A whole number (a rise between whole heights) is its integer's digits.
  if (IsWhole(value)) return std::to_string(static_cast<int64_t>(value)) + ".0";
  // "%.1f" as printf writes it: exact, ties to even.
  return fmt::format("{:.1f}", value);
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
