// The node file as JSON (docs/export.md): every slot with its position,
// its 16 entries as stored and its bits, the version word and any bytes
// after the records, so that importing an export gives the same file back
// byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "exchange/text_pieces.h"
#include "node_image.h"

namespace nodetools {

// The document, handed on in pieces or whole.
void WriteNodeImageJson(const NodeImage& image, TextPieces& out);
std::string NodeImageJson(const NodeImage& image);

// The image a JSON document describes, or why it describes none:
// "<.slots[12].entries[3]>: 5000000000 is not a 32-bit integer".
std::variant<NodeImage, std::string> NodeImageFromJson(std::string_view text);

}  // namespace nodetools
