// Builds the page of `nodetools view` from the embedded template, script and
// style (view_assets.h, generated from the files beside this one).
#include "view/view_page.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "bit_cast.h"
#include "checks/finding_kinds.h"
#include "format/palette.h"
#include "format/text_format.h"
#include "node_image.h"
#include "view_assets.h"

namespace nodetools {

namespace {

using nlohmann::json;

// A float coordinate as its shortest decimal; null when it is not finite.
json Coordinate(float value) {
  if (!std::isfinite(value)) return nullptr;
  return ShortestDecimal(value);
}

json Colours() {
  json colours = json::object();
  for (const NamedColour& named : NAMED_COLOURS) colours[std::string(named.name)] = CssColour(named.colour);
  colours["highlight"] = CssColour(START_RING_COLOUR);
  json ramp = json::array();
  for (int32_t i = 0; i < DEPTH_RAMP_SAMPLES; i++) ramp.push_back(CssColour(DepthColour(i, DEPTH_RAMP_SAMPLES - 1)));
  colours["depth"] = std::move(ramp);
  json areas = json::object();
  for (const KindInfo& info : FindingKinds()) {
    if (info.tint) areas[std::string(info.name)] = CssColour(*info.tint);
  }
  colours["areas"] = std::move(areas);
  return colours;
}

// The severities, in their order (the most severe first).
json Severities() {
  json names = json::array();
  for (Severity severity : {Severity::error, Severity::warning, Severity::note})
    names.push_back(SeverityName(severity));
  return names;
}

json Nodes(const NodeGraph& graph) {
  json slot = json::array(), x = json::array(), y = json::array(), z = json::array(), out = json::array();
  for (int32_t s : graph.Nodes()) {
    const Vector& p = graph.Position(s);
    slot.push_back(s);
    x.push_back(Coordinate(p.x));
    y.push_back(Coordinate(p.y));
    z.push_back(Coordinate(p.z));
    const auto targets = graph.Out(s);
    out.push_back(json(std::vector<int32_t>(targets.begin(), targets.end())));
  }
  return {{"slot", slot}, {"x", x}, {"y", y}, {"z", z}, {"out", out}};
}

// The node file as the graph holds it, for a page built without the file's
// bytes: the version word 1 (the only one loaded) and every record with its
// float bits, all 16 entries and its bits.
std::string GraphImage(const NodeGraph& graph) {
  NodeImage image;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const tNode& node = graph.Record(slot);
    NodeRecord record;
    record.origin = {BitCast<uint32_t>(node.origin.x), BitCast<uint32_t>(node.origin.y),
                     BitCast<uint32_t>(node.origin.z)};
    std::copy(std::begin(node.iNeighbour), std::end(node.iNeighbour), record.entries.begin());
    record.bits = node.iNodeBits;
    image.SetRecord(slot, record);
  }
  return image.Bytes();
}

// The edit tools of the page, in the order it lists them: the operation as
// the edit grammar names it, its label, its title, and whether it is a drag
// from a node (else a click). ViewPage.OffersEveryEditOperationAsATool holds
// the rows to the grammar (edit/ is not below this layer).
struct PageTool {
  std::string_view operation;
  std::string_view label;
  std::string_view title;
  bool drag;
};
// clang-format off
constexpr PageTool PAGE_TOOLS[] = {
    {"link", "link →", "Drag from a node to another: a one-way link", true},
    {"link-both", "link ↔", "Drag from a node to another: links both ways", true},
    {"unlink", "unlink →", "Drag from a node to another: removes its links to it", true},
    {"unlink-both", "unlink ↔", "Drag from a node to another: removes the links both ways", true},
    {"move", "move", "Drag a node to its new place", true},
    {"add", "add", "Click an empty place: a new node", false},
    {"delete", "delete", "Click a node: deletes it and every link to it", false},
    {"merge", "merge", "Drag a node onto another: the dragged one goes, its links move to the other", true},
};
// clang-format on

// The radio buttons of the edit tools, the first chosen; a drag tool marked data-drag.
std::string ToolsHtml() {
  std::string html;
  for (const PageTool& tool : PAGE_TOOLS) {
    if (!html.empty()) html += "\n        ";
    html += "<label title=\"" + std::string(tool.title) + "\"><input type=\"radio\" name=\"tool\" value=\"" +
            std::string(tool.operation) + "\"" + (html.empty() ? " checked" : "") + (tool.drag ? " data-drag" : "") +
            "> " + std::string(tool.label) + "</label>";
  }
  return html;
}

}  // namespace

json PageDataWithoutNodes(const NodeGraph& graph, const MapReport& report, std::optional<int32_t> start,
                          const json& file, const json& settings) {
  const json summary = {{"nodes", report.nodes},
                        {"links", report.links},
                        {"errors", report.Count(Severity::error)},
                        {"warnings", report.Count(Severity::warning)},
                        {"notes", report.Count(Severity::note)}};
  return {{"title", std::filesystem::path(graph.Path()).filename().string()},
          {"path", graph.Path()},
          {"summary", summary},
          {"colours", Colours()},
          {"severities", Severities()},
          {"settings", settings},
          {"file", file},
          {"from", start ? json(*start) : json(nullptr)}};
}

std::string FileBase64(const NodeGraph& graph, std::string_view file_bytes) {
  return Base64(file_bytes.empty() ? GraphImage(graph) : file_bytes);
}

json PageData(const NodeGraph& graph, const MapReport& report, std::optional<int32_t> start,
              std::string_view file_bytes, const json& settings) {
  json data = PageDataWithoutNodes(graph, report, start, FileBase64(graph, file_bytes), settings);
  data["nodes"] = Nodes(graph);
  return data;
}

std::string Base64(std::string_view bytes) {
  static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text((bytes.size() + 2) / 3 * 4, '=');
  std::size_t out = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 3, out += 4) {
    const std::size_t left = bytes.size() - i;
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (left > 1) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    text[out] = DIGITS[(group >> 18) & 63u];
    text[out + 1] = DIGITS[(group >> 12) & 63u];
    if (left > 1) text[out + 2] = DIGITS[(group >> 6) & 63u];
    if (left > 2) text[out + 3] = DIGITS[group & 63u];
  }
  return text;
}

std::string FillTemplate(std::string_view page,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> parts) {
  std::string text;
  for (const auto& [placeholder, value] : parts) {
    const std::size_t at = page.find(placeholder);
    text.append(page.substr(0, at));
    text.append(value);
    page.remove_prefix(at + placeholder.size());
  }
  text.append(page);
  return text;
}

namespace {

bool MayNeedEscape(char c) { return c == '<' || c == '>' || c == '&' || c == '\xE2'; }

// JSON text made safe inside a script element, as ScriptSafeJson.
std::string ScriptSafe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  std::size_t from = 0;
  // These characters occur only inside strings, where an escape means the same.
  for (std::size_t at = 0; at < text.size(); at++) {
    if (!MayNeedEscape(text[at])) continue;
    safe.append(text, from, at - from);
    const char c = text[at];
    if (c == '<') safe += "\\u003c";
    else if (c == '>') safe += "\\u003e";
    else if (c == '&') safe += "\\u0026";
    else if (at + 2 < text.size() && text[at + 1] == '\x80' && (text[at + 2] == '\xA8' || text[at + 2] == '\xA9')) {
      safe += text[at + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      at += 2;
    } else safe += c;
    from = at + 1;
  }
  return safe.append(text, from);
}

std::string DumpOf(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

std::string ScriptSafeJson(const json& value) { return ScriptSafe(DumpOf(value)); }

std::string HtmlEscape(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

namespace {

// The page around its data; `code` the script elements that run it,
// `script_sources` what the policy lets load besides inline scripts.
std::string PageAround(const NodeGraph& graph, std::string_view script_data, std::string_view script_sources,
                       std::string_view code) {
  const std::string title = HtmlEscape(std::filesystem::path(graph.Path()).filename().string());
  const std::string tools = ToolsHtml();
  return FillTemplate(VIEW_TEMPLATE, {{"@SCRIPT_SOURCES@", script_sources},
                                      {"@TITLE@", title},
                                      {"@STYLE@", VIEW_STYLE},
                                      {"@TOOLS@", tools},
                                      {"@DATA@", script_data},
                                      {"@CODE@", code}});
}

// Runs of 80-byte blocks equal to the block before them, from the first
// record on: the unused slots of a map mostly.
constexpr std::size_t PACKED_BLOCK = 80;
constexpr std::size_t PACKED_FROM = 4;

}  // namespace

std::string ViewPage(const NodeGraph& graph, const MapReport& report, std::optional<int32_t> start,
                     std::string_view file_bytes, const json& settings) {
  // The core's WebAssembly as base64 in an element of its own, which the
  // browser does not run: the page compiles it, no request made.
  std::string code = "<script type=\"application/wasm\" id=\"core-wasm\">" + Base64(VIEW_CORE_WASM) + "</script>\n";
  code += "<script>\n" + std::string(VIEW_CORE_SCRIPT) + "\n</script>\n";
  code += "<script>\n" + std::string(VIEW_SCRIPT) + "\n</script>";
  return PageAround(graph, ScriptSafeJson(PageData(graph, report, start, file_bytes, settings)), "", code);
}

namespace {

// A literal part: its size, then base64 of a mask of its zero bytes (bit
// k % 8 of byte k / 8 set for a byte that is not zero) and its other bytes
// in order: the empty links and high bytes of a map's records cost a bit.
std::string ZeroPacked(std::string_view bytes) {
  const std::size_t mask = (bytes.size() + 7) / 8;
  std::string packed(mask + bytes.size(), '\0');
  std::size_t next = mask;
  for (std::size_t group = 0; group < mask; group++) {
    unsigned bits = 0;
    for (std::size_t k = group * 8; k < std::min(group * 8 + 8, bytes.size()); k++) {
      const bool kept = bytes[k] != '\0';
      packed[next] = bytes[k];  // kept only when `next` moves on
      next += kept ? 1 : 0;
      bits |= (kept ? 1u : 0u) << (k % 8);
    }
    packed[group] = static_cast<char>(bits);
  }
  packed.resize(next);
  std::string text = "[";
  text.append(std::to_string(bytes.size())).append(",\"").append(Base64(packed)).append("\"]");
  return text;
}

// PackedFile as JSON text, written here: base64 needs no escape, and a
// serializer's look at each of its characters is most of a pack page's time.
std::string PackedFileText(std::string_view bytes) {
  std::string parts = "[";
  std::size_t literal = 0, at = std::min(PACKED_FROM + PACKED_BLOCK, bytes.size());
  while (at + PACKED_BLOCK <= bytes.size()) {
    std::size_t end = at;
    while (end + PACKED_BLOCK <= bytes.size() &&
           bytes.substr(end, PACKED_BLOCK) == bytes.substr(end - PACKED_BLOCK, PACKED_BLOCK))
      end += PACKED_BLOCK;
    if (end == at) {
      at += PACKED_BLOCK;
      continue;
    }
    parts.append(ZeroPacked(bytes.substr(literal, at - literal))).append(",[").append(std::to_string(PACKED_BLOCK));
    parts.append(",").append(std::to_string(end - at)).append("],");
    literal = at = end;
  }
  return parts.append(ZeroPacked(bytes.substr(literal))).append("]");
}

}  // namespace

json PackedFile(std::string_view bytes) { return json::parse(PackedFileText(bytes)); }

std::string SharedMapPage(const NodeGraph& graph, const MapReport& report, std::string_view file_bytes,
                          const json& settings) {
  // The page draws once its core (loaded beside it) has the graph: no node list.
  const json data = PageDataWithoutNodes(graph, report, std::nullopt, nullptr, settings);
  // The object's text as the serializer writes it, with the packed file's text in place.
  std::string text = "{";
  for (auto it = data.begin(); it != data.end(); ++it) {
    if (text.size() > 1) text += ',';
    text += ScriptSafeJson(it.key()) + ":" +
            (it.key() == "file" ? PackedFileText(file_bytes.empty() ? GraphImage(graph) : file_bytes)
                                : ScriptSafeJson(it.value()));
  }
  text += "}";
  const std::string code = "<script src=\"" + std::string(SHARED_CORE_SCRIPT) + "\"></script>\n<script src=\"" +
                           std::string(SHARED_PAGE_SCRIPT) + "\"></script>";
  return PageAround(graph, text, "'self' ", code);
}

std::string SharedCoreScript() {
  return std::string(VIEW_CORE_SCRIPT) + "\nvar NodeCoreWasm = \"" + Base64(VIEW_CORE_WASM) + "\";\n";
}

std::string_view SharedPageScript() { return VIEW_SCRIPT; }

}  // namespace nodetools
