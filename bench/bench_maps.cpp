// Generators of the synthetic benchmark maps. Every node sits on integer
// coordinates so that a start position given in whole units hits it exactly.
#include "bench_maps.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "node_file.h"

namespace {

// Builds the node lists of the benchmark maps in memory and encodes them as node files.
// MakeBenchMap picks a generator by kind; a node's index in the returned list is its slot, and
// links are such indices, so the order of the list must survive until Encode has numbered the
// slots. The two scattered kinds draw from a generator with a constant seed. Their result
// therefore depends on the order and number of draws, and an added or moved call changes the map.
constexpr int32_t SLOTS = NODE_SLOTS;
constexpr int32_t LINK_SLOTS = NEIGHBOUR_SLOTS;
// The side squared must equal the slot count for the grid to fill the table: 64 * 64 = 4096.
constexpr int32_t GRID_SIDE = 64;
constexpr int32_t GRID_SPACING = 64;
constexpr int32_t WORLD_HALF = 2048;  // scattered nodes lie in [-2048, 2048)

struct GenNode {
  int32_t x;
  int32_t y;
  int32_t z;
  std::vector<int32_t> links;
};

// SplitMix64: small, fixed-seed and identical everywhere.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // The state only advances by an odd constant, with unsigned wraparound, so it passes through
    // all 2^64 values before repeating. The mixing steps below change the local copy alone.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound).
  int32_t Below(int32_t bound) { return static_cast<int32_t>(((Next() >> 32) * static_cast<uint64_t>(bound)) >> 32); }

 private:
  uint64_t state_;
};

std::vector<unsigned char> Encode(const std::vector<GenNode>& nodes) {
  NodeFile file;
  for (std::size_t i = 0; i < nodes.size(); i++) {
    const GenNode& node = nodes[i];
    const int32_t slot = static_cast<int32_t>(i);
    file.Node(slot, static_cast<float>(node.x), static_cast<float>(node.y), static_cast<float>(node.z));
    file.Entries(slot, node.links);
  }
  const std::string bytes = file.Bytes();
  return {bytes.begin(), bytes.end()};
}

// Each node's links go to the 8 surrounding cells (fewer at the border).
std::vector<GenNode> MakeGrid8() {
  std::vector<GenNode> nodes;
  for (int32_t row = 0; row < GRID_SIDE; row++) {
    for (int32_t col = 0; col < GRID_SIDE; col++) {
      // Centres the grid on the origin: column 0 gives -2016 and column 63 gives 63 * 64 - 2016 =
      // 2016.
      GenNode node{col * GRID_SPACING - 2016, row * GRID_SPACING - 2016, 0, {}};
      for (int32_t dy = -1; dy <= 1; dy++) {
        for (int32_t dx = -1; dx <= 1; dx++) {
          const int32_t r = row + dy;
          const int32_t c = col + dx;
          // Leaves out the cell itself and those beyond the border, so a corner gets 3 links,
          // another border cell 5 and an inner cell 8.
          if ((dx != 0 || dy != 0) && r >= 0 && r < GRID_SIDE && c >= 0 && c < GRID_SIDE) {
            // Must match the order in which the nodes are pushed, row by row: row 1, column 2 is
            // slot 66.
            node.links.push_back(r * GRID_SIDE + c);
          }
        }
      }
      nodes.push_back(node);
    }
  }
  return nodes;
}

// 4096 distinct random integer positions with small random heights.
std::vector<GenNode> MakeScatter(SplitMix64& random) {
  std::vector<GenNode> nodes;
  std::set<std::pair<int32_t, int32_t>> taken;
  while (nodes.size() < SLOTS) {
    const int32_t x = random.Below(2 * WORLD_HALF) - WORLD_HALF;
    const int32_t y = random.Below(2 * WORLD_HALF) - WORLD_HALF;
    const int32_t z = random.Below(64);
    // Only x and y decide whether a place is taken. The height is drawn before this test, so a
    // rejected position still uses up three draws.
    if (taken.insert({x, y}).second) nodes.push_back({x, y, z, {}});
  }
  return nodes;
}

// Squared distance in the plane; height is ignored. Squares sort like the distances themselves,
// and integers keep ties exact.
int64_t Distance2(const GenNode& a, const GenNode& b) {
  const int64_t dx = a.x - b.x;
  const int64_t dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Links each node to its 16 nearest others, nearest first (ties by slot).
std::vector<GenNode> MakeNear16() {
  SplitMix64 random(0x4E454152ull);
  std::vector<GenNode> nodes = MakeScatter(random);
  std::vector<std::pair<int64_t, int32_t>> others;
  for (int32_t i = 0; i < SLOTS; i++) {
    others.clear();
    for (int32_t k = 0; k < SLOTS; k++) {
      // Pairs compare by distance first and then by slot, which is what settles ties.
      if (k != i) others.push_back({Distance2(nodes[i], nodes[k]), k});
    }
    // Only the first 16 places need sorting, and 4095 candidates are there to fill them.
    std::partial_sort(others.begin(), others.begin() + LINK_SLOTS, others.end());
    for (int32_t j = 0; j < LINK_SLOTS; j++) nodes[i].links.push_back(others[static_cast<std::size_t>(j)].second);
  }
  return nodes;
}

// Links each node to 16 distinct random other slots.
std::vector<GenNode> MakeRandom16() {
  SplitMix64 random(0x52414E44ull);
  std::vector<GenNode> nodes = MakeScatter(random);
  for (int32_t i = 0; i < SLOTS; i++) {
    std::vector<int32_t>& links = nodes[i].links;
    while (links.size() < LINK_SLOTS) {
      const int32_t n = random.Below(SLOTS);
      // Rejected draws are simply repeated; the loop can end because 4095 other slots compete for
      // 16 places.
      if (n != i && std::find(links.begin(), links.end(), n) == links.end()) links.push_back(n);
    }
  }
  return nodes;
}

// Each node's links go to the 4 neighbouring cells (fewer at the border).
std::vector<GenNode> MakeGrid4() {
  std::vector<GenNode> nodes = MakeGrid8();
  for (std::size_t i = 0; i < nodes.size(); i++) {
    const int32_t row = static_cast<int32_t>(i) / GRID_SIDE, col = static_cast<int32_t>(i) % GRID_SIDE;
    std::erase_if(nodes[i].links, [&](int32_t link) { return link / GRID_SIDE != row && link % GRID_SIDE != col; });
  }
  return nodes;
}

// One path of two-way links through every node, row by row of the grid,
// every other row backwards: slot 0 to slot 4095 is the longest route.
std::vector<GenNode> MakeChain() {
  std::vector<GenNode> nodes;
  for (int32_t slot = 0; slot < SLOTS; slot++) {
    const int32_t row = slot / GRID_SIDE, step = slot % GRID_SIDE;
    const int32_t col = row % 2 == 0 ? step : GRID_SIDE - 1 - step;
    GenNode node{col * GRID_SPACING - 2016, row * GRID_SPACING - 2016, 0, {}};
    if (slot > 0) node.links.push_back(slot - 1);
    if (slot + 1 < SLOTS) node.links.push_back(slot + 1);
    nodes.push_back(node);
  }
  return nodes;
}

std::vector<GenNode> MakeNodes(BenchMap kind) {
  switch (kind) {
    case BenchMap::Grid8: return MakeGrid8();
    case BenchMap::Near16: return MakeNear16();
    case BenchMap::Random16: return MakeRandom16();
    case BenchMap::Grid4: return MakeGrid4();
    case BenchMap::Chain: return MakeChain();
  }
  return {};
}

}  // namespace

const BenchMapInfo BENCH_MAPS[3] = {
    {BenchMap::Grid8, "grid8"}, {BenchMap::Near16, "near16"}, {BenchMap::Random16, "random16"}};

const BenchMapInfo MORE_BENCH_MAPS[2] = {{BenchMap::Grid4, "grid4"}, {BenchMap::Chain, "chain"}};

std::optional<BenchMap> BenchMapByName(std::string_view name) {
  for (const BenchMapInfo& info : MORE_BENCH_MAPS) {
    if (name == info.name) return info.kind;
  }
  for (const BenchMapInfo& info : BENCH_MAPS) {
    if (name == info.name) return info.kind;
  }
  return std::nullopt;
}

EncodedMap MakeBenchMap(BenchMap kind) {
  const std::vector<GenNode> nodes = MakeNodes(kind);
  // The coordinates are taken from the integer node, before Encode's conversion to float; for the
  // grid they are -2016, -2016.
  return {Encode(nodes), {nodes[0].x, nodes[0].y}};
}
