// The one encoding of the node file: its records as stored (float bit
// patterns, every entry, the bits) to and from the little-endian bytes, and
// a whole image as a value that keeps every byte it was not asked to change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "NodeMachine.h"

// Field offsets inside one record.
constexpr std::size_t RECORD_ORIGIN_AT = 0;
constexpr std::size_t RECORD_ENTRIES_AT = 12;
constexpr std::size_t RECORD_BITS_AT = RECORD_ENTRIES_AT + sizeof(int32_t) * NEIGHBOUR_SLOTS;
constexpr std::size_t VERSION_WORD_BYTES = 4;

// Bit pattern of each component of the unused-slot origin (9999.0f).
constexpr uint32_t UNUSED_ORIGIN_BITS = 0x461C3C00u;

// One record exactly as stored.
struct NodeRecord {
  std::array<uint32_t, 3> origin{};                // x, y, z as float bit patterns
  std::array<int32_t, NEIGHBOUR_SLOTS> entries{};  // the list ends at the first negative entry
  int32_t bits = 0;

  bool operator==(const NodeRecord&) const = default;
  // Whether the origin is the unused-slot origin (the loader's test).
  bool Unused() const;
  // Entries before the first negative one.
  int32_t ListLength() const;
};

// The record of a slot holding no node: the unused origin, every entry -1, bits 0.
NodeRecord UnusedRecord();

uint32_t ReadU32LE(const unsigned char* p);
void WriteU32LE(unsigned char* p, uint32_t value);

// Where the record of `slot` starts in the file.
constexpr std::size_t NodeRecordOffset(int32_t slot) {
  return VERSION_WORD_BYTES + NODE_RECORD_BYTES * static_cast<std::size_t>(slot);
}

NodeRecord DecodeNodeRecord(const unsigned char* record);
void EncodeNodeRecord(const NodeRecord& node, unsigned char* record);
// The float nearest to `value` (as JavaScript's Math.fround), as its bit
// pattern; nothing for a NaN, an infinity or a value that rounds to one.
std::optional<uint32_t> NearestFloatBits(double value);

// The record as the tools' table holds it (origin as floats).
tNode NodeOfRecord(const NodeRecord& node);

// A complete node file: the version word, 4096 records and whatever bytes
// followed them, kept as they were.
class NodeImage {
 public:
  // Version 1, every slot unused.
  NodeImage();
  // `bytes` holds at least NODE_FILE_BYTES.
  explicit NodeImage(std::string bytes);

  uint32_t Version() const { return ReadU32LE(Data()); }
  void SetVersion(uint32_t version) { WriteU32LE(Data(), version); }
  NodeRecord Record(int32_t slot) const { return DecodeNodeRecord(Data() + NodeRecordOffset(slot)); }
  void SetRecord(int32_t slot, const NodeRecord& node) { EncodeNodeRecord(node, Data() + NodeRecordOffset(slot)); }
  // Bytes after the 4096 records (none in a file of the usual size).
  std::string Trailing() const { return bytes_.substr(NODE_FILE_BYTES); }
  void SetTrailing(const std::string& trailing);

  const std::string& Bytes() const { return bytes_; }
  const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(bytes_.data()); }

 private:
  unsigned char* Data() { return reinterpret_cast<unsigned char*>(bytes_.data()); }

  std::string bytes_;
};
