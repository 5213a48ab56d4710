// A whole picture of a scene: its frame, the drawing on any Cairo surface,
// and the files it is written to (PNG, SVG or PDF, chosen by extension).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>

#include "render/frame.h"
#include "render/scene.h"
#include "render/style.h"

namespace nodetools {

enum class PictureFormat { png, svg, pdf };

// The format named by the file's extension (in any case); none for others.
std::optional<PictureFormat> FormatOfPath(const std::string& path);

// The frame of the picture of `scene` whose longest side is `size`.
Frame PictureFrame(const Scene& scene, int32_t size);

// Draws the map and the legend on a surface of frame.width x frame.height.
void DrawPicture(cairo_t* cr, const Scene& scene, const Frame& frame, const Fonts& fonts);

// Frees Cairo's and Fontconfig's caches of fonts (which leak checkers would
// report otherwise); call once no picture is being drawn any more.
void ReleaseDrawingCaches();

// Draws and writes the picture to `path` through a temporary file in the same
// directory, renamed into place once complete: a failure leaves nothing
// behind. On failure: the one-line message.
std::optional<std::string> WritePicture(const Scene& scene, int32_t size, PictureFormat format,
                                        const std::string& path);

}  // namespace nodetools
