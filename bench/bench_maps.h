// Synthetic 4096-node maps for the benchmarks: grids, a nearest-neighbour
// mesh, a random graph and a chain, encoded as complete node files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The kinds of generated maps; each fills all 4096 slots.
enum class BenchMap { Grid8, Near16, Random16, Grid4, Chain };

struct BenchMapInfo {
  BenchMap kind;
  const char* name;
};

// All kinds, in the order the benchmarks report them.
extern const BenchMapInfo BENCH_MAPS[3];
// The maps only the nodetools benchmarks use: 4 links per grid node, and one chain.
extern const BenchMapInfo MORE_BENCH_MAPS[2];

std::optional<BenchMap> BenchMapByName(std::string_view name);

struct BenchStart {
  int32_t x;
  int32_t y;
};

struct EncodedMap {
  std::vector<unsigned char> bytes;  // the whole node file, NODE_FILE_BYTES long
  BenchStart start;                  // integer origin of slot 0, a start on a node
};

// Deterministic: the same kind gives the same bytes on every platform.
EncodedMap MakeBenchMap(BenchMap kind);
