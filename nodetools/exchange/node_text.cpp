// One line per used slot, built from the records as stored.
#include "exchange/node_text.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "exchange/line_text.h"

namespace nodetools {

namespace {

// Turns node records into lines of text. NodeLine and WriteNodeLines both go through PutNodeLine,
// so a single line and a full listing cannot differ in layout, and coordinates stay raw float bits
// until they are written.
void PutCoordinate(LineText& line, uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  if (std::isfinite(value)) {
    line.Float(value);
    return;
  }
  // Hex keeps the exact bits, which tells one NaN from another; "0x", 8 digits and the terminator
  // take 11 of the 16 characters.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(bits));
  line.Put(text);
}

void PutNodeLine(LineText& line, int32_t slot, const NodeRecord& node) {
  line.Integer(slot);
  line.Put(':');
  for (uint32_t bits : node.origin) {
    line.Put(' ');
    PutCoordinate(line, bits);
  }
  const int32_t length = node.ListLength();
  if (length > 0) line.Put(" ->");
  for (int32_t n = 0; n < length; n++) {
    line.Put(' ');
    line.Integer(node.entries[static_cast<std::size_t>(n)]);
  }
  if (node.bits != 0) {
    line.Put(" bits ");
    line.Integer(node.bits);
  }
}

}  // namespace

std::string NodeLine(int32_t slot, const NodeRecord& node) {
  LineText line;
  PutNodeLine(line, slot, node);
  return std::string(line.View());
}

void WriteNodeLines(const NodeImage& image, TextPieces& out) {
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord node = image.Record(slot);
    if (node.Unused()) continue;
    LineText line;
    PutNodeLine(line, slot, node);
    // The newline is added here and not in PutNodeLine, because NodeLine returns its line without
    // one.
    line.Put('\n');
    out.Append(line);
  }
}

std::string NodeLines(const NodeImage& image) {
  return WholeText([&](TextPieces& out) { WriteNodeLines(image, out); });
}

}  // namespace nodetools
