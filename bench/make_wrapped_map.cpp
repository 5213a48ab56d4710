// make_wrapped_map FILE: writes the slowest node file known for Varkel and
// prints a start position on slot 0 as "x y". Slots 0 to 4094 form a 64 x 64
// grid (the last cell missing), each linking 16 times to slot 4095, the
// highest used slot, which the frame leaves out. It lies about 2^30 pixels
// to the right and 2^19 below, on a slope close to -1/2048: the columns of
// every link wrap from row to row and its pixel index stays on the canvas
// for its whole length, about 10^9 steps of the line loop.
#include <cstdio>
#include <vector>

#include "node_file.h"

namespace {

constexpr int32_t GRID_SIDE = 64;
constexpr float GRID_SPACING = 64.0f;
constexpr int32_t FAR_SLOT = NODE_SLOTS - 1;
// The frame of the grid: from -32 to 4064 on both axes, so 2.02 world units
// per pixel (the larger extent over 2048, plus 1 %).
constexpr double FRAME_LOW = -32.0;
constexpr double PIXEL = 2.02;
// The far end's pixel: index (2^30) + 2048 * (1024 - 2^19) = 2^21, the
// middle of the canvas.
constexpr double FAR_COLUMN = 1073741824.0;
constexpr double FAR_ROW = 1024.0 - 524288.0;

NodeFile WrappedMap() {
  NodeFile file;
  const std::vector<int32_t> links(NEIGHBOUR_SLOTS, FAR_SLOT);
  for (int32_t slot = 0; slot < FAR_SLOT; slot++) {
    file.Node(slot, static_cast<float>(slot % GRID_SIDE) * GRID_SPACING,
              static_cast<float>(slot / GRID_SIDE) * GRID_SPACING);
    file.Entries(slot, links);
  }
  file.Node(FAR_SLOT, static_cast<float>(FRAME_LOW + (FAR_COLUMN + 0.5) * PIXEL),
            static_cast<float>(FRAME_LOW + (FAR_ROW + 0.5) * PIXEL));
  return file;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: make_wrapped_map file.tzk\n");
    return 2;
  }
  if (!WrappedMap().TryWrite(argv[1])) {
    std::fprintf(stderr, "make_wrapped_map: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("0 0\n");
  return 0;
}
