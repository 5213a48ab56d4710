// The layer of `draw --route`: the route as a wide line over the links, a
// ring at its start and a square at its end, and their keys in the legend.
#pragma once

#include <cairo.h>

#include "render/frame.h"
#include "render/scene.h"
#include "render/style.h"

namespace nodetools {

// The route's line, drawn above the links and below the nodes.
void DrawRouteLine(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style);
// The marks of its two ends, drawn above the nodes (drawn also without a route).
void DrawRouteEnds(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style);

enum class RouteKey { line, start, end };
// A legend symbol centred on (x, y).
void DrawRouteKey(cairo_t* cr, const Style& style, RouteKey key, double x, double y);

}  // namespace nodetools
