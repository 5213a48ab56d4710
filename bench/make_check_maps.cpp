// make_check_maps DIR COUNT: writes COUNT different 4096-node maps into DIR
// (map-0000.tzk ...) for the directory benchmark of `nodetools check`: the
// random and the nearest-neighbour benchmark maps in turn, each copy moved
// by its own offset and with a few of its slots cut off from the rest.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_maps.h"

namespace {

constexpr std::size_t RECORD_BYTES = 80;
constexpr int32_t SLOTS = 4096;

void PutU32(unsigned char* p, uint32_t v) {
  for (int b = 0; b < 4; b++) p[b] = static_cast<unsigned char>(v >> (8 * b));
}

uint32_t GetU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Map `index` of the series: its base map moved along x by `index` units,
// with the links of 1 to 8 slots cleared (dead ends and isolated nodes).
std::vector<unsigned char> MapOfSeries(const std::vector<unsigned char>& base, int32_t index) {
  std::vector<unsigned char> bytes = base;
  for (int32_t slot = 0; slot < SLOTS; slot++) {
    unsigned char* x = bytes.data() + 4 + RECORD_BYTES * static_cast<std::size_t>(slot);
    PutU32(x, std::bit_cast<uint32_t>(std::bit_cast<float>(GetU32(x)) + static_cast<float>(index)));
  }
  for (int32_t cut = 0; cut <= index % 8; cut++) {
    const int32_t slot = (index * 131 + cut * 977) % SLOTS;
    unsigned char* links = bytes.data() + 4 + RECORD_BYTES * static_cast<std::size_t>(slot) + 12;
    std::memset(links, 0xFF, 64);
  }
  return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "Usage: make_check_maps DIR COUNT\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int32_t count = std::atoi(argv[2]);
  const std::vector<unsigned char> bases[2] = {MakeBenchMap(BenchMap::Random16).bytes,
                                               MakeBenchMap(BenchMap::Near16).bytes};
  for (int32_t i = 0; i < count; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "/map-%04d.tzk", static_cast<int>(i));
    const std::vector<unsigned char> bytes = MapOfSeries(bases[i % 2], i);
    std::FILE* file = std::fopen((dir + name).c_str(), "wb");
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr) written = std::fclose(file) == 0 && written;
    if (!written) {
      std::fprintf(stderr, "make_check_maps: cannot write %s%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}
