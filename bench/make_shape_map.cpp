// make_shape_map KIND FILE: writes one of two maps of the drawing and
// start-up benchmarks and prints a start position on slot 0 as "x y":
//  corners: 4096 nodes in two clusters at opposite corners of the world,
//           each node linked to 16 nodes of the other cluster (65,536 long
//           links, nearly all over the same pixels);
//  halls:   a map of the size of a real one, 1,536 nodes on a jittered
//           48 x 32 grid, each row a corridor (two-way links between
//           neighbours) and the rows joined end to end: about 3,000 links.
#include <cstdio>
#include <cstring>
#include <vector>

#include "node_file.h"
#include "xorshift32.h"

namespace {

constexpr int32_t CLUSTER_SIDE = 128;  // world units
constexpr int32_t CORNER = 2000;

// A whole coordinate in [0, bound).
int32_t Below(Xorshift32& random, int32_t bound) {
  return static_cast<int32_t>(random.Next() % static_cast<uint32_t>(bound));
}

NodeFile Corners() {
  NodeFile file;
  Xorshift32 random{0x434F524Eu};
  constexpr int32_t half = NODE_SLOTS / 2;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const int32_t base = slot < half ? -CORNER : CORNER - CLUSTER_SIDE;
    const int32_t x = base + Below(random, CLUSTER_SIDE), y = base + Below(random, CLUSTER_SIDE);
    std::vector<int32_t> links;
    const int32_t other = slot < half ? half : 0;
    for (int32_t j = 0; j < NEIGHBOUR_SLOTS; j++) links.push_back(other + (slot * 37 + j * 127) % half);
    file.Node(slot, static_cast<float>(x), static_cast<float>(y), static_cast<float>(Below(random, 64)));
    file.Entries(slot, links);
  }
  return file;
}

NodeFile Halls() {
  constexpr int32_t columns = 48, rows = 32, spacing = 64;
  NodeFile file;
  Xorshift32 random{0x48414C4Cu};
  for (int32_t row = 0; row < rows; row++) {
    for (int32_t column = 0; column < columns; column++) {
      const int32_t slot = row * columns + column;
      std::vector<int32_t> links;
      if (column > 0) links.push_back(slot - 1);
      if (column + 1 < columns) links.push_back(slot + 1);
      // Rows join at alternate ends, one corridor winding through the map.
      const bool joins_next = row + 1 < rows && column == (row % 2 == 0 ? columns - 1 : 0);
      const bool joins_previous = row > 0 && column == (row % 2 == 1 ? columns - 1 : 0);
      if (joins_next) links.push_back(slot + columns);
      if (joins_previous) links.push_back(slot - columns);
      const int32_t x = column * spacing - 1536 + Below(random, 17) - 8;
      const int32_t y = row * spacing - 1024 + Below(random, 17) - 8;
      file.Node(slot, static_cast<float>(x), static_cast<float>(y), static_cast<float>(Below(random, 32)));
      file.Entries(slot, links);
    }
  }
  return file;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool corners = argc == 3 && std::strcmp(argv[1], "corners") == 0;
  if (argc != 3 || (!corners && std::strcmp(argv[1], "halls") != 0)) {
    std::fprintf(stderr, "Usage: make_shape_map corners|halls file.tzk\n");
    return 2;
  }
  const NodeFile file = corners ? Corners() : Halls();
  if (!file.TryWrite(argv[2])) {
    std::fprintf(stderr, "make_shape_map: cannot write %s\n", argv[2]);
    return 1;
  }
  const Vector start = file.Origin(0);
  std::printf("%d %d\n", static_cast<int>(start.x), static_cast<int>(start.y));
  return 0;
}
