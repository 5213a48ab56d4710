// Draws a map small as SVG paths: each shape one path of whole-pixel points,
// repeats left out.
#include "view/pack_picture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "checks/finding_kinds.h"
#include "format/palette.h"
#include "meredian.h"
#include "model/meredian_cells.h"

namespace nodetools {

namespace {

constexpr double MARGIN = 5;

struct Pixel {
  int32_t x, y;
  auto operator<=>(const Pixel&) const = default;
};

// Map coordinates to picture pixels: the nodes' box fitted, y upwards.
class PictureFrame {
 public:
  explicit PictureFrame(const NodeGraph& graph) {
    for (int32_t slot : graph.Nodes()) {
      const Vector& p = graph.Position(slot);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      left_ = std::min<double>(left_, p.x), right_ = std::max<double>(right_, p.x);
      bottom_ = std::min<double>(bottom_, p.y), top_ = std::max<double>(top_, p.y);
    }
    const double span = std::max({right_ - left_, top_ - bottom_, 1.0});
    scale_ = (PICTURE_SIDE - 2 * MARGIN) / span;
    x0_ = MARGIN + (PICTURE_SIDE - 2 * MARGIN - (right_ - left_) * scale_) / 2;
    y0_ = MARGIN + (PICTURE_SIDE - 2 * MARGIN - (top_ - bottom_) * scale_) / 2;
  }
  bool Empty() const { return left_ > right_; }
  double X(double x) const { return x0_ + (x - left_) * scale_; }
  double Y(double y) const { return PICTURE_SIDE - y0_ - (y - bottom_) * scale_; }
  // Nothing for a position that is not finite or lies far outside.
  std::optional<Pixel> At(const Vector& p) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    const double x = X(p.x), y = Y(p.y);
    if (std::abs(x) > 4 * PICTURE_SIDE || std::abs(y) > 4 * PICTURE_SIDE) return std::nullopt;
    return Pixel{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
  }

 private:
  double left_ = INFINITY, right_ = -INFINITY, bottom_ = INFINITY, top_ = -INFINITY;
  double scale_ = 1, x0_ = 0, y0_ = 0;
};

std::string Point(const Pixel& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// Dots (round ends of empty lines) at each point once.
std::string Dots(const std::set<Pixel>& points) {
  std::string d;
  for (const Pixel& p : points) d += "M" + Point(p) + "h0";
  return d;
}

// Each line as a move and a step relative to it (short numbers).
std::string Lines(const std::set<std::pair<Pixel, Pixel>>& lines) {
  std::string d;
  for (const auto& [a, b] : lines) {
    const int32_t dy = b.y - a.y;
    d += "M" + Point(a) + "l" + std::to_string(b.x - a.x) + (dy < 0 ? "" : " ") + std::to_string(dy);
  }
  return d;
}

// Ends in neighbouring pixels: the nodes' dots cover the line.
bool Covered(const Pixel& a, const Pixel& b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

std::string Rings(const std::set<Pixel>& points) {
  std::string d;
  for (const Pixel& p : points) d += "M" + std::to_string(p.x - 3) + " " + std::to_string(p.y) + "a3 3 0 1 0 6 0a3 3 0 1 0-6 0";
  return d;
}

// A width as its shortest decimal ("0.6", "7").
std::string ShortWidth(double width) {
  std::string text = std::to_string(width);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string Stroke(const std::string& d, const Rgb& colour, double width, std::string_view extra = "") {
  if (d.empty()) return "";
  return "<path d=\"" + d + "\" stroke=\"" + CssColour(colour) + "\" stroke-width=\"" + ShortWidth(width) + "\"" +
         std::string(extra) + "/>";
}

// The marks of the findings, by shape, drawn in this order.
struct Marks {
  std::map<Kind, std::set<Pixel>> tints;
  std::string cells;
  std::set<std::pair<Pixel, Pixel>> links;
  std::set<Pixel> rings[3];  // by severity
};

void AddCell(const PictureFrame& frame, const Vector& position, std::string& cells) {
  int32_t x = 0, y = 0;
  VectorToMeredian(position, x, y);
  const double left = frame.X(MeredianCellStart(x)), right = frame.X(MeredianCellStart(x + 1));
  const double top = frame.Y(MeredianCellStart(y + 1)), bottom = frame.Y(MeredianCellStart(y));
  const auto whole = [](double v) { return std::to_string(std::lround(v)); };
  cells += "M" + whole(left) + " " + whole(top) + "H" + whole(right) + "V" + whole(bottom) + "H" + whole(left) + "Z";
}

Marks MarksOf(const PictureFrame& frame, const MapReport& report) {
  Marks marks;
  for (const Finding& finding : report.findings) {
    const std::vector<Vector>& at = finding.positions;
    if (at.empty()) continue;
    switch (InfoOf(finding.kind).mark) {
      case Mark::node: {
        const std::size_t count = finding.severity == Severity::note ? at.size() : 1;
        for (std::size_t i = 0; i < count; i++)
          if (const auto p = frame.At(at[i])) marks.rings[static_cast<std::size_t>(finding.severity)].insert(*p);
        break;
      }
      case Mark::area:
        for (const Vector& v : at)
          if (const auto p = frame.At(v)) marks.tints[finding.kind].insert(*p);
        break;
      case Mark::cell: AddCell(frame, at.front(), marks.cells); break;
      case Mark::link: {
        const auto a = at.size() == 2 ? frame.At(at[0]) : std::nullopt, b = at.size() == 2 ? frame.At(at[1]) : std::nullopt;
        if (a && b) marks.links.insert(std::minmax(*a, *b));
        break;
      }
      case Mark::none: break;
    }
  }
  return marks;
}

}  // namespace

std::string MapPictureSvg(const NodeGraph& graph, const MapReport& report) {
  const PictureFrame frame(graph);
  std::set<Pixel> nodes;
  std::set<std::pair<Pixel, Pixel>> links;
  for (int32_t slot : graph.Nodes()) {
    const auto from = frame.At(graph.Position(slot));
    if (!from) continue;
    nodes.insert(*from);
    for (int32_t target : graph.Out(slot)) {
      const auto to = graph.IsUsed(target) ? frame.At(graph.Position(target)) : std::nullopt;
      if (to && !Covered(*from, *to)) links.insert(std::minmax(*from, *to));
    }
  }
  const Marks marks = MarksOf(frame, report);
  const std::string side = std::to_string(PICTURE_SIDE);
  std::string svg = "<svg class=\"picture\" viewBox=\"0 0 " + side + " " + side + "\" width=\"" + side + "\" height=\"" +
                    side + "\" fill=\"none\" stroke-linecap=\"round\" aria-hidden=\"true\"><rect width=\"" + side +
                    "\" height=\"" + side + "\" fill=\"" + CssColour(BACKGROUND_COLOUR) + "\"/>";
  for (const auto& [kind, points] : marks.tints) svg += Stroke(Dots(points), *InfoOf(kind).tint, 7);
  svg += Stroke(marks.cells, WARNING_MARK_COLOUR, 1, " stroke-dasharray=\"3 2\"");
  svg += Stroke(Lines(marks.links), WARNING_MARK_COLOUR, 3);
  svg += Stroke(Lines(links), LINK_COLOUR, 0.6);
  svg += Stroke(Dots(nodes), NODE_COLOUR, 1.6);
  svg += Stroke(Rings(marks.rings[2]), NOTE_MARK_COLOUR, 1);
  svg += Stroke(Rings(marks.rings[1]), WARNING_MARK_COLOUR, 1.4);
  svg += Stroke(Rings(marks.rings[0]), ERROR_MARK_COLOUR, 1.6);
  return svg + "</svg>";
}

}  // namespace nodetools
