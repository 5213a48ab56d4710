// The numbers of exported lines: std::to_chars, but for whole numbers and
// quarters of moderate size, which are written digit pair by digit pair.
#include "exchange/line_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace nodetools {

namespace {

// "00" to "99".
constexpr char PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Values below this are written here, above by std::to_chars.
constexpr uint32_t QUICK_LIMIT = 100000;

char* Pair(char* at, uint32_t value) {
  std::memcpy(at, PAIRS + std::size_t{2} * value, 2);
  return at + 2;
}

char* Copy(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

// The digits of `value` (below QUICK_LIMIT), without leading zeros.
char* Digits(char* at, uint32_t value) {
  if (value < 10) {
    *at = static_cast<char>('0' + value);
    return at + 1;
  }
  if (value < 100) return Pair(at, value);
  if (value < 1000) {
    *at = static_cast<char>('0' + value / 100);
    return Pair(at + 1, value % 100);
  }
  if (value >= 10000) {
    *at++ = static_cast<char>('0' + value / 10000);
    value %= 10000;
  }
  return Pair(Pair(at, value / 100), value % 100);
}

}  // namespace

char* LineText::IntegerText(char* at, int64_t value) {
  if (value <= -static_cast<int64_t>(QUICK_LIMIT) || value >= static_cast<int64_t>(QUICK_LIMIT)) {
    return std::to_chars(at, at + 24, value).ptr;
  }
  if (value < 0) *at++ = '-';
  return Digits(at, static_cast<uint32_t>(value < 0 ? -value : value));
}

// A multiple of a quarter below 2^16 has its exact decimal as its shortest
// text (a shorter decimal is at least 0.05 away, the next float at most
// 2^-8), and that in fixed notation: scientific is never shorter there.
bool LineText::WrittenExactly(float value) {
  const float quarters = value * 4;  // exact: a power of two
  return std::fabs(value) < 65536 && quarters == std::trunc(quarters);
}

char* LineText::FloatText(char* at, float value) {
  if (!WrittenExactly(value)) return std::to_chars(at, at + 32, value).ptr;
  if (std::signbit(value)) *at++ = '-';
  const auto whole_quarters = static_cast<uint32_t>(std::fabs(value * 4));
  at = Digits(at, whole_quarters / 4);
  switch (whole_quarters % 4) {
    case 1: return Copy(at, ".25");
    case 2: return Copy(at, ".5");
    case 3: return Copy(at, ".75");
    default: return at;
  }
}

}  // namespace nodetools
