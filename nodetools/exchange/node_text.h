// The node file as lines of text, for git's diff, log, blame and grep (a
// textconv): one line per used slot in slot order, "12: 10.5 -20.25 30 ->
// 13 14 15", each coordinate the shortest decimal that reads back as the
// same float.
#pragma once

#include <string>

#include "exchange/text_pieces.h"
#include "node_image.h"

namespace nodetools {

// The line of one used slot: "SLOT: X Y Z", then " -> " and the list as
// stored (every entry before the first negative one) when it is not empty,
// then " bits N" when the bits are not 0. A coordinate that is NaN or
// infinite is written as its bit pattern ("0x7fc00000").
std::string NodeLine(int32_t slot, const NodeRecord& node);

// Every used slot's line, each ended by a newline: handed on in pieces, or whole.
void WriteNodeLines(const NodeImage& image, TextPieces& out);
std::string NodeLines(const NodeImage& image);

}  // namespace nodetools
