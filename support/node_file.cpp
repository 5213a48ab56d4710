// The node-file writer: little-endian fields at the offsets of the loader's record.
#include "node_file.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

namespace {

// A record: origin (3 floats), neighbour entries, node bits.
constexpr std::size_t VERSION_BYTES = 4;
constexpr std::size_t NEIGHBOURS_AT = 3 * sizeof(float);
constexpr std::size_t BITS_AT = NEIGHBOURS_AT + 4 * NEIGHBOUR_SLOTS;
static_assert(BITS_AT + 4 == NODE_RECORD_BYTES);
static_assert(VERSION_BYTES + NODE_SLOTS * NODE_RECORD_BYTES == NODE_FILE_BYTES);
static_assert(std::bit_cast<uint32_t>(UNUSED_ORIGIN.x) == FLOAT_9999);

}  // namespace

NodeFile::NodeFile() : bytes_(NODE_FILE_BYTES, '\0') {
  PutU32(0, 1);
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    RawOrigin(slot, FLOAT_9999, FLOAT_9999, FLOAT_9999);
    Entries(slot, {});
  }
}

std::size_t NodeFile::RecordOffset(int32_t slot) {
  return VERSION_BYTES + NODE_RECORD_BYTES * static_cast<std::size_t>(slot);
}

void NodeFile::PutU32(std::size_t offset, uint32_t value) {
  for (std::size_t b = 0; b < 4; b++) bytes_[offset + b] = static_cast<char>(value >> (8 * b));
}

uint32_t NodeFile::U32At(std::size_t offset) const {
  uint32_t value = 0;
  for (std::size_t b = 0; b < 4; b++) value |= uint32_t{static_cast<unsigned char>(bytes_[offset + b])} << (8 * b);
  return value;
}

NodeFile& NodeFile::Node(int32_t slot, float x, float y, float z, std::initializer_list<int32_t> links, int32_t bits) {
  RawOrigin(slot, std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z));
  Entries(slot, links);
  return Bits(slot, bits);
}

NodeFile& NodeFile::Entries(int32_t slot, std::vector<int32_t> entries) {
  entries.resize(NEIGHBOUR_SLOTS, -1);
  for (std::size_t n = 0; n < NEIGHBOUR_SLOTS; n++) {
    PutU32(RecordOffset(slot) + NEIGHBOURS_AT + 4 * n, static_cast<uint32_t>(entries[n]));
  }
  return *this;
}

NodeFile& NodeFile::Bits(int32_t slot, int32_t bits) {
  PutU32(RecordOffset(slot) + BITS_AT, static_cast<uint32_t>(bits));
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
  return std::fclose(file) == 0 && written;
}

void NodeFile::Write(const std::string& path) const {
  if (!TryWrite(path)) std::abort();
}
