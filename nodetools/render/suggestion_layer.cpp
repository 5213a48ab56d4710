// Dashed arrows in their own colour over a background casing, so that they
// read over links of any colour and are not taken for links of the map.
#include "render/suggestion_layer.h"

#include <cmath>
#include <optional>
#include <vector>

#include "render/clip.h"

namespace nodetools {

namespace {

// A dashed arrow from `from` whose tip is `gap` short of `to`.
struct Arrow {
  Point from, shaft_end, tip;
  double dx, dy;
};

std::optional<Arrow> ArrowBetween(const Style& style, Point a, Point b, double gap) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  if (!(length > gap + style.arrow)) return std::nullopt;
  const double dx = (b.x - a.x) / length, dy = (b.y - a.y) / length;
  const Point tip{b.x - dx * gap, b.y - dy * gap};
  return Arrow{a, {tip.x - dx * style.arrow * 0.8, tip.y - dy * style.arrow * 0.8}, tip, dx, dy};
}

// Casings first, then the dashes, then the heads: the casing of one arrow
// never covers the head of another (a link each way between two nodes).
void DrawArrows(cairo_t* cr, const Style& style, const std::vector<Arrow>& arrows) {
  const double width = style.link + 1.5 * style.unit;
  const auto shafts = [&] {
    for (const Arrow& arrow : arrows) {
      cairo_move_to(cr, arrow.from.x, arrow.from.y);
      cairo_line_to(cr, arrow.shaft_end.x, arrow.shaft_end.y);
    }
  };
  shafts();
  cairo_set_line_width(cr, width + 2.5 * style.unit);
  SetColour(cr, BACKGROUND_COLOUR);
  cairo_stroke(cr);
  shafts();
  const double dash[] = {7 * style.unit, 4 * style.unit};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_width(cr, width);
  SetColour(cr, SUGGESTED_LINK_COLOUR);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  for (const Arrow& arrow : arrows) AddArrowhead(cr, style, arrow.tip.x, arrow.tip.y, arrow.dx, arrow.dy);
  cairo_fill(cr);
}

}  // namespace

void DrawSuggestedLinks(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  if (!scene.report) return;
  const NodeGraph& graph = *scene.graph;
  const double border = 20 * style.unit;
  std::vector<Arrow> arrows;
  for (const Finding& finding : scene.report->findings) {
    for (const SuggestedLink& link : finding.suggested_links) {
      if (!graph.IsUsed(link.from) || !graph.IsUsed(link.to)) continue;
      if (!scene.shown[static_cast<std::size_t>(link.from)] || !scene.shown[static_cast<std::size_t>(link.to)])
        continue;
      const Vector& p = graph.Position(link.from);
      const Vector& q = graph.Position(link.to);
      Point a{frame.X(p.x), frame.Y(p.y)}, b{frame.X(q.x), frame.Y(q.y)};
      bool to_kept = false;
      if (!ClipToBox(a, b, -border, -border, frame.width + border, frame.height + border, to_kept)) continue;
      if (auto arrow = ArrowBetween(style, a, b, to_kept ? style.dot + 0.8 * style.unit : 0)) arrows.push_back(*arrow);
    }
  }
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  DrawArrows(cr, style, arrows);
  cairo_restore(cr);
}

void DrawSuggestedLinkKey(cairo_t* cr, const Style& style, double x, double y) {
  const double half = 1.2 * style.text;
  cairo_save(cr);
  if (auto arrow = ArrowBetween(style, {x - half, y}, {x + half, y}, 0)) DrawArrows(cr, style, {*arrow});
  cairo_restore(cr);
}

int32_t SuggestedLinkCount(const MapReport& report) {
  int32_t count = 0;
  for (const Finding& finding : report.findings) count += static_cast<int32_t>(finding.suggested_links.size());
  return count;
}

}  // namespace nodetools
