// Sizes of the drawing, and the mark symbols shared by the map and the key.
#include "render/style.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nodetools {

// Each face is created with a reference that this object owns until the destructor gives it back,
// which is why copying is deleted in the header.
Fonts::Fonts()
    : regular(cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL)),
      bold(cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD)) {}

Fonts::~Fonts() {
  cairo_font_face_destroy(regular);
  cairo_font_face_destroy(bold);
}

Style Style::Of(const Frame& frame, const Scene& scene, const Fonts& fonts) {
  const double u = frame.unit;
  // Dots grow with the usual link on the picture but stay visible and apart.
  const double spacing = scene.link_length * frame.scale;
  // With a unit of 1, a spacing of 10 gives a dot of 2.8, a spacing of 4 gives 1.12 raised to 1.8,
  // and 30 gives 8.4 cut to 4.5. Without a usual link length the dot is 3.5 units.
  const double dot = spacing > 0 ? std::clamp(0.28 * spacing, SMALLEST_DOT * u, 4.5 * u) : 3.5 * u;
  // The link is at most half a node radius wide but no thinner than 0.5, however small the unit.
  // For a dot of 1.8 at unit 1 it is 0.9, and the arrowhead is 6, since 2.8 * 1.8 is only 5.04.
  return Style{u,      dot,   std::max(0.5, std::min(1.4 * u, 0.5 * dot)), std::max(2.8 * dot, 6 * u), 15 * u, 19.5 * u,
               10 * u, &fonts};
}

void SetColour(cairo_t* cr, const Rgb& colour) { cairo_set_source_rgb(cr, colour.r, colour.g, colour.b); }

void AddText(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text.c_str());
}

void LoadGlyphs(const Style& style) {
  std::string ascii;
  // Ending at '~' (126) keeps c within a signed char when the last increment makes it 127.
  for (char c = ' '; c <= '~'; c++) ascii += c;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(image);
  const std::pair<cairo_font_face_t*, double> fonts[] = {
      {style.fonts->regular, style.text}, {style.fonts->bold, style.title}, {style.fonts->regular, style.label}};
  for (const auto& [face, size] : fonts) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    AddText(cr, 0, 0, ascii);
    // Only the loading matters, so the outlines are dropped before the next face adds its own.
    cairo_new_path(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(image);
}

void AddDot(cairo_t* cr, double x, double y, double radius) {
  // Without a new sub-path the arc would be joined by a line to the current point, such as the dot
  // added before.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
}

void DrawErrorMark(cairo_t* cr, const Style& style, double x, double y) {
  const double reach = 2.4 * style.dot;
  cairo_move_to(cr, x - reach, y - reach);
  cairo_line_to(cr, x + reach, y + reach);
  cairo_move_to(cr, x - reach, y + reach);
  cairo_line_to(cr, x + reach, y - reach);
  cairo_set_line_width(cr, 2.2 * style.unit);
  SetColour(cr, ERROR_MARK_COLOUR);
  cairo_stroke(cr);
}

void DrawWarningMark(cairo_t* cr, const Style& style, double x, double y) {
  const double reach = 3.2 * style.dot;
  cairo_move_to(cr, x, y - reach);
  // 0.866 is about the sine of 60 degrees, so the three corners lie on a circle of radius `reach`,
  // the first one up as y grows downwards.
  cairo_line_to(cr, x + reach * 0.866, y + reach * 0.5);
  cairo_line_to(cr, x - reach * 0.866, y + reach * 0.5);
  cairo_close_path(cr);
  cairo_set_line_width(cr, 1.8 * style.unit);
  SetColour(cr, WARNING_MARK_COLOUR);
  cairo_stroke(cr);
}

void DrawNoteMark(cairo_t* cr, const Style& style, double x, double y) {
  const double reach = 2.6 * style.dot;
  cairo_move_to(cr, x, y - reach);
  cairo_line_to(cr, x + reach, y);
  cairo_line_to(cr, x, y + reach);
  cairo_line_to(cr, x - reach, y);
  cairo_close_path(cr);
  cairo_set_line_width(cr, 1.3 * style.unit);
  SetColour(cr, NOTE_MARK_COLOUR);
  cairo_stroke(cr);
}

void DrawStartRing(cairo_t* cr, const Style& style, double x, double y) {
  const double radius = 2.5 * style.dot + 4 * style.unit;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
  cairo_set_line_width(cr, 5 * style.unit);
  SetColour(cr, BACKGROUND_COLOUR);
  // Keeps the circle for the second stroke: the 5 unit casing shows 1.2 units on either side of
  // the 2.6 unit ring.
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 2.6 * style.unit);
  SetColour(cr, START_RING_COLOUR);
  cairo_stroke(cr);
}

void ArrowheadCorners(const Style& style, double x, double y, double dx, double dy, double (&cx)[3], double (&cy)[3]) {
  const double back = style.arrow;
  const double half = 0.45 * style.arrow;
  cx[0] = x;
  cy[0] = y;
  // (-dy, dx) is the direction turned a quarter, so the base corners lie `half` to either side.
  // With an arrow of 10, the tip at (0, 0) and direction (1, 0), they are (-10, 4.5) and (-10,
  // -4.5).
  cx[1] = x - dx * back - dy * half;
  cy[1] = y - dy * back + dx * half;
  cx[2] = x - dx * back + dy * half;
  cy[2] = y - dy * back - dx * half;
}

void AddArrowhead(cairo_t* cr, const Style& style, double x, double y, double dx, double dy) {
  double cx[3], cy[3];
  ArrowheadCorners(style, x, y, dx, dy, cx, cy);
  cairo_move_to(cr, cx[0], cy[0]);
  cairo_line_to(cr, cx[1], cy[1]);
  cairo_line_to(cr, cx[2], cy[2]);
  // Closed but not filled, so a caller can gather many heads and fill them at once.
  cairo_close_path(cr);
}

}  // namespace nodetools
