// The base layers: band shading, axis lines, links and node marks.
#include "layers.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "NodeMachine.h"
#include "bitmap.h"
#include "line_drawing.h"
#include "numeric.h"
#include "plot.h"

namespace {

// Band of the column or row that starts at index `c` from `low`:
// round((c * scale + low + 8192) / 256), the quotient handed over as double.
bool IsOddBand(int32_t c, float low) {
  const long double start = static_cast<long double>(c) * scale + low + 8192;
  const int32_t Meredian = RoundToInt32(static_cast<double>(start / 256));
  return Meredian % 2 != 0;
}

// Adds `amount` to every pixel of one column or one row; skips a line that
// lies off the canvas, which only a degenerate frame can produce.
void AddToColumn(int32_t column, uint8_t amount) {
  if (column < 0 || column >= CANVAS_SIDE) return;
  for (int32_t row = 0; row < CANVAS_SIDE; row++) bmp_buffer[row * CANVAS_SIDE + column] += amount;
}

void AddToRow(int32_t row, uint8_t amount) {
  if (row < 0 || row >= CANVAS_SIDE) return;
  uint8_t* line = bmp_buffer + static_cast<std::ptrdiff_t>(row) * CANVAS_SIDE;
  for (int32_t column = 0; column < CANVAS_SIDE; column++) line[column] += amount;
}

// The black link from slot i to slot n, unless it is redrawn later over
// all its pixels: drawn at once, or added to `links` to be drawn by bands
// (then a stop at an index off the canvas happens here, in link order).
void PlotLink(bool redrawn, int32_t i, int32_t n, std::vector<tSlotLine>* links) {
  if (!redrawn && links == nullptr) {
    DrawLineBetweenPixels(NodePixels[i], NodePixels[n], LINK_INDEX);
    return;
  }
  if (const auto bad = FirstIndexOffCanvas(NodePixels[i], NodePixels[n])) StopAtBadIndex(*bad);
  if (!redrawn) links->push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(n), LINK_INDEX});
}

// The links PlotNodes draws itself: those naming a slot, unless redrawn.
tLayerSize SizeOfLinks(const std::bitset<NODE_SLOTS>& redrawn_later) {
  tLayerSize size;
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    if (redrawn_later[static_cast<std::size_t>(i)]) continue;
    for (int32_t j = 0; j < NEIGHBOUR_SLOTS && Nodes[i].iNeighbour[j] >= 0; j++) {
      const int32_t n = Nodes[i].iNeighbour[j];
      if (n < NODE_SLOTS) size.Add(NodePixels[i], NodePixels[n]);
    }
  }
  return size;
}

}  // namespace

void MarkMeredians() {
  // One pattern for the columns and one for the rows, added row by row.
  uint8_t column_shade[CANVAS_SIDE];
  uint8_t row_shade[CANVAS_SIDE];
  for (int32_t c = 0; c < CANVAS_SIDE; c++) column_shade[c] = IsOddBand(c, minx) ? 1 : 0;
  for (int32_t r = 0; r < CANVAS_SIDE; r++) row_shade[r] = IsOddBand(r, miny) ? 1 : 0;
  for (int32_t r = 0; r < CANVAS_SIDE; r++) {
    uint8_t* line = bmp_buffer + static_cast<std::ptrdiff_t>(r) * CANVAS_SIDE;
    for (int32_t c = 0; c < CANVAS_SIDE; c++) line[c] = static_cast<uint8_t>(line[c] + column_shade[c] + row_shade[r]);
  }
}

void MarkAxis() {
  const int32_t x0 = TruncateToInt32(-static_cast<long double>(minx) / scale);
  const int32_t y0 = TruncateToInt32(-static_cast<long double>(miny) / scale);
  if (minx < 0 && maxx > 0) AddToColumn(x0, 2);
  if (miny < 0 && maxy > 0) AddToRow(y0, 2);
}

void PlotNodes(const std::bitset<NODE_SLOTS>& redrawn_later) {
  const bool by_bands = bmp_buffer != nullptr && SizeOfLinks(redrawn_later).ByBands();
  std::vector<tSlotLine> links;
  if (by_bands) links.reserve(static_cast<std::size_t>(iMaxUsedNodes) * NEIGHBOUR_SLOTS);
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    for (int32_t j = 0; j < NEIGHBOUR_SLOTS; j++) {
      const int32_t n = Nodes[i].iNeighbour[j];
      if (n < 0) break;
      if (n >= NODE_SLOTS) {
        std::fprintf(stderr, "PlotNodes(): node %d links to slot %d, outside the node table; link skipped\n", i, n);
        continue;
      }
      PlotLink(redrawn_later[static_cast<std::size_t>(i)], i, n, by_bands ? &links : nullptr);
    }
  }
  if (by_bands) DrawSlotLines(links, NodePixels);
  for (int32_t i = 0; i < iMaxUsedNodes; i++) DrawPoint(Nodes[i].origin, MARK_INDEX);
}
