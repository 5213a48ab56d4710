// The small top view of a map in a pack's index: its links and nodes with
// the findings marked as draw --mark marks them, as an image of a few
// colours, whatever the map's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checks/findings.h"
#include "format/palette.h"
#include "model/node_graph.h"

namespace nodetools {

// Side of the picture in pixels.
inline constexpr int32_t PICTURE_SIDE = 120;

// Pixels as indexes into a palette of at most 16 colours, rows from the top.
struct SmallPicture {
  std::vector<Rgb> palette;
  std::vector<uint8_t> pixels;  // PICTURE_SIDE * PICTURE_SIDE
  Rgb At(int32_t x, int32_t y) const { return palette[pixels[static_cast<std::size_t>(y * PICTURE_SIDE + x)]]; }
};

SmallPicture DrawSmallPicture(const NodeGraph& graph, const MapReport& report);

// The picture as a PNG file (4-bit palette, stored without compression:
// about 7 KB).
std::string PngBytes(const SmallPicture& picture);

// An <img> element showing the map's picture from a data: URL.
std::string MapPictureHtml(const NodeGraph& graph, const MapReport& report);

}  // namespace nodetools
