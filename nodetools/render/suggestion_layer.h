// The links check suggests adding (a piece's mend, a link for a lone node),
// drawn by `draw --mark` as dashed arrows from where the link would start
// to where it would lead.
#pragma once

#include <cairo.h>

#include "render/frame.h"
#include "render/scene.h"
#include "render/style.h"

namespace nodetools {

// Every suggested link of the scene's findings whose ends are both shown.
void DrawSuggestedLinks(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style);
// Their key in the legend, centred on (x, y).
void DrawSuggestedLinkKey(cairo_t* cr, const Style& style, double x, double y);
// How many suggested links the scene's findings hold.
int32_t SuggestedLinkCount(const MapReport& report);

}  // namespace nodetools
