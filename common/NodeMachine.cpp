// The node table and its loader: reads <mapname>.tzk in one block, refuses
// damaged files, and decodes the little-endian records into Nodes.
#include "NodeMachine.h"

#include <array>
#include <bit>
#include <cstdio>
#include <string>

#include "fatal.h"
#include "meredian.h"

tNode Nodes[NODE_SLOTS];
int32_t iMaxUsedNodes;

namespace {

// Field offsets inside one record.
constexpr std::size_t ORIGIN_OFFSET = 0;
constexpr std::size_t NEIGHBOUR_OFFSET = 12;
constexpr std::size_t NODE_BITS_OFFSET = 76;

uint32_t ReadU32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

int32_t ReadI32(const unsigned char* p) { return static_cast<int32_t>(ReadU32(p)); }

float ReadFloat(const unsigned char* p) { return std::bit_cast<float>(ReadU32(p)); }

void DecodeNode(const unsigned char* record, tNode& node) {
  const unsigned char* origin = record + ORIGIN_OFFSET;
  node.origin = Vector(ReadFloat(origin), ReadFloat(origin + 4), ReadFloat(origin + 8));
  for (int32_t n = 0; n < NEIGHBOUR_SLOTS; n++) {
    node.iNeighbour[n] = ReadI32(record + NEIGHBOUR_OFFSET + 4 * static_cast<std::size_t>(n));
  }
  node.iNodeBits = ReadI32(record + NODE_BITS_OFFSET);
}

// Reads at most NODE_FILE_BYTES of the file into `buffer`; returns how many
// it got. Stops the process when the file cannot be opened or read.
std::size_t ReadNodeFile(const std::string& filename, std::array<unsigned char, NODE_FILE_BYTES>& buffer) {
  std::FILE* file = std::fopen(filename.c_str(), "rb");
  if (file == nullptr) FatalStop("Cannot open file %s\n", filename.c_str());
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) FatalStop("Cannot open file %s\n", filename.c_str());
  return got;
}

void RefuseDamagedFile(const char* filename, const unsigned char* bytes, std::size_t size) {
  if (size < 4) FatalStop("Node file %s is truncated: %zu bytes, expected %zu\n", filename, size, NODE_FILE_BYTES);
  const int32_t version = ReadI32(bytes);
  if (version != 1) FatalStop("Node file %s has version %d, expected 1\n", filename, version);
  if (size < NODE_FILE_BYTES) {
    FatalStop("Node file %s is truncated: %zu bytes, expected %zu\n", filename, size, NODE_FILE_BYTES);
  }
}

}  // namespace

void DecodeNodeTable(const unsigned char* bytes) {
  iMaxUsedNodes = 0;
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    DecodeNode(bytes + 4 + NODE_RECORD_BYTES * static_cast<std::size_t>(i), Nodes[i]);
    if (Nodes[i].origin != UNUSED_ORIGIN) iMaxUsedNodes = i;
  }
}

void load(const char* mapname, tLoadFlavour flavour) {
  static std::array<unsigned char, NODE_FILE_BYTES> buffer;
  const std::string filename = std::string(mapname) + ".tzk";
  const std::size_t size = ReadNodeFile(filename, buffer);
  AcceptNodeFile(filename.c_str(), buffer.data(), size, flavour);
}

void AcceptNodeFile(const char* filename, const unsigned char* bytes, std::size_t size, tLoadFlavour flavour) {
  RefuseDamagedFile(filename, bytes, size);
  DecodeNodeTable(bytes);

  const int32_t shown = flavour == LOAD_FOR_ANALYSIS_TOOL ? iMaxUsedNodes + 1 : iMaxUsedNodes;
  std::printf("%d nodes loaded out of %d.\n", shown, NODE_SLOTS);
  if (flavour == LOAD_FOR_ANALYSIS_TOOL) CountMeredians();
}
