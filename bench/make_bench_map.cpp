// make_bench_map KIND FILE: writes one synthetic 4096-node map (grid8,
// near16, random16, grid4 or chain) and prints a start position on slot 0 as "x y".
#include <cstdio>

#include "bench_maps.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: make_bench_map grid8|near16|random16|grid4|chain file.tzk\n");
    return 2;
  }
  const auto kind = BenchMapByName(argv[1]);
  if (!kind) {
    std::fprintf(stderr, "make_bench_map: unknown map kind %s\n", argv[1]);
    return 2;
  }
  const EncodedMap map = MakeBenchMap(*kind);
  std::FILE* file = std::fopen(argv[2], "wb");
  bool written = file != nullptr && std::fwrite(map.bytes.data(), 1, map.bytes.size(), file) == map.bytes.size();
  if (file != nullptr) written = std::fclose(file) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "make_bench_map: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%d %d\n", map.start.x, map.start.y);
  return 0;
}
