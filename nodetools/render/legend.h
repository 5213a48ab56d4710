// The legend panel beside the map: file name, counts, the key of links and
// marks, scale bar, axes and the depth colour bar.
#pragma once

#include <cairo.h>

#include "render/frame.h"
#include "render/scene.h"
#include "render/style.h"

namespace nodetools {

// The height the legend of `scene` needs, in units of size / 2048.
double LegendHeight(const Scene& scene);

void DrawLegend(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style);

}  // namespace nodetools
