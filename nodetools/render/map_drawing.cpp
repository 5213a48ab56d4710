// Draws the map area: the grid, the findings' underlays, links in colour
// groups, nodes, marks, the start ring and slot labels, leaving out what
// lies outside the surface being drawn.
#include "render/map_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "meredian.h"
#include "model/meredian_cells.h"
#include "render/clip.h"
#include "render/route_layer.h"
#include "render/span_filler.h"
#include "render/suggestion_layer.h"

namespace nodetools {

namespace {

Point At(const Frame& frame, const Vector& p) { return {frame.X(p.x), frame.Y(p.y)}; }

// A line on the picture, cut to the picture (with a border) so that far
// ends never reach Cairo's fixed-point range.
struct Segment {
  Point from, to;
  bool arrow;  // an arrowhead at `to`
};

// The part of the picture the surface being drawn holds (one band of it, in
// a PNG): what lies outside is not handed to Cairo at all.
struct Visible {
  double x0, y0, x1, y1;
  bool Touches(const Segment& s, double reach) const {
    return std::max(s.from.x, s.to.x) + reach >= x0 && std::min(s.from.x, s.to.x) - reach <= x1 &&
           std::max(s.from.y, s.to.y) + reach >= y0 && std::min(s.from.y, s.to.y) - reach <= y1;
  }
  bool Holds(Point p, double reach) const {
    return p.x + reach >= x0 && p.x - reach <= x1 && p.y + reach >= y0 && p.y - reach <= y1;
  }
};

Visible VisibleArea(cairo_t* cr) {
  Visible v{};
  cairo_clip_extents(cr, &v.x0, &v.y0, &v.x1, &v.y1);
  return v;
}

// Colour groups: faint links, plain links, then one group per depth.
constexpr int32_t FAINT_GROUP = 0;
constexpr int32_t PLAIN_GROUP = 1;

Rgb GroupColour(const Scene& scene, int32_t group) {
  if (group == FAINT_GROUP) return FAINT_COLOUR;
  if (group == PLAIN_GROUP) return LINK_COLOUR;
  return DepthColour(group - 2, scene.deepest);
}

int32_t Depth(const Scene& scene, int32_t slot) {
  return scene.depth.empty() ? -1 : scene.depth[static_cast<std::size_t>(slot)];
}

int32_t LinkGroup(const Scene& scene, int32_t from, int32_t to, bool two_way) {
  const int32_t a = Depth(scene, from);
  const int32_t b = Depth(scene, to);
  const int32_t depth = two_way ? (a < 0 ? b : b < 0 ? a : std::min(a, b)) : a;
  return depth < 0 ? PLAIN_GROUP : depth + 2;
}

std::vector<std::vector<Segment>> CollectLinks(const Scene& scene, const Frame& frame, const Style& style) {
  const NodeGraph& graph = *scene.graph;
  std::vector<std::vector<Segment>> groups(static_cast<std::size_t>(scene.deepest) + 3);
  const double border = 20 * style.unit;
  ForEachLinkedPair(graph, [&](int32_t from, int32_t to, bool two_way) {
    const bool from_shown = scene.shown[static_cast<std::size_t>(from)];
    const bool to_shown = scene.shown[static_cast<std::size_t>(to)];
    if (!from_shown && !to_shown) return;
    const Vector& p = graph.Position(from);
    const Vector& q = graph.Position(to);
    if (HasBadPosition(p) || HasBadPosition(q)) return;
    Point a = At(frame, p), b = At(frame, q);
    bool to_kept = false;
    if (!ClipToBox(a, b, -border, -border, frame.width + border, frame.height + border, to_kept)) return;
    const bool faint = !from_shown || !to_shown;
    const int32_t group = faint ? FAINT_GROUP : LinkGroup(scene, from, to, two_way);
    groups[static_cast<std::size_t>(group)].push_back({a, b, !two_way && to_shown && to_kept});
  });
  return groups;
}

// Where a link's line stops: short of the arrowhead of a one-way link.
Point ShaftEnd(const Segment& s, const Style& style) {
  if (!s.arrow) return s.to;
  const double length = std::hypot(s.to.x - s.from.x, s.to.y - s.from.y);
  if (!(length > 0)) return s.from;
  const double keep = std::max(0.0, length - style.dot - style.arrow * 0.8);
  return {s.from.x + (s.to.x - s.from.x) * keep / length, s.from.y + (s.to.y - s.from.y) * keep / length};
}

// The arrowhead of a one-way link, its tip just outside the target's dot;
// false for a link of no length.
bool LinkArrowhead(const Segment& s, const Style& style, double (&cx)[3], double (&cy)[3]) {
  const double length = std::hypot(s.to.x - s.from.x, s.to.y - s.from.y);
  if (!(length > 0)) return false;
  const double dx = (s.to.x - s.from.x) / length, dy = (s.to.y - s.from.y) / length;
  const double gap = style.dot + 0.8 * style.unit;
  ArrowheadCorners(style, s.to.x - dx * gap, s.to.y - dy * gap, dx, dy, cx, cy);
  return true;
}

// The links of one colour group straight into a picture's pixels.
void FillLinks(SpanFiller& filler, const Style& style, const std::vector<Segment>& links, const Visible& visible,
               const Rgb& colour) {
  filler.SetColour(colour);
  const double reach = style.link + style.arrow;
  for (const Segment& s : links) {
    if (!visible.Touches(s, reach)) continue;
    const Point end = ShaftEnd(s, style);
    filler.Line(s.from.x, s.from.y, end.x, end.y, style.link);
  }
  double cx[3], cy[3];
  for (const Segment& s : links)
    if (s.arrow && visible.Touches(s, reach) && LinkArrowhead(s, style, cx, cy)) filler.Triangle(cx, cy);
}

// The links of one colour group through Cairo (SVG, PDF). Each link is
// stroked on its own: one path of many crossing links costs Cairo's scan
// converter far more than the links one by one.
void StrokeLinks(cairo_t* cr, const Style& style, const std::vector<Segment>& links, const Visible& visible,
                 const Rgb& colour) {
  SetColour(cr, colour);
  cairo_set_line_width(cr, style.link);
  const double reach = style.link + style.arrow;
  bool any_arrow = false;
  for (const Segment& s : links) {
    if (!visible.Touches(s, reach)) continue;
    const Point end = ShaftEnd(s, style);
    any_arrow = any_arrow || s.arrow;
    cairo_move_to(cr, s.from.x, s.from.y);
    cairo_line_to(cr, end.x, end.y);
    cairo_stroke(cr);
  }
  if (!any_arrow) return;
  double cx[3], cy[3];
  for (const Segment& s : links) {
    if (!s.arrow || !visible.Touches(s, reach) || !LinkArrowhead(s, style, cx, cy)) continue;
    cairo_move_to(cr, cx[0], cy[0]);
    cairo_line_to(cr, cx[1], cy[1]);
    cairo_line_to(cr, cx[2], cy[2]);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
}

void DrawLinks(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  const std::vector<std::vector<Segment>> groups = CollectLinks(scene, frame, style);
  // The deepest first, so that the paths near the start stay on top.
  std::vector<std::size_t> order{FAINT_GROUP, PLAIN_GROUP};
  for (std::size_t g = groups.size() - 1; g >= 2; g--) order.push_back(g);
  const Visible visible = VisibleArea(cr);
  const bool filled = SpanFiller::DrawOn(cr, [&](SpanFiller& filler) {
    for (std::size_t g : order)
      FillLinks(filler, style, groups[g], visible, GroupColour(scene, static_cast<int32_t>(g)));
  });
  if (filled) return;
  for (std::size_t g : order)
    if (!groups[g].empty()) StrokeLinks(cr, style, groups[g], visible, GroupColour(scene, static_cast<int32_t>(g)));
}

void DrawNodes(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  const NodeGraph& graph = *scene.graph;
  const Visible visible = VisibleArea(cr);
  // Group as the links are: unreached nodes take the plain group.
  std::vector<std::vector<Point>> groups(static_cast<std::size_t>(scene.deepest) + 3);
  for (int32_t slot : graph.Nodes()) {
    if (!scene.shown[static_cast<std::size_t>(slot)]) continue;
    const Point p = At(frame, graph.Position(slot));
    if (!visible.Holds(p, style.dot + style.unit)) continue;
    const int32_t depth = Depth(scene, slot);
    groups[static_cast<std::size_t>(depth < 0 ? PLAIN_GROUP : depth + 2)].push_back(p);
  }
  // An outline is a dark disc under the coloured one: two fills cost far
  // less than a fill and a stroke.
  for (const std::vector<Point>& group : groups)
    for (const Point& p : group) AddDot(cr, p.x, p.y, style.dot);
  SetColour(cr, INK_COLOUR);
  cairo_fill(cr);
  const double inner = std::max(style.dot - 0.6 * style.unit, 0.5 * style.dot);
  for (std::size_t g = groups.size() - 1; g >= 1; g--) {
    if (groups[g].empty()) continue;
    for (const Point& p : groups[g]) AddDot(cr, p.x, p.y, inner);
    const bool plain = g == PLAIN_GROUP;
    SetColour(cr, plain ? (scene.depth.empty() ? NODE_COLOUR : UNREACHABLE_NODE_COLOUR)
                        : DepthColour(static_cast<int32_t>(g) - 2, scene.deepest));
    cairo_fill(cr);
  }
}

// Cell numbers of the meredian grid along the top and left edges: every
// cell, or every second, fourth, ... when cells are small.
int32_t GridLabelStep(const Frame& frame, const Style& style) {
  int32_t every = 1;
  while (every < MEREDIAN_GRID && 256 * frame.scale * every < 22 * style.unit) every *= 2;
  return every;
}

void DrawGridLines(cairo_t* cr, const Frame& frame, const Style& style) {
  cairo_set_line_width(cr, 0.8 * style.unit);
  SetColour(cr, FAINT_COLOUR);
  for (int32_t cell = 0; cell <= MEREDIAN_GRID; cell++) {
    const double x = frame.X(MeredianCellStart(cell)), y = frame.Y(MeredianCellStart(cell));
    if (x >= 0 && x <= frame.map_width) {
      cairo_move_to(cr, x, 0);
      cairo_line_to(cr, x, frame.height);
    }
    if (y >= 0 && y <= frame.height) {
      cairo_move_to(cr, 0, y);
      cairo_line_to(cr, frame.map_width, y);
    }
  }
  cairo_stroke(cr);
}

void DrawGridNumbers(cairo_t* cr, const Frame& frame, const Style& style) {
  cairo_set_font_face(cr, style.fonts->regular);
  cairo_set_font_size(cr, style.label);
  SetColour(cr, NOTE_MARK_COLOUR);
  const int32_t every = GridLabelStep(frame, style);
  for (int32_t cell = 0; cell < MEREDIAN_GRID; cell += every) {
    const std::string number = std::to_string(cell);
    const double x = frame.X(MeredianCellStart(cell)) + 3 * style.unit;
    const double y = frame.Y(MeredianCellStart(cell)) - 3 * style.unit;
    if (x >= 0 && x < frame.map_width - style.label) AddText(cr, x, style.label + 2 * style.unit, number);
    if (y > 2 * style.label && y <= frame.height) AddText(cr, 3 * style.unit, y, number);
  }
  cairo_fill(cr);
}

// Underlays of --mark, drawn before the links, as the registry marks each
// kind: areas tinted (each kind of area its own tint), cells outlined,
// links widened.
void DrawUnderlays(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  const NodeGraph& graph = *scene.graph;
  const Visible visible = VisibleArea(cr);
  for (const Finding& finding : scene.report->findings) {
    const Mark mark = InfoOf(finding.kind).mark;
    if (mark == Mark::area) {
      for (int32_t slot : finding.slots) {
        if (!scene.shown[static_cast<std::size_t>(slot)]) continue;
        const Point p = At(frame, graph.Position(slot));
        if (visible.Holds(p, 4 * style.dot)) AddDot(cr, p.x, p.y, 4 * style.dot);
      }
      SetColour(cr, *InfoOf(finding.kind).tint);
      cairo_fill(cr);
    } else if (mark == Mark::cell && !finding.slots.empty()) {
      int32_t x = 0, y = 0;
      VectorToMeredian(graph.Position(finding.slots.front()), x, y);
      const double left = frame.X(MeredianCellStart(x)), right = frame.X(MeredianCellStart(x + 1));
      const double top = frame.Y(MeredianCellStart(y + 1)), bottom = frame.Y(MeredianCellStart(y));
      cairo_rectangle(cr, left, top, right - left, bottom - top);
      const double dash[] = {6 * style.unit, 4 * style.unit};
      cairo_set_dash(cr, dash, 2, 0);
      cairo_set_line_width(cr, 2 * style.unit);
      SetColour(cr, WARNING_MARK_COLOUR);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
    } else if (mark == Mark::link && finding.positions.size() == 2) {
      Point a = At(frame, finding.positions[0]), b = At(frame, finding.positions[1]);
      bool kept = false;
      const double border = 20 * style.unit;
      if (!ClipToBox(a, b, -border, -border, frame.width + border, frame.height + border, kept)) continue;
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, b.x, b.y);
      cairo_set_line_width(cr, style.link + 5 * style.unit);
      SetColour(cr, WARNING_MARK_COLOUR);
      cairo_stroke(cr);
    }
  }
}

// Marks of --mark on top of the nodes: a symbol per severity where the
// finding is reported (both nodes of a suspicious pair).
void DrawMarks(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  const NodeGraph& graph = *scene.graph;
  const Visible visible = VisibleArea(cr);
  for (const Finding& finding : scene.report->findings) {
    if (InfoOf(finding.kind).mark != Mark::node || finding.slots.empty()) continue;
    const std::size_t count = finding.severity == Severity::note ? finding.slots.size() : 1;
    for (std::size_t i = 0; i < count; i++) {
      const int32_t slot = finding.slots[i];
      if (!scene.shown[static_cast<std::size_t>(slot)]) continue;
      const Point p = At(frame, graph.Position(slot));
      if (!visible.Holds(p, 4 * style.dot)) continue;
      if (finding.severity == Severity::error) DrawErrorMark(cr, style, p.x, p.y);
      else if (finding.severity == Severity::warning) DrawWarningMark(cr, style, p.x, p.y);
      else DrawNoteMark(cr, style, p.x, p.y);
    }
  }
}

void DrawLabels(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  const NodeGraph& graph = *scene.graph;
  const Visible visible = VisibleArea(cr);
  cairo_set_font_face(cr, style.fonts->regular);
  cairo_set_font_size(cr, style.label);
  SetColour(cr, INK_COLOUR);
  for (int32_t slot : graph.Nodes()) {
    if (!scene.shown[static_cast<std::size_t>(slot)]) continue;
    const Point p = At(frame, graph.Position(slot));
    if (!visible.Holds(p, style.dot + 6 * style.label)) continue;
    const std::string number = std::to_string(slot);
    AddText(cr, p.x + style.dot + style.unit, p.y - style.dot - style.unit, number);
  }
  cairo_fill(cr);
}

}  // namespace

void DrawMap(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  if (scene.options.grid) DrawGridLines(cr, frame, style);
  if (scene.report) DrawUnderlays(cr, scene, frame, style);
  DrawLinks(cr, scene, frame, style);
  DrawRouteLine(cr, scene, frame, style);
  if (scene.report) DrawSuggestedLinks(cr, scene, frame, style);
  DrawNodes(cr, scene, frame, style);
  if (scene.report) DrawMarks(cr, scene, frame, style);
  if (scene.options.start) {
    const Point p = At(frame, scene.graph->Position(scene.options.start->slot));
    const bool shown = scene.shown[static_cast<std::size_t>(scene.options.start->slot)];
    if (shown && VisibleArea(cr).Holds(p, 4 * style.dot + 8 * style.unit)) DrawStartRing(cr, style, p.x, p.y);
  }
  DrawRouteEnds(cr, scene, frame, style);
  style.fonts->WaitUntilLoaded();
  if (scene.options.grid) DrawGridNumbers(cr, frame, style);
  if (scene.options.labels) DrawLabels(cr, scene, frame, style);
  cairo_restore(cr);
}

}  // namespace nodetools
