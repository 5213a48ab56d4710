// Writes the seed corpus of the fuzz targets into the directory given on the
// command line: the node-file shapes the tests use (damaged files, odd
// floats, hostile neighbour entries, dense and deep graphs), some followed by
// the bytes that choose the walk's start position in the Varkel target.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "node_file.h"

namespace {

constexpr int32_t SLOTS = NODE_SLOTS;
// The largest finite float. The "huge" seed places two linked nodes at plus and minus this value,
// so their distance per axis overflows to infinity in float arithmetic.
constexpr float FLT_BIG = std::numeric_limits<float>::max();

// The name becomes the file's name in the output directory, so two seeds must not share one.
struct Seed {
  std::string name;
  NodeFile file;
};

// Start-position bytes of the Varkel target (see fuzz_varkel.cpp).
std::string StartAtSlot(int32_t slot) { return {static_cast<char>(slot & 0xFF), static_cast<char>(slot >> 8 & 0xFF)}; }
// Eight bytes, x before y, the length from which the Varkel target reads coordinates instead of a
// slot number.
std::string StartAt(int32_t x, int32_t y) {
  std::string bytes;
  for (const int32_t v : {x, y}) {
    // Least significant byte first, as Word() in that target reassembles them: -1000 is 0xFFFFFC18
    // and leaves as 18 FC FF FF.
    for (int b = 0; b < 4; b++) bytes += static_cast<char>(static_cast<uint32_t>(v) >> (8 * b) & 0xFF);
  }
  return bytes;
}

// Nodes linked forwards and backwards in slot order, laid out in rows of 50 at a spacing of 40.
// Slot 49 lies at (1960, 0) and slot 50 at (0, 40), so each link between rows spans the whole
// width.
NodeFile Chain(int32_t length) {
  NodeFile file;
  for (int32_t i = 0; i < length; i++) {
    const float x = static_cast<float>(i % 50) * 40.0f;
    const float y = static_cast<float>(i / 50) * 40.0f;
    // An end of the chain gets -1, the empty entry, on its missing side; the last node therefore
    // has -1 ahead of its real link.
    file.Node(i, x, y, 0, {i + 1 < length ? i + 1 : -1, i > 0 ? i - 1 : -1});
  }
  return file;
}

// Every slot of a 64 x 64 grid linked to its four neighbours.
NodeFile Grid() {
  NodeFile file;
  for (int32_t i = 0; i < SLOTS; i++) {
    const int32_t x = i % 64;
    const int32_t y = i / 64;
    std::vector<int32_t> links;
    // The bounds keep links from wrapping: without them slot 63 would link to slot 64, the start
    // of the next row. Corners end up with two links, other border nodes with three.
    if (x > 0) links.push_back(i - 1);
    if (x < 63) links.push_back(i + 1);
    if (y > 0) links.push_back(i - 64);
    if (y < 63) links.push_back(i + 64);
    file.Node(i, static_cast<float>(x) * 100.0f, static_cast<float>(y) * 100.0f, 0);
    file.Entries(i, links);
  }
  return file;
}

// 17 nodes on a circle, each linking to all 16 others: full lists.
NodeFile Clique() {
  NodeFile file;
  for (int32_t i = 0; i < 17; i++) {
    std::vector<int32_t> links;
    for (int32_t j = 0; j < 17; j++) {
      if (j != i) links.push_back(j);
    }
    const double angle = 2.0 * 3.141592653589793 * i / 17.0;
    file.Node(i, static_cast<float>(1000.0 * std::cos(angle)), static_cast<float>(1000.0 * std::sin(angle)), 0);
    file.Entries(i, links);
  }
  return file;
}

// Three nodes whose 16 entries all hold the same value. 4095 is the last slot number and 4096 the
// first beyond the range.
NodeFile EveryEntry(int32_t value) {
  NodeFile file;
  for (int32_t i = 0; i < 3; i++) {
    file.Node(i, static_cast<float>(i) * 50.0f, 0, 0);
    file.Entries(i, std::vector<int32_t>(16, value));
  }
  return file;
}

// Takes bit patterns rather than floats, so that NaN, infinities and minus zero can be named
// exactly.
NodeFile EveryOrigin(uint32_t bits) {
  NodeFile file;
  for (int32_t i = 0; i < SLOTS; i++) file.RawOrigin(i, bits, bits, bits);
  return file;
}

std::vector<Seed> Seeds() {
  // Slots 0 and 1 link to each other; slot 2 links to both, but nothing links to it.
  NodeFile two_nodes = NodeFile().Node(0, -1000, -500, 0, {1}).Node(1, 1000, 500, 0, {0}).Node(2, 0, 0, 0, {0, 1});
  NodeFile crowded;
  for (int32_t i = 0; i < 121; i++) {
    // An 11 by 11 block, one unit apart from (10, 10) to (20, 20), linked one way in a ring: slot
    // 120 leads back to 0.
    crowded.Node(i, 10.0f + static_cast<float>(i % 11), 10.0f + static_cast<float>(i / 11), 0, {(i + 1) % 121});
  }
  NodeFile pairs;
  for (int32_t i = 0; i < 8; i++) pairs.Node(i, static_cast<float>(i) * 45.0f, 0, static_cast<float>(i) * 6.25f);
  // Shares slot 0's position exactly and links to it without a link back; the eight nodes before
  // it have no links.
  pairs.Node(8, 0, 0, 0, {0});

  // Seeds that add trailing bytes to two_nodes copy it first, leaving the base unchanged. In the
  // Varkel target the single "x" means no walk, and slot 2080 is column 32, row 32 of the grid.
  return {
      {"empty", NodeFile().Length(0)},
      {"three-bytes", NodeFile().Length(3)},
      {"version-word-only", NodeFile().Length(4)},
      {"version-0", NodeFile().Version(0)},
      {"version-2", NodeFile().Version(2)},
      {"version-byte-swapped", NodeFile().Version(0x01000000)},
      {"inside-a-record", NodeFile().Node(0, 1, 2).Length(NodeFile::RecordOffset(10) + 7)},
      {"one-byte-short", NodeFile().Length(NODE_FILE_BYTES - 1)},
      {"no-node", NodeFile()},
      {"slot-0-only", NodeFile().Node(0, 5, 5)},
      {"two-nodes", two_nodes},
      {"two-nodes-walk", NodeFile(two_nodes).Trailing(StartAt(-1000, -500))},
      {"two-nodes-no-walk", NodeFile(two_nodes).Trailing("x")},
      {"trailing-bytes", NodeFile(two_nodes).Trailing(std::string(100, '\xff'))},
      {"crowded-cell", crowded},
      {"isolated-pairs", pairs},
      {"chain-300", Chain(300).Node(300, 0, 0)},
      {"chain-300-from-far-end", Chain(300).Node(300, 0, 0).Trailing(StartAtSlot(299))},
      {"grid", Grid()},
      {"grid-walk-from-middle", Grid().Trailing(StartAtSlot(2080))},
      {"clique", Clique().Node(17, 0, 0)},
      {"self-links", NodeFile().Node(0, 0, 0, 0, {0, 0, 1}).Node(1, 100, 100, 0, {1}).Node(2, 50, 50)},
      {"entries-4095", EveryEntry(4095)},
      {"entries-4096", EveryEntry(4096)},
      {"entries-int32-max", EveryEntry(std::numeric_limits<int32_t>::max())},
      {"entries-int32-min", EveryEntry(std::numeric_limits<int32_t>::min())},
      {"all-nan", EveryOrigin(FLOAT_NAN)},
      {"all-infinity", EveryOrigin(FLOAT_INFINITY)},
      {"all-minus-infinity", EveryOrigin(FLOAT_MINUS_INFINITY)},
      {"minus-zero", NodeFile()
                         .RawOrigin(0, FLOAT_MINUS_ZERO, FLOAT_MINUS_ZERO, FLOAT_MINUS_ZERO)
                         .Entries(0, {1})
                         .Node(1, 10, 10, 0, {0})
                         .Node(2, 20, 20)},
      {"huge", NodeFile().Node(0, FLT_BIG, FLT_BIG, 0, {1}).Node(1, -FLT_BIG, -FLT_BIG, 0, {0}).Node(2, 0, 0, 0, {0})},
      {"highest-slot-outside-frame", NodeFile().Node(0, 0, 0, 0, {2}).Node(1, 100, 0, 0).Node(2, 1e6f, 0)},
      {"unused-slot-below-highest", NodeFile().Node(0, 0, 0, 0, {1, 2}).Node(3, 10, 10, 0, {0})},
      {"band-edges",
       NodeFile().Node(0, -0.5f, 255.5f, 0, {1}).Node(1, 8191.5f, -8192.0f - 255.5f, 0, {0}).Node(2, 0, 0)},
  };
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage is %s directory\n", argv[0]);
    return 1;
  }
  for (const Seed& seed : Seeds()) seed.file.Write(std::string(argv[1]) + "/" + seed.name);
  return 0;
}
