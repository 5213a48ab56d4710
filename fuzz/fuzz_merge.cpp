// Fuzz target: the three-way merge of node images. The input is split at
// each "#~#~" into a header byte and up to three patches; each patch is two
// bytes of a starting slot (little-endian, taken modulo the table) and the
// bytes written over the records from there. The first patch, on a small
// ring map, gives the base; the second and third, each on the base, give
// ours and theirs (no patch: the side left the base as it was). Bits of the
// header fill the table (so no slot is free) or append bytes after the
// records to one side.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "merge/map_merge.h"
#include "merge/slot_merge.h"
#include "model/node_graph.h"

namespace {

using nodetools::LinksOf;
using nodetools::MapMerge;

constexpr std::string_view SEPARATOR = "#~#~";

std::vector<std::string_view> Pieces(std::string_view input) {
  std::vector<std::string_view> pieces;
  while (pieces.size() < 3) {
    const std::size_t at = input.find(SEPARATOR);
    if (at == std::string_view::npos) break;
    pieces.push_back(input.substr(0, at));
    input.remove_prefix(at + SEPARATOR.size());
  }
  pieces.push_back(input);
  return pieces;
}

// Eight nodes in a ring (slots 0 to 7); with `full`, every other slot holds
// a node linking to slot 0, so that no slot is free.
NodeImage StartImage(bool full) {
  NodeImage image;
  for (int32_t slot = 0; slot < (full ? NODE_SLOTS : 8); slot++) {
    NodeRecord node;
    node.origin = {static_cast<uint32_t>(0x41200000 + slot * 0x1000), 0, 0};
    node.entries.fill(-1);
    node.entries[0] = slot < 8 ? (slot + 1) % 8 : 0;
    image.SetRecord(slot, node);
  }
  return image;
}

NodeImage Patched(const NodeImage& image, std::string_view patch, bool more_trailing) {
  std::string bytes = image.Bytes();
  if (patch.size() >= 2) {
    const auto slot = static_cast<std::size_t>(static_cast<uint8_t>(patch[0]) | static_cast<uint8_t>(patch[1]) << 8);
    const std::size_t at = NodeRecordOffset(static_cast<int32_t>(slot % NODE_SLOTS));
    patch.remove_prefix(2);
    std::memcpy(bytes.data() + at, patch.data(), std::min(patch.size(), NODE_FILE_BYTES - at));
  }
  if (more_trailing) bytes += "x";
  return NodeImage(bytes);
}

bool Holds(const std::vector<int32_t>& list, int32_t target) {
  return std::find(list.begin(), list.end(), target) != list.end();
}

// The slot that theirs' record of merged slot `slot` came from.
int32_t TheirsSlotOf(const MapMerge& merge, int32_t slot) {
  for (const nodetools::Renumbering& moved : merge.renumbered) {
    if (moved.to == slot) return moved.from;
  }
  return slot;
}

// A link of the merged file to an unused slot was already one in an input:
// the base's list of that slot, or a side's list whose target that side
// left unused too.
void CheckNoNewDanglingLinks(const MapMerge& merge, const NodeImage& base, const NodeImage& ours,
                             const NodeImage& theirs) {
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const int32_t from = TheirsSlotOf(merge, slot);
    for (int32_t target : LinksOf(merge.merged.Record(slot))) {
      if (target < 0 || target >= NODE_SLOTS || !merge.merged.Record(target).Unused()) continue;
      const bool stale = Holds(LinksOf(base.Record(slot)), target) ||
                         (Holds(LinksOf(ours.Record(slot)), target) && ours.Record(target).Unused()) ||
                         (Holds(LinksOf(theirs.Record(from)), target) && theirs.Record(target).Unused());
      FUZZ_CHECK(stale);
    }
  }
}

// Entries outside the table come only from an input's list of that node.
void CheckEntriesInTable(const MapMerge& merge, const NodeImage& ours, const NodeImage& theirs) {
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const int32_t from = TheirsSlotOf(merge, slot);
    for (int32_t target : LinksOf(merge.merged.Record(slot))) {
      if (target >= 0 && target < NODE_SLOTS) continue;
      FUZZ_CHECK(Holds(LinksOf(ours.Record(slot)), target) || Holds(LinksOf(theirs.Record(from)), target));
    }
  }
}

void CheckMerge(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs) {
  const MapMerge merge = nodetools::MergeMaps(base, ours, theirs);
  const std::string& bytes = merge.merged.Bytes();
  FUZZ_CHECK(bytes.size() >= NODE_FILE_BYTES);
  FUZZ_CHECK(merge.merged.Version() == ours.Version());
  auto decoded = nodetools::DecodeNodeGraph("merged.tzk", merge.merged.Data(), bytes.size());
  FUZZ_CHECK(std::holds_alternative<nodetools::NodeGraph>(decoded) == (ours.Version() == 1));
  CheckNoNewDanglingLinks(merge, base, ours, theirs);
  CheckEntriesInTable(merge, ours, theirs);
  for (const nodetools::Renumbering& moved : merge.renumbered) {
    FUZZ_CHECK(moved.to >= 0 && moved.to < NODE_SLOTS && moved.from != moved.to);
    FUZZ_CHECK(base.Record(moved.to).Unused() && ours.Record(moved.to).Unused() && theirs.Record(moved.to).Unused());
  }
  int32_t previous = -1;
  for (const nodetools::MergeConflict& conflict : merge.conflicts) {
    if (conflict.slot < 0) continue;
    FUZZ_CHECK(conflict.slot > previous && conflict.slot < NODE_SLOTS);
    FUZZ_CHECK(merge.merged.Record(conflict.slot) == ours.Record(conflict.slot));
    previous = conflict.slot;
  }
  // A slot neither side touched keeps ours' bytes.
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord o = ours.Record(slot);
    if (o == base.Record(slot) && o == theirs.Record(slot) && TheirsSlotOf(merge, slot) == slot) {
      FUZZ_CHECK(merge.merged.Record(slot) == o);
    }
  }
  if (!merge.conflicts.empty()) return;
  if (ours.Bytes() == base.Bytes()) FUZZ_CHECK(bytes == theirs.Bytes());
  if (theirs.Bytes() == base.Bytes()) FUZZ_CHECK(bytes == ours.Bytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> pieces = Pieces({reinterpret_cast<const char*>(data), size});
  const uint8_t header = pieces[0].empty() ? 0 : static_cast<uint8_t>(pieces[0][0]);
  const auto patch = [&](std::size_t n) { return n < pieces.size() ? pieces[n] : std::string_view(); };
  const NodeImage base = Patched(StartImage((header & 1) != 0), patch(1), (header & 2) != 0);
  const NodeImage ours = Patched(base, patch(2), (header & 4) != 0);
  const NodeImage theirs = Patched(base, patch(3), (header & 8) != 0);

  for (const NodeImage* image : {&base, &ours, &theirs}) {
    FUZZ_CHECK(nodetools::MergeMaps(*image, *image, *image).merged.Bytes() == image->Bytes());
  }
  CheckMerge(base, ours, theirs);
  return 0;
}
