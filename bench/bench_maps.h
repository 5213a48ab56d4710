// Synthetic 4096-node maps for the benchmarks: a grid, a nearest-neighbour
// mesh and a random graph, encoded as complete node files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The kinds of generated maps; each fills all 4096 slots.
enum class BenchMap { Grid8, Near16, Random16 };

struct BenchMapInfo {
  BenchMap kind;
  const char* name;
};

// All kinds, in the order the benchmarks report them.
extern const BenchMapInfo BENCH_MAPS[3];

std::optional<BenchMap> BenchMapByName(std::string_view name);

struct BenchStart {
  int32_t x;
  int32_t y;
};

struct EncodedMap {
  std::vector<unsigned char> bytes;  // the whole node file, NODE_FILE_BYTES long
  BenchStart start;              // integer origin of slot 0, a start on a node
};

// Deterministic: the same kind gives the same bytes on every platform.
EncodedMap MakeBenchMap(BenchMap kind);
