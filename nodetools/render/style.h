// Sizes of the drawn things and the symbols shared by the map and its key.
#pragma once

#include <cairo.h>

#include <future>
#include <string>

#include "checks/finding_kinds.h"
#include "format/palette.h"
#include "render/frame.h"

namespace nodetools {

// The faces of a picture's text, made before its bands are drawn in
// parallel and shared by them.
class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Blocks until the glyphs are loaded, when another thread loads them.
  void WaitUntilLoaded() const {
    if (loaded.valid()) loaded.wait();
  }

  cairo_font_face_t* regular;
  cairo_font_face_t* bold;
  std::shared_future<void> loaded;  // none when nothing loads them apart
};

// The smallest node radius, in units (size / 2048).
constexpr double SMALLEST_DOT = 1.8;

struct Style {
  double unit;   // size / 2048
  double dot;    // node radius
  double link;   // link width
  double arrow;  // arrowhead length
  double text;   // legend text size
  double title;  // the file name above the legend
  double label;  // slot number size
  const Fonts* fonts;

  static Style Of(const Frame& frame, const Scene& scene, const Fonts& fonts);
};

void SetColour(cairo_t* cr, const Rgb& colour);

// Adds `text` to the path with its baseline starting at (x, y). Text is
// filled as outlines: Cairo's glyph compositing may take another path when
// threads draw text at the same time, and then the pixels differ.
void AddText(cairo_t* cr, double x, double y, const std::string& text);
// Loads the outlines of the printable ASCII characters in every face and size
// the style uses, before threads draw with them: Cairo's FreeType faces are
// shared, and threads loading glyphs of one face in two sizes at the same
// time can get each other's outlines.
void LoadGlyphs(const Style& style);

// Symbols centred on (x, y), sized from the node radius.
void AddDot(cairo_t* cr, double x, double y, double radius);
void DrawErrorMark(cairo_t* cr, const Style& style, double x, double y);
void DrawWarningMark(cairo_t* cr, const Style& style, double x, double y);
void DrawNoteMark(cairo_t* cr, const Style& style, double x, double y);
void DrawStartRing(cairo_t* cr, const Style& style, double x, double y);
// An arrowhead whose tip is at (x, y), pointing along (dx, dy) (unit length); added to the path.
void AddArrowhead(cairo_t* cr, const Style& style, double x, double y, double dx, double dy);
// The corners of that arrowhead, the tip first.
void ArrowheadCorners(const Style& style, double x, double y, double dx, double dy, double (&cx)[3], double (&cy)[3]);

}  // namespace nodetools
