// The full reader of a node file's JSON (docs/export.md): any layout, any
// order of fields, read as a stream of parser events so that memory stays
// that of the text and one node image, whatever the document holds.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "node_image.h"

namespace nodetools {

// The image the document describes, or the refusal with its place: a jq
// path (".slots[12].entries[3]: 5000000000 is outside ...") for a value,
// the line and column for text that is not JSON.
std::variant<NodeImage, std::string> StreamedNodeImage(std::string_view text);

}  // namespace nodetools
