// make_check_maps DIR COUNT: writes COUNT different 4096-node maps into DIR
// (map-0000.tzk ...) for the directory benchmark of `nodetools check`: the
// random and the nearest-neighbour benchmark maps in turn, each copy moved
// by its own offset and with a few of its slots cut off from the rest.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_maps.h"
#include "node_file.h"

namespace {

// Map `index` of the series: its base map moved along x by `index` units,
// with the links of 1 to 8 slots cleared (dead ends and isolated nodes).
NodeImage MapOfSeries(const NodeImage& base, int32_t index) {
  NodeImage image = base;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    NodeRecord node = image.Record(slot);
    node.origin[0] = std::bit_cast<uint32_t>(std::bit_cast<float>(node.origin[0]) + static_cast<float>(index));
    image.SetRecord(slot, node);
  }
  for (int32_t cut = 0; cut <= index % 8; cut++) {
    const int32_t slot = (index * 131 + cut * 977) % NODE_SLOTS;
    NodeRecord node = image.Record(slot);
    node.entries.fill(-1);
    image.SetRecord(slot, node);
  }
  return image;
}

NodeImage ImageOf(BenchMap kind) {
  const std::vector<unsigned char> bytes = MakeBenchMap(kind).bytes;
  return NodeImage(std::string(bytes.begin(), bytes.end()));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "Usage: make_check_maps DIR COUNT\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int32_t count = std::atoi(argv[2]);
  const NodeImage bases[2] = {ImageOf(BenchMap::Random16), ImageOf(BenchMap::Near16)};
  for (int32_t i = 0; i < count; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "/map-%04d.tzk", static_cast<int>(i));
    if (!NodeFile(MapOfSeries(bases[i % 2], i)).TryWrite(dir + name)) {
      std::fprintf(stderr, "make_check_maps: cannot write %s%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}
