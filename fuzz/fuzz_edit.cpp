// Fuzz target: the operation lines of `nodetools edit` on a small map. The
// input is operation text up to its first NUL byte; the bytes after it
// overwrite the records from slot 0 on, so the lines meet odd maps too.
// Every refused line must leave the image as it was, every accepted one
// keeps the version word, the trailing bytes and the file's size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "edit/node_edits.h"
#include "harness.h"

namespace {

// Eight nodes in a ring (slot 0 to 7), the rest unused.
NodeImage StartImage(const uint8_t* records, std::size_t size) {
  NodeImage image;
  for (int32_t slot = 0; slot < 8; slot++) {
    NodeRecord node;
    node.origin = {static_cast<uint32_t>(0x41200000 + slot * 0x100000), 0, 0};
    node.entries.fill(-1);
    node.entries[0] = (slot + 1) % 8;
    image.SetRecord(slot, node);
  }
  std::string bytes = image.Bytes();
  std::memcpy(bytes.data() + 4, records, std::min(size, NODE_FILE_BYTES - 4));
  image = NodeImage(bytes + "tail");
  return image;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < 64) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const std::size_t text_size = nul == nullptr ? size : static_cast<std::size_t>(nul - data);
  const std::string_view text(reinterpret_cast<const char*>(data), std::min<std::size_t>(text_size, 4096));
  const std::size_t records_at = nul == nullptr ? size : text_size + 1;
  NodeImage image = StartImage(data + records_at, size - records_at);
  const uint32_t version = image.Version();
  for (std::string_view line : Lines(text)) {
    const nodetools::ParsedLine parsed = nodetools::ParseEditLine(line);
    const auto* operation = std::get_if<std::optional<nodetools::EditOperation>>(&parsed);
    if (operation == nullptr || !*operation) continue;
    for (int32_t slot : (*operation)->slots) FUZZ_CHECK(slot >= 0 && slot < NODE_SLOTS);
    const std::string before = image.Bytes();
    const nodetools::EditOutcome outcome = nodetools::ApplyEdit(image, **operation);
    if (outcome.refusal) FUZZ_CHECK(image.Bytes() == before);
    FUZZ_CHECK(image.Bytes().size() == before.size());
    FUZZ_CHECK(image.Version() == version && image.Trailing() == "tail");
    if (outcome.added) FUZZ_CHECK(!image.Record(*outcome.added).Unused());
  }
  return 0;
}
