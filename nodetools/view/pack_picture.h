// The small top view of a map in a pack's index: its links and nodes with
// the findings marked as draw --mark marks them, as one inline SVG element.
#pragma once

#include <string>

#include "checks/findings.h"
#include "model/node_graph.h"

namespace nodetools {

// Side of the picture in CSS pixels; coordinates are whole pixels, so that
// links and nodes that fall together are drawn once and the size stays
// bounded by the picture's, not the map's.
inline constexpr int32_t PICTURE_SIDE = 120;

std::string MapPictureSvg(const NodeGraph& graph, const MapReport& report);

}  // namespace nodetools
