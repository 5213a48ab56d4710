// The graph writers; coordinates in their shortest decimals.
#include "exchange/graph_formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "exchange/line_text.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

// GraphML's doubles (xsd:double): NaN, INF and -INF for the odd values.
void PutXmlDouble(LineText& line, float value) {
  if (std::isnan(value)) {
    line.Put("NaN");
  } else if (std::isinf(value)) {
    line.Put(value > 0 ? "INF" : "-INF");
  } else {
    line.Float(value);
  }
}

// Appends without the temporaries of std::to_string: GraphML of a dense map
// has 65,536 edge lines.
void Append(std::string& out, int32_t value) {
  char text[16];
  out.append(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
}

template <typename Line>
void EachLink(const NodeGraph& graph, Line line) {
  for (int32_t slot : graph.Nodes()) {
    for (int32_t target : graph.Out(slot)) line(slot, target);
  }
}

}  // namespace

void WriteGraphMl(const NodeGraph& graph, TextPieces& out) {
  out.Append(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
      "  <key id=\"x\" for=\"node\" attr.name=\"x\" attr.type=\"double\"/>\n"
      "  <key id=\"y\" for=\"node\" attr.name=\"y\" attr.type=\"double\"/>\n"
      "  <key id=\"z\" for=\"node\" attr.name=\"z\" attr.type=\"double\"/>\n"
      "  <key id=\"bits\" for=\"node\" attr.name=\"bits\" attr.type=\"int\"/>\n"
      "  <graph id=\"map\" edgedefault=\"directed\">\n");
  for (int32_t slot : graph.Nodes()) {
    const Vector& p = graph.Position(slot);
    LineText line;
    line.Put("    <node id=\"");
    line.Integer(slot);
    line.Put("\"><data key=\"x\">");
    PutXmlDouble(line, p.x);
    line.Put("</data><data key=\"y\">");
    PutXmlDouble(line, p.y);
    line.Put("</data><data key=\"z\">");
    PutXmlDouble(line, p.z);
    line.Put("</data><data key=\"bits\">");
    line.Integer(graph.Record(slot).iNodeBits);
    line.Put("</data></node>\n");
    out.Append(line);
  }
  EachLink(graph, [&](int32_t from, int32_t to) {
    LineText line;
    line.Put("    <edge source=\"");
    line.Integer(from);
    line.Put("\" target=\"");
    line.Integer(to);
    line.Put("\"/>\n");
    out.Append(line);
  });
  out.Append("  </graph>\n</graphml>\n");
}

std::string GraphMl(const NodeGraph& graph) {
  return WholeText([&](TextPieces& out) { WriteGraphMl(graph, out); });
}

namespace {

// The size of DOT's arrowheads (10 points at 1) for links of the map's
// median length on the page (1 unit = 1 point): a fifth of it, so that a
// map of short links is not all arrowheads and a wide one shows them.
std::optional<double> ArrowSize(const NodeGraph& graph, const std::function<bool(int32_t)>& drawable) {
  std::vector<double> lengths;
  EachLink(graph, [&](int32_t from, int32_t to) {
    if (!drawable(from) || !drawable(to)) return;
    const Vector& a = graph.Position(from);
    const Vector& b = graph.Position(to);
    const double length = std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
    if (length > 0 && std::isfinite(length)) lengths.push_back(length);
  });
  if (lengths.empty()) return std::nullopt;
  const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
  std::nth_element(lengths.begin(), middle, lengths.end());
  return *middle / 5 / 10;
}

std::string ThreeDigits(double value) {
  char text[32];
  return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3).ptr};
}

}  // namespace

std::string Dot(const NodeGraph& graph) {
  // neato -n needs a position for every node: a node without a finite one
  // is left out, with its links, and named in a comment.
  const std::function<bool(int32_t)> drawable = [&](int32_t slot) {
    return std::isfinite(graph.Position(slot).x) && std::isfinite(graph.Position(slot).y);
  };
  std::string out = "digraph map {\n  node [shape=point];\n";
  if (const std::optional<double> size = ArrowSize(graph, drawable))
    out += "  edge [arrowsize=" + ThreeDigits(*size) + "];\n";
  for (int32_t slot : graph.Nodes()) {
    const Vector& p = graph.Position(slot);
    if (!drawable(slot)) {
      out += "  // slot " + std::to_string(slot) + " left out: its position is not finite\n";
      continue;
    }
    out += "  " + std::to_string(slot) + " [pos=\"" + FormatFloat(p.x) + "," + FormatFloat(p.y) + "\"];\n";
  }
  EachLink(graph, [&](int32_t from, int32_t to) {
    if (!drawable(from) || !drawable(to)) return;
    out += "  ";
    Append(out, from);
    out += " -> ";
    Append(out, to);
    out += ";\n";
  });
  return out + "}\n";
}

std::string NodesCsv(const NodeGraph& graph) {
  std::string out = "slot,x,y,z,bits\n";
  for (int32_t slot : graph.Nodes()) {
    const Vector& p = graph.Position(slot);
    out += std::to_string(slot) + "," + FormatFloat(p.x) + "," + FormatFloat(p.y) + "," + FormatFloat(p.z) + "," +
           std::to_string(graph.Record(slot).iNodeBits) + "\n";
  }
  return out;
}

std::string LinksCsv(const NodeGraph& graph) {
  std::string out = "from,to\n";
  EachLink(graph, [&](int32_t from, int32_t to) {
    Append(out, from);
    out += ',';
    Append(out, to);
    out += '\n';
  });
  return out;
}

}  // namespace nodetools
