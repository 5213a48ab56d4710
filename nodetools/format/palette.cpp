// Viridis by linear interpolation between 17 evenly spaced samples of the
// published colour map, and colours as CSS text.
#include "format/palette.h"

#include <algorithm>
#include <cmath>

#include "numeric.h"

namespace nodetools {

namespace {

// Gives a depth its colour and a colour its CSS text. DepthColour scales the depth onto the 16
// intervals between these samples and blends the two neighbours channel by channel; rounding to
// bytes waits until CssColour writes the text.
constexpr std::array<Rgb, 17> VIRIDIS{{
    {0.267004, 0.004874, 0.329415},
    {0.282327, 0.094955, 0.417331},
    {0.278826, 0.175490, 0.483397},
    {0.258965, 0.251537, 0.524736},
    {0.229739, 0.322361, 0.545706},
    {0.199430, 0.387607, 0.554642},
    {0.172719, 0.448791, 0.557885},
    {0.149039, 0.508051, 0.557250},
    {0.127568, 0.566949, 0.550556},
    {0.120638, 0.625828, 0.533488},
    {0.157851, 0.683765, 0.501686},
    {0.246070, 0.738910, 0.452024},
    {0.369214, 0.788888, 0.382914},
    {0.515992, 0.831158, 0.294279},
    {0.678489, 0.863742, 0.189503},
    {0.845561, 0.887322, 0.099702},
    {0.993248, 0.906157, 0.143936},
}};

double Mix(double a, double b, double t) { return a + (b - a) * t; }

// 0..255; NaN counts as 0.
int32_t Byte(double channel) { return channel > 0 ? RoundToInt32(std::min(channel, 1.0) * 255.0) : 0; }

}  // namespace

Rgb DepthColour(int32_t depth, int32_t deepest) {
  // Returning here also keeps the division below from having a zero divisor.
  if (deepest <= 0) return VIRIDIS.front();
  const double t = std::clamp(static_cast<double>(depth) / deepest, 0.0, 1.0) * (VIRIDIS.size() - 1);
  // Capped at 15 so that low + 1 stays inside the table: at the deepest depth t is 16, low 15 and
  // f 1, which gives the last sample.
  const auto low = static_cast<std::size_t>(std::min(std::floor(t), static_cast<double>(VIRIDIS.size() - 2)));
  const double f = t - static_cast<double>(low);
  const Rgb& a = VIRIDIS[low];
  const Rgb& b = VIRIDIS[low + 1];
  return {Mix(a.r, b.r, f), Mix(a.g, b.g, f), Mix(a.b, b.b, f)};
}

std::string CssColour(const Rgb& colour) {
  constexpr char digits[] = "0123456789abcdef";
  std::string text = "#";
  for (double channel : {colour.r, colour.g, colour.b}) {
    const int32_t byte = Byte(channel);
    // Byte stays within 0..255, so both indexes stay below 16: 250 gives 15 and 10, "fa".
    text += digits[byte / 16];
    text += digits[byte % 16];
  }
  return text;
}

}  // namespace nodetools
