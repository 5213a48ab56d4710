// The node table and its loader: reads <mapname>.tzk in one block, refuses
// damaged files, and decodes the little-endian records into Nodes.
#include "NodeMachine.h"

#include <array>
#include <cstdio>
#include <string>

#include "fatal.h"
#include "meredian.h"
#include "node_image.h"

// Owns the global node table and fills it from a file. Control runs from load, which reads the
// bytes, to LoadFromBytes, which consults NodeFileRefusal before DecodeNodeTable overwrites Nodes
// and iMaxUsedNodes. The count line and the cell counts come last because both depend on the
// decoded table.
tNode Nodes[NODE_SLOTS];
int32_t iMaxUsedNodes;

int32_t DecodeNodeRecords(const unsigned char* bytes, tNode* table) {
  int32_t highest = 0;
  for (int32_t i = 0; i < NODE_SLOTS; i++) {
    table[i] = NodeOfRecord(DecodeNodeRecord(bytes + NodeRecordOffset(i)));
    if (table[i].origin != UNUSED_ORIGIN) highest = i;
  }
  return highest;
}

void DecodeNodeTable(const unsigned char* bytes) { iMaxUsedNodes = DecodeNodeRecords(bytes, Nodes); }

std::optional<std::size_t> ReadNodeFileBytes(const std::string& filename, unsigned char* buffer) {
  std::FILE* file = std::fopen(filename.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  const std::size_t got = std::fread(buffer, 1, NODE_FILE_BYTES, file);
  // The error flag has to be read before fclose ends the stream. A short read without an error is
  // returned as a size and left to NodeFileRefusal.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return got;
}

std::string CannotOpenMessage(const std::string& filename) { return "Cannot open file " + filename; }

std::string NodeFileRefusal(const std::string& filename, const unsigned char* bytes, std::size_t size) {
  auto truncated = [&] {
    return "Node file " + filename + " is truncated: " + std::to_string(size) + " bytes, expected " +
           std::to_string(NODE_FILE_BYTES);
  };
  // The version word needs four bytes. It is judged before the full length, so a 100-byte file
  // with version 2 is refused for its version, not as truncated.
  if (size < 4) return truncated();
  const auto version = static_cast<int32_t>(ReadU32LE(bytes));
  if (version != 1) return "Node file " + filename + " has version " + std::to_string(version) + ", expected 1";
  if (size < NODE_FILE_BYTES) return truncated();
  return "";
}

std::string NodeFileName(const char* mapname) { return std::string(mapname) + ".tzk"; }

void load(const char* mapname, tLoadFlavour flavour) {
  // Static because 327684 bytes are a lot for the stack; each call reuses it.
  static std::array<unsigned char, NODE_FILE_BYTES> buffer;
  const std::string filename = NodeFileName(mapname);
  const std::optional<std::size_t> size = ReadNodeFileBytes(filename, buffer.data());
  if (!size) FatalStop("%s\n", CannotOpenMessage(filename).c_str());
  LoadFromBytes(filename.c_str(), buffer.data(), *size, flavour);
}

void LoadFromBytes(const char* filename, const unsigned char* bytes, std::size_t size, tLoadFlavour flavour) {
  const std::string refusal = NodeFileRefusal(filename, bytes, size);
  if (!refusal.empty()) FatalStop("%s\n", refusal.c_str());
  DecodeNodeTable(bytes);

  // With highest used slot 9, the analysis tool prints 10 and the image tool 9.
  const int32_t shown = flavour == LOAD_FOR_ANALYSIS_TOOL ? iMaxUsedNodes + 1 : iMaxUsedNodes;
  std::printf("%d nodes loaded out of %d.\n", shown, NODE_SLOTS);
  if (flavour == LOAD_FOR_ANALYSIS_TOOL) CountMeredians();
}
