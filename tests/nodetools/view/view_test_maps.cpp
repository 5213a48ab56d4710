// Helper of the browser tests of `nodetools view`:
//   view_test_maps mesh FILE        writes a 4096-node map, each node linked to 16 near grid neighbours
//   view_test_maps random FILE      writes a 4096-node map, each node linked to 16 random others
//   view_test_maps depths FILE SLOT prints "slot depth" for every node (-1: unreachable), from the C++ model
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "model/node_graph.h"
#include "node_file.h"
#include "xorshift32.h"

namespace {

constexpr int32_t SIDE = 64;  // 64 × 64 = every slot used
constexpr float SPACING = 100.0f;

// A grid with jitter and two floors: the north half stands 200 units higher.
NodeFile PlacedGrid(Xorshift32& random) {
  NodeFile file;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const int32_t col = slot % SIDE, row = slot / SIDE, middle = SIDE / 2;
    const float jitter_x = static_cast<float>(random.Next() % 41) - 20.0f;
    const float jitter_y = static_cast<float>(random.Next() % 41) - 20.0f;
    file.Node(slot, static_cast<float>(col - middle) * SPACING + jitter_x,
              static_cast<float>(row - middle) * SPACING + jitter_y, row >= middle ? 200.0f : 0.0f);
  }
  return file;
}

// Links of the grid cell (col, row): the 16 offsets below, a set closed
// under negation so that inside the grid every link has its way back; a cell
// near the border tops up to 16 with the nearest other cells (one-way links).
std::vector<int32_t> MeshLinks(int32_t col, int32_t row) {
  static constexpr int32_t OFFSETS[16][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1},
                                             {2, 0}, {-2, 0}, {0, 2}, {0, -2}, {1, 2}, {-1, -2}, {2, -1}, {-2, 1}};
  std::vector<int32_t> slots;
  const auto inside = [](int32_t c, int32_t r) { return c >= 0 && r >= 0 && c < SIDE && r < SIDE; };
  for (const auto& [dx, dy] : OFFSETS) {
    if (inside(col + dx, row + dy)) slots.push_back((row + dy) * SIDE + col + dx);
  }
  // Within 4 cells even a corner has 24 others, more than enough.
  std::vector<std::pair<int32_t, int32_t>> others;  // squared distance, slot
  for (int32_t dy = -4; dy <= 4; dy++) {
    for (int32_t dx = -4; dx <= 4; dx++) {
      const int32_t slot = (row + dy) * SIDE + col + dx;
      if ((dx != 0 || dy != 0) && inside(col + dx, row + dy) &&
          std::find(slots.begin(), slots.end(), slot) == slots.end()) {
        others.push_back({dx * dx + dy * dy, slot});
      }
    }
  }
  std::sort(others.begin(), others.end());
  for (std::size_t i = 0; slots.size() < 16 && i < others.size(); i++) slots.push_back(others[i].second);
  return slots;
}

NodeFile Mesh() {
  Xorshift32 random{0x56494557u};
  NodeFile file = PlacedGrid(random);
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) file.Entries(slot, MeshLinks(slot % SIDE, slot / SIDE));
  return file;
}

NodeFile RandomLinks() {
  Xorshift32 random{0x52414E44u};
  NodeFile file = PlacedGrid(random);
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    std::vector<int32_t> links;
    while (links.size() < 16) {
      const auto other = static_cast<int32_t>(random.Next() % NODE_SLOTS);
      if (other != slot && std::find(links.begin(), links.end(), other) == links.end()) links.push_back(other);
    }
    file.Entries(slot, links);
  }
  return file;
}

int PrintDepths(const std::string& path, int32_t start) {
  const nodetools::LoadedMap loaded = nodetools::LoadNodeGraph(path);
  if (const auto* refusal = std::get_if<std::string>(&loaded)) {
    std::fprintf(stderr, "view_test_maps: %s\n", refusal->c_str());
    return 1;
  }
  const auto& graph = std::get<nodetools::NodeGraph>(loaded);
  if (!graph.IsUsed(start)) {
    std::fprintf(stderr, "view_test_maps: slot %d is not used\n", start);
    return 1;
  }
  const std::vector<int32_t> depths = nodetools::BreadthFirstDepths(graph, start);
  for (int32_t slot : graph.Nodes()) std::printf("%d %d\n", slot, depths[static_cast<std::size_t>(slot)]);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) try {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc == 3 && command == "mesh") return Mesh().TryWrite(argv[2]) ? 0 : 1;
  if (argc == 3 && command == "random") return RandomLinks().TryWrite(argv[2]) ? 0 : 1;
  if (argc == 4 && command == "depths") return PrintDepths(argv[2], std::stoi(argv[3]));
  std::fprintf(stderr, "Usage: view_test_maps mesh|random FILE | depths FILE SLOT\n");
  return 2;
} catch (const std::exception& error) {  // a SLOT that is no number
  std::fprintf(stderr, "view_test_maps: %s\n", error.what());
  return 2;
}
