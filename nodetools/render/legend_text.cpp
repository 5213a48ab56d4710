// Fits the legend's text to its panel by estimated widths.
#include "render/legend_text.h"

#include <algorithm>

namespace nodetools {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, 0 if none.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(0);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  // The allowed range of the second byte, which rules out overlong forms and surrogates.
  unsigned low = 0x80, high = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; i++)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// The characters of valid UTF-8 text (as Printable gives it), one sequence each.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(text.substr(i)), 1);
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// From a key's text to the panel's right margin, in text sizes: the panel
// is 22 % of the picture's longest side, less its margins and the symbol.
constexpr double KEY_TEXT_ROOM = 24.0;

// The width of a key's text in text sizes: spaces and punctuation narrow,
// the rest as wide as a digit.
double EstimatedWidth(std::string_view text) {
  double width = 0;
  for (char c : text) width += std::string_view(" .,:;()-").find(c) == std::string_view::npos ? 0.64 : 0.4;
  return width;
}

// The title's size in text sizes, and its room on one row: as far as a
// key's text reaches.
constexpr double TITLE_SIZE = 1.3;
constexpr double TITLE_ROOM = (KEY_TEXT_ROOM + 3.2) / TITLE_SIZE;

// The width of a title in title sizes (bold); a character beyond ASCII as
// wide as the widest.
double EstimatedTitleWidth(std::string_view text) {
  double width = 0;
  for (std::string_view c : Characters(text)) {
    if (c.size() > 1 || std::string_view("mwMW@%").find(c[0]) != std::string_view::npos) width += 1.2;
    else if (std::string_view(" .,:;()[]-_'!|ijlft").find(c[0]) != std::string_view::npos) width += 0.55;
    else if (c[0] >= 'A' && c[0] <= 'Z') width += 0.88;
    else width += 0.78;
  }
  return width;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text.substr(i));
    out += length == 0 ? std::string_view("?") : text.substr(i, length);
    i += std::max<std::size_t>(length, 1);
  }
  return out;
}

bool KeyTextFits(std::string_view text) { return EstimatedWidth(text) <= KEY_TEXT_ROOM; }

std::vector<std::string> TitleLines(std::string_view title) {
  std::vector<std::string> pieces{""};
  for (std::string_view c : Characters(title)) {
    pieces.back() += c;
    if (std::string_view("_-. ").find(c[0]) != std::string_view::npos) pieces.emplace_back();
  }
  std::vector<std::string> lines;
  std::string line;
  const auto add = [&](const std::string& more) {
    if (!line.empty() && EstimatedTitleWidth(line + more) > TITLE_ROOM) {
      lines.push_back(line);
      line.clear();
    }
    line += more;
  };
  for (const std::string& piece : pieces) {
    if (EstimatedTitleWidth(piece) <= TITLE_ROOM) add(piece);
    else
      for (std::string_view c : Characters(piece)) add(std::string(c));
  }
  lines.push_back(line);
  return lines;
}

}  // namespace nodetools
