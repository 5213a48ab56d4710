// The node-file writer of the tests and tools: the fields of one record
// set through the node file's one encoding, the damage done on the bytes.
#include "node_file.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

// Builds a node file in memory for tests. One byte string starts as the image of a default
// NodeImage, and the setters overwrite 32-bit fields in it and return the object, so calls can be
// chained. The field setters write in place and need their bytes to be present, so a cut with
// Length belongs after them. Write puts the result on disk, while Bytes hands out a copy.
static_assert(std::bit_cast<uint32_t>(UNUSED_ORIGIN.x) == FLOAT_9999 && FLOAT_9999 == UNUSED_ORIGIN_BITS);

NodeFile::NodeFile() : bytes_(NodeImage().Bytes()) {}

std::size_t NodeFile::RecordOffset(int32_t slot) { return NodeRecordOffset(slot); }

void NodeFile::PutU32(std::size_t offset, uint32_t value) {
  WriteU32LE(reinterpret_cast<unsigned char*>(bytes_.data()) + offset, value);
}

uint32_t NodeFile::U32At(std::size_t offset) const {
  return ReadU32LE(reinterpret_cast<const unsigned char*>(bytes_.data()) + offset);
}

// Rewrites the origin, every entry and the bits of the slot, so a special Entries, Bits or
// RawOrigin for the same slot must come after it.
NodeFile& NodeFile::Node(int32_t slot, float x, float y, float z, std::initializer_list<int32_t> links, int32_t bits) {
  RawOrigin(slot, std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z));
  Entries(slot, links);
  return Bits(slot, bits);
}

NodeFile& NodeFile::Entries(int32_t slot, std::vector<int32_t> entries) {
  // Fills a short list with -1 and cuts a long one: {7, 4095, 0} leaves -1 from entry 3 on.
  entries.resize(NEIGHBOUR_SLOTS, -1);
  for (std::size_t n = 0; n < NEIGHBOUR_SLOTS; n++) {
    PutU32(RecordOffset(slot) + RECORD_ENTRIES_AT + 4 * n, static_cast<uint32_t>(entries[n]));
  }
  return *this;
}

NodeFile& NodeFile::Bits(int32_t slot, int32_t bits) {
  PutU32(RecordOffset(slot) + RECORD_BITS_AT, static_cast<uint32_t>(bits));
  return *this;
}

NodeFile& NodeFile::RawOrigin(int32_t slot, uint32_t x_bits, uint32_t y_bits, uint32_t z_bits) {
  PutU32(RecordOffset(slot), x_bits);
  PutU32(RecordOffset(slot) + 4, y_bits);
  PutU32(RecordOffset(slot) + 8, z_bits);
  return *this;
}

NodeFile& NodeFile::Version(int32_t version) {
  PutU32(0, static_cast<uint32_t>(version));
  return *this;
}

NodeFile& NodeFile::Length(std::size_t size) {
  // Cuts the file, or grows it with zero bytes; size 0 gives an empty file.
  bytes_.resize(size, '\0');
  return *this;
}

NodeFile& NodeFile::Trailing(const std::string& bytes) {
  bytes_ += bytes;
  return *this;
}

Vector NodeFile::Origin(int32_t slot) const {
  const std::size_t at = RecordOffset(slot);
  return {std::bit_cast<float>(U32At(at)), std::bit_cast<float>(U32At(at + 4)), std::bit_cast<float>(U32At(at + 8))};
}

std::string NodeFile::Bytes() const { return bytes_; }

bool NodeFile::TryWrite(const std::string& path) const {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes_.data(), 1, bytes_.size(), file) == bytes_.size();
  // The close comes first in the condition so that it also happens after a short write. Its result
  // counts because buffered bytes may reach the file only then.
  return std::fclose(file) == 0 && written;
}

void NodeFile::Write(const std::string& path) const {
  if (!TryWrite(path)) std::abort();
}
