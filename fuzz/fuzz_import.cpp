// Fuzz target: `nodetools import` of arbitrary text, which must either be
// refused or give an image whose own export imports back to it; and for
// inputs as long as a node file, the export of those bytes must import back
// to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "exchange/node_json.h"
#include "harness.h"

namespace {

void CheckRoundTrip(const NodeImage& image) {
  const auto back = nodetools::NodeImageFromJson(nodetools::NodeImageJson(image));
  FUZZ_CHECK(std::holds_alternative<NodeImage>(back));
  FUZZ_CHECK(std::get<NodeImage>(back).Bytes() == image.Bytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto imported = nodetools::NodeImageFromJson(text);
  if (const auto* image = std::get_if<NodeImage>(&imported)) CheckRoundTrip(*image);
  else FUZZ_CHECK(!std::get<std::string>(imported).empty());
  if (size >= NODE_FILE_BYTES) CheckRoundTrip(NodeImage(std::string(text)));
  return 0;
}
