// Lays out the legend as rows (measured before the picture is sized, drawn
// afterwards) and draws each row.
#include "render/legend.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "format/text_format.h"
#include "render/legend_text.h"
#include "render/route_layer.h"
#include "render/suggestion_layer.h"

namespace nodetools {

namespace {

// key_more: the rest of a key's text, on a row of its own under it.
enum class RowKind { title, text, gap, scale_bar, axes, depth_bar, key, key_more };
// What DrawSymbol draws to the left of a key row's text. A new value needs a case there and a row
// that uses it.
enum class Symbol {
  none,
  two_way,
  one_way,
  faint,
  start,
  unreached,
  error,
  warning,
  note,
  area,
  cell,
  long_link,
  suggested_link,
  route_line,
  route_start,
  route_end
};

// One line of the legend. DrawLegend reads `symbol` on key rows alone, and `text` stays empty for
// the gap and for the rows drawn as figures (scale bar, axes, depth bar).
struct Row {
  RowKind kind;
  std::string text;
  Symbol symbol = Symbol::none;
  Rgb tint = AREA_TINT_COLOUR;  // of an area's symbol
};

// Row heights in legend text sizes.
double RowHeight(RowKind kind) {
  // Each height must hold what the row's drawing function puts in it, as nothing is clipped to its
  // row. The depth bar, for one, starts 0.3 down, is 1.1 high and has its numbers 1.5 lower, at
  // 2.9 of its 3.4.
  switch (kind) {
    case RowKind::title: return 2.0;
    case RowKind::text: return 1.45;
    case RowKind::gap: return 0.9;
    case RowKind::scale_bar: return 2.6;
    case RowKind::axes: return 4.2;
    case RowKind::depth_bar: return 3.4;
    case RowKind::key: return 1.7;
    case RowKind::key_more: return 1.45;
  }
  return 1;
}

constexpr double TEXT_UNITS = 15;  // Style::text at unit 1
constexpr double PADDING = 2.0;    // above the first and below the last row, in text sizes

// A key row naming a node, "LABEL (X, Y, Z)": the position goes on a row of
// its own under the label when the whole would run past the panel (long
// positions, as eight digits with signs, do).
void AddNodeKey(std::vector<Row>& rows, const std::string& label, const std::string& position, Symbol symbol) {
  const std::string whole = label + " " + position;
  if (KeyTextFits(whole)) {
    rows.push_back({RowKind::key, whole, symbol});
    return;
  }
  rows.push_back({RowKind::key, label, symbol});
  // Carries no symbol: DrawLegend indents this row like a key's text, so the position lines up
  // under the label.
  rows.push_back({RowKind::key_more, position});
}
// Zero takes the plural, as in "0 nodes".
std::string Plural(int64_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Narrows to float before formatting, so digits beyond a float's precision are lost.
std::string Number(double value) { return FormatFloat(static_cast<float>(value)); }

int32_t CountKind(const MapReport& report, Kind kind) {
  return static_cast<int32_t>(
      std::count_if(report.findings.begin(), report.findings.end(), [&](const Finding& f) { return f.kind == kind; }));
}

// The key symbol of the kinds marked otherwise than at their node.
std::optional<Symbol> SymbolOfMark(Mark mark) {
  // Node marks get no symbol here because AddMarkRows already explains them by severity, with its
  // error, warning and note keys.
  switch (mark) {
    case Mark::area: return Symbol::area;
    case Mark::cell: return Symbol::cell;
    case Mark::link: return Symbol::long_link;
    case Mark::node:
    case Mark::none: return std::nullopt;
  }
  return std::nullopt;
}

// "trap area" for trap-area.
std::string KindWords(std::string_view name) {
  std::string words(name);
  std::replace(words.begin(), words.end(), '-', ' ');
  return words;
}

void AddMapRows(const Scene& scene, std::vector<Row>& rows) {
  // The name is made printable before it is split, so the lines are broken on the text that is
  // drawn. A long name can take several title rows, each adding to the legend's height.
  for (const std::string& line : TitleLines(Printable(scene.name))) rows.push_back({RowKind::title, line});
  // Counts the whole graph, also when a height window hides some nodes; the height row below gives
  // the number shown.
  rows.push_back({RowKind::text, Plural(static_cast<int64_t>(scene.graph->Nodes().size()), "node", "nodes")});
  rows.push_back({RowKind::text, Plural(scene.two_way_pairs, "two-way link", "two-way links") + ", " +
                                     std::to_string(scene.one_way_links) + " one-way"});
  const SceneOptions& o = scene.options;
  if (o.heights)
    rows.push_back({RowKind::text, "height " + Number(o.heights->min) + " to " + Number(o.heights->max) + ": " +
                                       std::to_string(scene.shown_count) + " shown"});
  if (o.region)
    rows.push_back({RowKind::text, "region x " + Number(o.region->x0) + " to " + Number(o.region->x1) + ", y " +
                                       Number(o.region->y0) + " to " + Number(o.region->y1)});
  if (scene.bad_positions > 0)
    rows.push_back({RowKind::text, Plural(scene.bad_positions, "node", "nodes") + " not drawn (no finite position)"});
  rows.push_back({RowKind::gap, ""});
  rows.push_back({RowKind::key, "two-way link", Symbol::two_way});
  rows.push_back({RowKind::key, "one-way link", Symbol::one_way});
  if (o.heights) rows.push_back({RowKind::key, "link leaving the height window", Symbol::faint});
  rows.push_back({RowKind::gap, ""});
  rows.push_back({RowKind::scale_bar, ""});
  rows.push_back({RowKind::axes, ""});
  if (o.grid) rows.push_back({RowKind::text, "grid: meredian cells, 256 units"});
}

// Needs options.start to be set, which LegendRows checks. The "links from the start" row is the
// caption of the depth bar, so the two must stay next to each other.
void AddStartRows(const Scene& scene, std::vector<Row>& rows) {
  const int32_t slot = scene.options.start->slot;
  rows.push_back({RowKind::gap, ""});
  AddNodeKey(rows, "start: slot " + std::to_string(slot), FormatPosition(scene.graph->Position(slot)), Symbol::start);
  rows.push_back({RowKind::text, "links from the start (deepest " + std::to_string(scene.deepest) + ")"});
  rows.push_back({RowKind::depth_bar, ""});
  rows.push_back({RowKind::key, "not reached: " + Plural(scene.unreached, "node", "nodes"), Symbol::unreached});
}

void AddMarkRows(const MapReport& report, std::vector<Row>& rows) {
  rows.push_back({RowKind::gap, ""});
  rows.push_back({RowKind::text, "check: " + Plural(report.Count(Severity::error), "error", "errors") + ", " +
                                     Plural(report.Count(Severity::warning), "warning", "warnings") + ", " +
                                     Plural(report.Count(Severity::note), "note", "notes")});
  rows.push_back({RowKind::key, "error at a node", Symbol::error});
  rows.push_back({RowKind::key, "warning at a node", Symbol::warning});
  rows.push_back({RowKind::key, "note (suspicious pair)", Symbol::note});
  // Adds a key for each kind marked by an area, a cell or a link, in the registry's order, even
  // when its count is 0.
  for (const KindInfo& info : FindingKinds()) {
    const std::optional<Symbol> symbol = SymbolOfMark(info.mark);
    if (!symbol) continue;
    Row row{RowKind::key, KindWords(info.name) + " (" + std::to_string(CountKind(report, info.kind)) + ")", *symbol};
    // A kind without a tint of its own keeps Row's default, AREA_TINT_COLOUR.
    if (info.tint) row.tint = *info.tint;
    rows.push_back(std::move(row));
  }
  rows.push_back(
      {RowKind::key, "suggested link (" + std::to_string(SuggestedLinkCount(report)) + ")", Symbol::suggested_link});
}

// Needs options.route to be set. That option holds the two ends asked for, while its inner `route`
// is empty when no way was found; the ends keep their keys in that case too.
void AddRouteRows(const Scene& scene, std::vector<Row>& rows) {
  const RouteOption& r = *scene.options.route;
  const auto position = [&](int32_t slot) { return FormatPosition(scene.graph->Position(slot)); };
  rows.push_back({RowKind::gap, ""});
  AddNodeKey(rows, "route from slot " + std::to_string(r.from), position(r.from), Symbol::route_start);
  AddNodeKey(rows, "to slot " + std::to_string(r.to), position(r.to), Symbol::route_end);
  if (r.route)
    rows.push_back(
        {RowKind::key,
         "route: " + Plural(r.route->Links(), "link", "links") + ", " + FormatLength(r.route->length) + " units",
         Symbol::route_line});
  else rows.push_back({RowKind::text, "no route between them"});
}

// The one list of rows behind both LegendHeight and DrawLegend. It must depend on the scene alone:
// if the two calls got different rows, the panel would be sized for something other than what is
// drawn.
std::vector<Row> LegendRows(const Scene& scene) {
  std::vector<Row> rows;
  AddMapRows(scene, rows);
  if (scene.options.start) AddStartRows(scene, rows);
  if (scene.options.route) AddRouteRows(scene, rows);
  if (scene.report) AddMarkRows(*scene.report, rows);
  return rows;
}

// Drawing -------------------------------------------------------------------

struct Pen {
  // cr, scene, frame and style are borrowed from DrawLegend's arguments, so a Pen must not outlive
  // that call.
  cairo_t* cr;
  const Scene& scene;
  const Frame& frame;
  const Style& style;
  double left, width;  // the usable width of the panel
};

// Draws with the font and colour current on the context, so the caller sets both first. cairo_fill
// also empties the path, which keeps the text out of the next shape.
void Text(const Pen& pen, double x, double y, const std::string& text) {
  AddText(pen.cr, x, y, text);
  cairo_fill(pen.cr);
}

// The style of the ring and square keys: on the map they grow with the
// node dot, but in a row of the legend they keep the size they have around
// the smallest dots, as larger ones reach into the rows beside them.
Style RingKeyStyle(const Style& style) {
  Style key = style;
  key.dot = std::min(style.dot, SMALLEST_DOT * style.unit);
  return key;
}

// Draws the symbol centred on (x, y). Line symbols reach 1.2 text sizes to each side; as
// DrawLegend centres them 1.2 from the left edge, they end at 2.4 and leave 0.8 before the text at
// 3.2. The colour and line width are left changed.
void DrawSymbol(const Pen& pen, const Row& row, double x, double y) {
  const Symbol symbol = row.symbol;
  cairo_t* cr = pen.cr;
  const Style& s = pen.style;
  const Style ring_key = RingKeyStyle(s);
  const double half = 1.2 * s.text;
  cairo_set_line_width(cr, s.link);
  switch (symbol) {
    case Symbol::two_way:
    case Symbol::faint:
      SetColour(cr, symbol == Symbol::faint ? FAINT_COLOUR : LINK_COLOUR);
      cairo_move_to(cr, x - half, y);
      cairo_line_to(cr, x + half, y);
      cairo_stroke(cr);
      break;
    case Symbol::one_way:
      SetColour(cr, LINK_COLOUR);
      cairo_move_to(cr, x - half, y);
      // The shaft stops short of the arrow's point, as its full width there would blunt the tip.
      cairo_line_to(cr, x + half - s.arrow * 0.8, y);
      cairo_stroke(cr);
      AddArrowhead(cr, s, x + half, y, 1, 0);
      cairo_fill(cr);
      break;
    case Symbol::start:
      AddDot(cr, x, y, ring_key.dot);
      SetColour(cr, DepthColour(0, 1));
      cairo_fill(cr);
      DrawStartRing(cr, ring_key, x, y);
      break;
    case Symbol::unreached:
      AddDot(cr, x, y, s.dot * 1.4);
      SetColour(cr, UNREACHABLE_NODE_COLOUR);
      // Keeps the path after filling, so that the same circle can be outlined.
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 0.6 * s.unit);
      SetColour(cr, INK_COLOUR);
      cairo_stroke(cr);
      break;
    case Symbol::error: DrawErrorMark(cr, s, x, y); break;
    case Symbol::warning: DrawWarningMark(cr, s, x, y); break;
    case Symbol::note: DrawNoteMark(cr, s, x, y); break;
    case Symbol::area:
      AddDot(cr, x, y, 0.6 * s.text);
      SetColour(cr, row.tint);
      cairo_fill(cr);
      break;
    case Symbol::cell: {
      const double dash[] = {6 * s.unit, 4 * s.unit};
      cairo_set_dash(cr, dash, 2, 0);
      cairo_rectangle(cr, x - 0.6 * s.text, y - 0.6 * s.text, 1.2 * s.text, 1.2 * s.text);
      cairo_set_line_width(cr, 2 * s.unit);
      SetColour(cr, WARNING_MARK_COLOUR);
      cairo_stroke(cr);
      // The dash belongs to the context, not to the path: left set, it would break up the lines
      // stroked after this one.
      cairo_set_dash(cr, nullptr, 0, 0);
      break;
    }
    case Symbol::long_link:
      cairo_move_to(cr, x - half, y);
      cairo_line_to(cr, x + half, y);
      // The wide stroke goes first and the path is kept, so the thin link drawn over it leaves a
      // border of 2.5 units on each side.
      cairo_set_line_width(cr, s.link + 5 * s.unit);
      SetColour(cr, WARNING_MARK_COLOUR);
      cairo_stroke_preserve(cr);
      cairo_set_line_width(cr, s.link);
      SetColour(cr, LINK_COLOUR);
      cairo_stroke(cr);
      break;
    case Symbol::suggested_link: DrawSuggestedLinkKey(cr, s, x, y); break;
    case Symbol::route_line: DrawRouteKey(cr, s, RouteKey::line, x, y); break;
    case Symbol::route_start: DrawRouteKey(cr, ring_key, RouteKey::start, x, y); break;
    case Symbol::route_end: DrawRouteKey(cr, ring_key, RouteKey::end, x, y); break;
    case Symbol::none: break;
  }
}

void DrawScaleBar(const Pen& pen, double top) {
  cairo_t* cr = pen.cr;
  const Style& s = pen.style;
  // The bar takes at most 0.6 of the panel's width, rounded down to a round length. With 400
  // usable units at scale 0.5 the limit is 480 world units, so the bar stands for 200 and is drawn
  // 100 long.
  const double length = RoundLength(0.6 * pen.width / pen.frame.scale);
  const double bar = length * pen.frame.scale;
  const double y = top + 0.9 * s.text;
  SetColour(cr, INK_COLOUR);
  cairo_set_line_width(cr, 1.5 * s.unit);
  cairo_move_to(cr, pen.left, y - 0.4 * s.text);
  cairo_line_to(cr, pen.left, y);
  cairo_line_to(cr, pen.left + bar, y);
  cairo_line_to(cr, pen.left + bar, y - 0.4 * s.text);
  cairo_stroke(cr);
  Text(pen, pen.left, y + 1.5 * s.text, Number(length) + " world units");
}

void DrawAxes(const Pen& pen, double top) {
  cairo_t* cr = pen.cr;
  const Style& s = pen.style;
  // The origin lies 3.2 text sizes below the row's top and the arms are 2.6 long, so the y arrow's
  // tip is 0.6 below the top. Cairo's y grows downwards, so the arm pointing up subtracts.
  const double x = pen.left + 0.5 * s.text, y = top + 3.2 * s.text, reach = 2.6 * s.text;
  SetColour(cr, INK_COLOUR);
  cairo_set_line_width(cr, 1.5 * s.unit);
  cairo_move_to(cr, x, y - reach + s.arrow);
  cairo_line_to(cr, x, y);
  cairo_line_to(cr, x + reach - s.arrow, y);
  cairo_stroke(cr);
  // Both heads are added to one path and filled together; (1, 0) points right and (0, -1) points
  // up in the picture.
  AddArrowhead(cr, s, x + reach, y, 1, 0);
  AddArrowhead(cr, s, x, y - reach, 0, -1);
  cairo_fill(cr);
  Text(pen, x + reach + 0.4 * s.text, y + 0.35 * s.text, "x");
  Text(pen, x + 0.6 * s.text, y - reach + 0.4 * s.text, "y");
  Text(pen, x + reach + 2 * s.text, y - 1.2 * s.text, "top view, y up");
}

void DrawDepthBar(const Pen& pen, double top) {
  cairo_t* cr = pen.cr;
  const Style& s = pen.style;
  const int32_t deepest = pen.scene.deepest;
  // The bar stops at 0.85 of the width because the last number is centred on its right end and
  // reaches half its own width beyond.
  const double width = 0.85 * pen.width, height = 1.1 * s.text, y = top + 0.3 * s.text;
  cairo_pattern_t* gradient = cairo_pattern_create_linear(pen.left, 0, pen.left + width, 0);
  // Samples DepthColour at 17 evenly spaced points, and Cairo blends between neighbours. The
  // gradient is the same for any depth; only the ticks below depend on `deepest`.
  for (int32_t i = 0; i <= 16; i++) {
    const Rgb c = DepthColour(i, 16);
    cairo_pattern_add_color_stop_rgb(gradient, i / 16.0, c.r, c.g, c.b);
  }
  cairo_rectangle(cr, pen.left, y, width, height);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  // The context holds its own reference to the pattern while it is the source, so this gives up
  // only the one from creating it.
  cairo_pattern_destroy(gradient);
  // Ticks at 0, the middle and the deepest depth (the ones that differ).
  SetColour(cr, INK_COLOUR);
  cairo_set_line_width(cr, 1.2 * s.unit);
  // Deepest 0 gives just 0, deepest 1 gives 0 and 1, and deepest 5 gives 0, 2 and 5. The halving
  // is in whole numbers, so the middle tick stands at its true place, 2/5 along the bar, and not
  // at its centre.
  std::vector<int32_t> ticks{0};
  if (deepest >= 2) ticks.push_back(deepest / 2);
  if (deepest >= 1) ticks.push_back(deepest);
  for (int32_t depth : ticks) {
    // With deepest 0 the only tick is 0, and the test avoids dividing by zero.
    const double x = pen.left + (deepest > 0 ? width * depth / deepest : 0);
    cairo_move_to(cr, x, y + height);
    cairo_line_to(cr, x, y + height + 0.4 * s.text);
    cairo_stroke(cr);
    const std::string number = std::to_string(depth);
    cairo_text_extents_t extents;
    // Measures in the font DrawLegend set for this row, to centre the number under its tick.
    cairo_text_extents(cr, number.c_str(), &extents);
    Text(pen, x - extents.x_advance / 2, y + height + 1.5 * s.text, number);
  }
}

}  // namespace

// Works without a Style, since it is needed before the picture has its size: it adds up rows in
// text sizes and turns them into units of size / 2048. A title and a gap alone give (4 + 2.0 +
// 0.9) * 15 = 103.5. TEXT_UNITS must therefore agree with Style::text, or rows would outgrow the
// space measured for them.
double LegendHeight(const Scene& scene) {
  double height = 2 * PADDING;
  for (const Row& row : LegendRows(scene)) height += RowHeight(row.kind);
  return height * TEXT_UNITS;
}

// Paints the panel's white ground and left edge, then walks down the rows, `y` being the top of
// the current one. It uses the same heights and padding as LegendHeight, so a change to one must
// be made to the other.
void DrawLegend(cairo_t* cr, const Scene& scene, const Frame& frame, const Style& style) {
  const double pad = 1.4 * style.text;
  const Pen pen{cr, scene, frame, style, frame.legend_left + pad, frame.legend_width - 2 * pad};
  cairo_rectangle(cr, frame.legend_left, 0, frame.legend_width, frame.height);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_move_to(cr, frame.legend_left, 0);
  cairo_line_to(cr, frame.legend_left, frame.height);
  cairo_set_line_width(cr, 1 * style.unit);
  SetColour(cr, FAINT_COLOUR);
  cairo_stroke(cr);
  double y = PADDING * style.text;
  // Must come before the loop, which takes the font faces from style.fonts.
  style.fonts->WaitUntilLoaded();
  double visible_top = 0, visible_bottom = 0, unused = 0;
  // Only the vertical extent matters, so both horizontal values go into `unused`.
  cairo_clip_extents(cr, &unused, &visible_top, &unused, &visible_bottom);
  for (const Row& row : LegendRows(scene)) {
    const double height = RowHeight(row.kind) * style.text;
    // Rows outside the band being drawn (their symbols reach a little beyond).
    if (y + height + style.text < visible_top || y - style.text > visible_bottom) {
      // A skipped row still takes its height; otherwise the rows after it would move up and differ
      // from one band to the next.
      y += height;
      continue;
    }
    // Set anew for each row, because a title changes both the face and the size for whatever
    // follows it.
    cairo_set_font_face(cr, row.kind == RowKind::title ? style.fonts->bold : style.fonts->regular);
    cairo_set_font_size(cr, row.kind == RowKind::title ? style.title : style.text);
    SetColour(cr, INK_COLOUR);
    switch (row.kind) {
      case RowKind::title: Text(pen, pen.left, y + style.title, row.text); break;
      case RowKind::text: Text(pen, pen.left, y + style.text, row.text); break;
      case RowKind::key:
        DrawSymbol(pen, row, pen.left + 1.2 * style.text, y + 0.7 * style.text);
        // DrawSymbol leaves its own colour on the context, so the ink has to be set again for the
        // text.
        SetColour(cr, INK_COLOUR);
        Text(pen, pen.left + 3.2 * style.text, y + 1.05 * style.text, row.text);
        break;
      case RowKind::key_more: Text(pen, pen.left + 3.2 * style.text, y + 0.95 * style.text, row.text); break;
      case RowKind::scale_bar: DrawScaleBar(pen, y); break;
      case RowKind::axes: DrawAxes(pen, y); break;
      case RowKind::depth_bar: DrawDepthBar(pen, y); break;
      case RowKind::gap: break;
    }
    y += height;
  }
}

}  // namespace nodetools
