// One line per used slot, built from the records as stored.
#include "exchange/node_text.h"

#include <bit>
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

}  // namespace

std::string NodeLine(int32_t slot, const NodeRecord& node) {
  std::string line = std::to_string(slot) + ":";
  for (uint32_t bits : node.origin) line.append(" ").append(Coordinate(bits));
  const int32_t length = node.ListLength();
  if (length > 0) line += " ->";
  for (int32_t n = 0; n < length; n++) line.append(" ").append(std::to_string(node.entries[static_cast<std::size_t>(n)]));
  if (node.bits != 0) line.append(" bits ").append(std::to_string(node.bits));
  return line;
}

std::string NodeLines(const NodeImage& image) {
  std::string text;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord node = image.Record(slot);
    if (!node.Unused()) text.append(NodeLine(slot, node)).append("\n");
  }
  return text;
}

}  // namespace nodetools
