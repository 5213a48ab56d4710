// The node file's encoding: little-endian 32-bit fields at fixed offsets.
#include "node_image.h"

#include <cmath>
#include <limits>
#include <utility>

#include "bit_cast.h"

// Twelve origin bytes and sixteen 4-byte entries put the bits at offset 76, so a record ends at
// 80.
static_assert(RECORD_BITS_AT + 4 == NODE_RECORD_BYTES);
static_assert(VERSION_WORD_BYTES + NODE_SLOTS * NODE_RECORD_BYTES == NODE_FILE_BYTES);

bool NodeRecord::Unused() const {
  // Compared as floats, so an origin with a NaN component never matches and its slot counts as
  // used.
  return BitCast<float>(origin[0]) == UNUSED_ORIGIN.x && BitCast<float>(origin[1]) == UNUSED_ORIGIN.y &&
         BitCast<float>(origin[2]) == UNUSED_ORIGIN.z;
}

// A list with no negative entry stops at the bound, which is tested first, and gives 16.
int32_t NodeRecord::ListLength() const {
  int32_t length = 0;
  while (length < NEIGHBOUR_SLOTS && entries[static_cast<std::size_t>(length)] >= 0) length++;
  return length;
}

NodeRecord UnusedRecord() {
  NodeRecord node;
  node.origin = {UNUSED_ORIGIN_BITS, UNUSED_ORIGIN_BITS, UNUSED_ORIGIN_BITS};
  node.entries.fill(-1);
  return node;
}

uint32_t ReadU32LE(const unsigned char* p) {
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot
  // overflow a signed int. Bytes 00 3C 1C 46 give 0x461C3C00 on any host.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void WriteU32LE(unsigned char* p, uint32_t value) {
  for (int b = 0; b < 4; b++) p[b] = static_cast<unsigned char>(value >> (8 * b));
}

NodeRecord DecodeNodeRecord(const unsigned char* record) {
  NodeRecord node;
  // The origin stays a bit pattern, so NaN payloads and negative zero are written back unchanged.
  for (std::size_t c = 0; c < 3; c++) node.origin[c] = ReadU32LE(record + RECORD_ORIGIN_AT + 4 * c);
  for (std::size_t n = 0; n < NEIGHBOUR_SLOTS; n++) {
    node.entries[n] = static_cast<int32_t>(ReadU32LE(record + RECORD_ENTRIES_AT + 4 * n));
  }
  node.bits = static_cast<int32_t>(ReadU32LE(record + RECORD_BITS_AT));
  return node;
}

void EncodeNodeRecord(const NodeRecord& node, unsigned char* record) {
  for (std::size_t c = 0; c < 3; c++) WriteU32LE(record + RECORD_ORIGIN_AT + 4 * c, node.origin[c]);
  for (std::size_t n = 0; n < NEIGHBOUR_SLOTS; n++) {
    WriteU32LE(record + RECORD_ENTRIES_AT + 4 * n, static_cast<uint32_t>(node.entries[n]));
  }
  WriteU32LE(record + RECORD_BITS_AT, static_cast<uint32_t>(node.bits));
}

std::optional<uint32_t> NearestFloatBits(double value) {
  // Beyond the largest float, up to halfway to the next power of two, a
  // value rounds down to it; from there on it rounds to infinity.
  constexpr double LARGEST = std::numeric_limits<float>::max();
  constexpr double INFINITE_FROM = 0x1.ffffffp127;
  // Written as a negated comparison so that a NaN, which compares false, is refused too.
  if (!(std::fabs(value) < INFINITE_FROM)) return std::nullopt;
  float magnitude = std::numeric_limits<float>::max();
  // Only values within float range are cast; those just above keep the maximum set before.
  if (std::fabs(value) <= LARGEST) magnitude = static_cast<float>(std::fabs(value));
  // signbit also sees the sign of -0.0, which gives 0x80000000.
  return BitCast<uint32_t>(std::signbit(value) ? -magnitude : magnitude);
}

tNode NodeOfRecord(const NodeRecord& node) {
  tNode decoded;
  decoded.origin =
      Vector(BitCast<float>(node.origin[0]), BitCast<float>(node.origin[1]), BitCast<float>(node.origin[2]));
  for (std::size_t n = 0; n < NEIGHBOUR_SLOTS; n++) decoded.iNeighbour[n] = node.entries[n];
  decoded.iNodeBits = node.bits;
  return decoded;
}

NodeImage::NodeImage() : bytes_(NODE_FILE_BYTES, '\0') {
  SetVersion(1);
  const NodeRecord unused = UnusedRecord();
  // The zero-filled buffer would otherwise read as 4096 nodes at the world origin.
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) SetRecord(slot, unused);
}

NodeImage::NodeImage(std::string bytes) : bytes_(std::move(bytes)) {}

void NodeImage::SetTrailing(const std::string& trailing) {
  // Cuts off the earlier trailing bytes first, so repeated calls replace them instead of adding
  // up.
  bytes_.resize(NODE_FILE_BYTES);
  bytes_ += trailing;
}
