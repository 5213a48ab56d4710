// One line per used slot, built from the records as stored.
#include "exchange/node_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "format/text_format.h"

namespace nodetools {

namespace {

std::string Coordinate(uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  if (std::isfinite(value)) return FormatFloat(value);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(bits));
  return text;
}

// A whole number's digits, without a temporary string.
void AppendNumber(std::string& text, int32_t value) {
  char digits[16];
  text.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

void AppendNodeLine(std::string& text, int32_t slot, const NodeRecord& node) {
  AppendNumber(text, slot);
  text += ':';
  for (uint32_t bits : node.origin) text.append(" ").append(Coordinate(bits));
  const int32_t length = node.ListLength();
  if (length > 0) text += " ->";
  for (int32_t n = 0; n < length; n++) {
    text += ' ';
    AppendNumber(text, node.entries[static_cast<std::size_t>(n)]);
  }
  if (node.bits != 0) {
    text += " bits ";
    AppendNumber(text, node.bits);
  }
}

}  // namespace

std::string NodeLine(int32_t slot, const NodeRecord& node) {
  std::string line;
  AppendNodeLine(line, slot, node);
  return line;
}

std::string NodeLines(const NodeImage& image) {
  std::string text;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord node = image.Record(slot);
    if (node.Unused()) continue;
    AppendNodeLine(text, slot, node);
    text += '\n';
  }
  return text;
}

}  // namespace nodetools
