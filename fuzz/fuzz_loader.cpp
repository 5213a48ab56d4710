// Fuzz target: the node-file checks and decoding of both tools on arbitrary
// bytes. Besides the sanitizers it checks what a loaded table must satisfy:
// only complete version-1 files are accepted, every field comes from its
// little-endian bytes, and iMaxUsedNodes is the highest used slot.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "NodeMachine.h"
#include "fatal_stop.h"
#include "harness.h"
#include "meredian.h"

namespace {

uint32_t Word(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void CheckTable(const uint8_t* data) {
  int32_t highest = 0;
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    const uint8_t* record = data + 4 + NODE_RECORD_BYTES * static_cast<std::size_t>(i);
    const tNode& node = Nodes[i];
    FUZZ_CHECK(std::bit_cast<uint32_t>(node.origin.x) == Word(record));
    FUZZ_CHECK(std::bit_cast<uint32_t>(node.origin.y) == Word(record + 4));
    FUZZ_CHECK(std::bit_cast<uint32_t>(node.origin.z) == Word(record + 8));
    for (std::size_t n = 0; n < NEIGHBOUR_SLOTS; n++) {
      FUZZ_CHECK(static_cast<uint32_t>(node.iNeighbour[n]) == Word(record + 12 + 4 * n));
    }
    FUZZ_CHECK(static_cast<uint32_t>(node.iNodeBits) == Word(record + 76));
    if (node.origin != UNUSED_ORIGIN) highest = i;
  }
  FUZZ_CHECK(iMaxUsedNodes == highest);
}

void CheckMeredians() {
  int64_t total = 0;
  for (const auto& column : Meredians) {
    for (const int32_t count : column) {
      FUZZ_CHECK(count >= 0);
      total += count;
    }
  }
  FUZZ_CHECK(total <= NODE_SLOTS);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QuietStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const bool complete = size >= NODE_FILE_BYTES && Word(data) == 1;
  for (const tLoadFlavour flavour : {LOAD_FOR_IMAGE_TOOL, LOAD_FOR_ANALYSIS_TOOL}) {
    try {
      LoadFromBytes("fuzz.tzk", data, size, flavour);
    } catch (const FuzzFatalStop& stop) {
      FUZZ_CHECK(!complete);
      FUZZ_CHECK(stop.message.starts_with("Node file fuzz.tzk "));
      continue;
    }
    FUZZ_CHECK(complete);
    CheckTable(data);
    if (flavour == LOAD_FOR_ANALYSIS_TOOL) CheckMeredians();
  }
  return 0;
}
