// Draws the route of `draw --route`: a white casing under a line of the
// route colour, so that it reads over links of any depth colour.
#include "render/route_layer.h"

#include <cmath>
#include <numbers>

#include "render/clip.h"

namespace nodetools {

namespace {

// Adds one separate sub-path per hop of the route; fewer than two slots add nothing. The caller
// must have checked that a route exists.
void AddRoutePath(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  const NodeGraph& graph = *scene.graph;
  const std::vector<int32_t>& slots = scene.options.route->route->slots;
  // Hops are clipped to a box 20 units larger than the frame on each side, so that the cut ends
  // lie outside the picture.
  const double border = 20 * style.unit;
  for (std::size_t i = 1; i < slots.size(); i++) {
    const Vector& p = graph.Position(slots[i - 1]);
    const Vector& q = graph.Position(slots[i]);
    Point a{frame.X(p.x), frame.Y(p.y)}, b{frame.X(q.x), frame.Y(q.y)};
    bool to_kept = false;
    if (!ClipToBox(a, b, -border, -border, frame.width + border, frame.height + border, to_kept)) continue;
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
  }
}

void AddRing(cairo_t* cr, const Style& style, double x, double y) {
  // Without a new sub-path, cairo_arc would first draw a line from the current point to the start
  // of the ring.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, 2.5 * style.dot + 4 * style.unit, 0, 2 * std::numbers::pi);
}

void AddSquare(cairo_t* cr, const Style& style, double x, double y) {
  const double half = 2.2 * style.dot + 4 * style.unit;
  cairo_rectangle(cr, x - half, y - half, 2 * half, 2 * half);
}

// An end's outline: a background casing, then the route colour.
void StrokeEnd(cairo_t* cr, const Style& style) {
  // Both strokes follow the same outline, so the narrower colour leaves (6 - 3.2) / 2 = 1.4 units
  // of casing on either side. The first stroke must preserve the path for the second.
  cairo_set_line_width(cr, 6 * style.unit);
  SetColour(cr, BACKGROUND_COLOUR);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 3.2 * style.unit);
  SetColour(cr, ROUTE_COLOUR);
  cairo_stroke(cr);
}

}  // namespace

void DrawRouteLine(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  // The option can be set while no route was found between its ends; then only DrawRouteEnds has
  // something to draw.
  if (!scene.options.route || !scene.options.route->route) return;
  cairo_save(cr);
  // The hops are separate sub-paths and so have no joins; the round caps are what fill the bends.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  AddRoutePath(cr, scene, frame, style);
  cairo_set_line_width(cr, style.link + 6 * style.unit);
  SetColour(cr, BACKGROUND_COLOUR);
  // The casing of the whole path is laid before any colour, so one hop's casing cannot cut across
  // another's line. It shows 1.5 units wide on either side.
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, style.link + 3 * style.unit);
  SetColour(cr, ROUTE_COLOUR);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void DrawRouteEnds(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  if (!scene.options.route) return;
  const NodeGraph& graph = *scene.graph;
  const RouteOption& route = *scene.options.route;
  const Vector& from = graph.Position(route.from);
  const Vector& to = graph.Position(route.to);
  // Farther out than either mark extends: the ring ends at 2.5 dots + 7 units, half its 6-unit
  // stroke included, and the square's sides at 2.2 dots + 7. A mark skipped by `visible` would not
  // have touched the frame.
  const double reach = 4 * style.dot + 8 * style.unit;
  const auto visible = [&](double x, double y) {
    return x > -reach && x < frame.width + reach && y > -reach && y < frame.height + reach;
  };
  if (!HasBadPosition(to) && visible(frame.X(to.x), frame.Y(to.y))) {
    AddSquare(cr, style, frame.X(to.x), frame.Y(to.y));
    StrokeEnd(cr, style);
  }
  // Drawn after the square, so the start's ring lies on top where the two marks overlap.
  if (!HasBadPosition(from) && visible(frame.X(from.x), frame.Y(from.y))) {
    AddRing(cr, style, frame.X(from.x), frame.Y(from.y));
    StrokeEnd(cr, style);
  }
}

// Save and restore keep the cap, width and colour set here from reaching the rest of the legend.
// The line sample has the width of the route's coloured stroke but no casing.
void DrawRouteKey(cairo_t* cr, const Style& style, RouteKey key, double x, double y) {
  const double half = 1.2 * style.text;
  cairo_save(cr);
  switch (key) {
    case RouteKey::line:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_move_to(cr, x - half, y);
      cairo_line_to(cr, x + half, y);
      cairo_set_line_width(cr, style.link + 3 * style.unit);
      SetColour(cr, ROUTE_COLOUR);
      cairo_stroke(cr);
      break;
    case RouteKey::start:
      AddRing(cr, style, x, y);
      StrokeEnd(cr, style);
      break;
    case RouteKey::end:
      AddSquare(cr, style, x, y);
      StrokeEnd(cr, style);
      break;
  }
  cairo_restore(cr);
}

}  // namespace nodetools
