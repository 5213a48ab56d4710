// make_demo_map FILE: writes the demo map and prints its node count and a
// start position for Varkel ("start position: X Y"), which the scripts,
// benchmarks and the fuzz corpus builder read.
#include <cstdio>

#include "demo_map.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_map OUTPUT_PATH\n");
    return 1;
  }
  const DemoMap map = MakeDemoMap();
  if (!map.error.empty()) {
    std::fprintf(stderr, "make_demo_map: %s\n", map.error.c_str());
    return 1;
  }
  if (!map.file.TryWrite(argv[1])) {
    std::fprintf(stderr, "make_demo_map: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s written: %d nodes\n", argv[1], map.nodes);
  std::printf("start position: %d %d (the hub of the centre hall)\n", map.start_x, map.start_y);
  return 0;
}
