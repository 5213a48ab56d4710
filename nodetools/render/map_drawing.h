// The map area of a picture: grid, marks of the findings, links, nodes,
// the start ring and slot labels, clipped to the map area.
#pragma once

#include <cairo.h>

#include "render/frame.h"
#include "render/scene.h"
#include "render/style.h"

namespace nodetools {

void DrawMap(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style);

}  // namespace nodetools
