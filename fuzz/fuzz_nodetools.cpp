// Fuzz target: nodetools' graph model, every check, both report forms and a
// small picture on arbitrary bytes, first as a whole node file, then (for
// short inputs) as the first records of an otherwise empty map, checked with
// options from the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include <cairo.h>

#include "NodeMachine.h"
#include "checks/check_map.h"
#include "checks/findings.h"
#include "harness.h"
#include "model/node_graph.h"
#include "model/strong_components.h"
#include "render/picture.h"
#include "render/png_file.h"
#include "render/scene.h"
#include "report/finding_changes.h"
#include "report/json_report.h"
#include "report/text_report.h"

namespace {

using nodetools::Finding;
using nodetools::MapReport;

// A name that is not valid UTF-8, so that every JSON report takes the
// replacement path and carries "path_bytes".
const std::string MAP_NAME = "fuzz map \xff.tzk";

// The invariants of one report that every consumer relies on.
void CheckReport(const MapReport& report) {
  int32_t counted[3] = {0, 0, 0};
  for (std::size_t i = 0; i < report.findings.size(); i++) {
    const Finding& f = report.findings[i];
    FUZZ_CHECK(f.slots.size() == f.positions.size());
    FUZZ_CHECK(f.kind == nodetools::Kind::damaged_file || !f.slots.empty());
    FUZZ_CHECK(f.message.find('\n') == std::string::npos);
    for (int32_t slot : f.slots) FUZZ_CHECK(slot >= 0 && slot < NODE_SLOTS);
    if (i > 0) FUZZ_CHECK(report.findings[i - 1].severity <= f.severity);
    counted[static_cast<int>(f.severity)]++;
  }
  for (int s = 0; s < 3; s++) FUZZ_CHECK(counted[s] == report.Count(static_cast<nodetools::Severity>(s)));
  FUZZ_CHECK(report.damaged ==
             (report.findings.size() == 1 && report.findings[0].kind == nodetools::Kind::damaged_file));
}

constexpr std::size_t MAX_PARSED_JSON = 1 << 20;

// Both report forms: the text with every note has a first line per finding
// (or a note line under the finding it repeats), its details indented, and
// a summary; the JSON text must parse back.
void CheckReportForms(const MapReport& report) {
  nodetools::ReviewedMap reviewed;
  reviewed.report = report;
  const std::string text = nodetools::TextReport(reviewed, {.notes = true});
  std::size_t heads = 0, folded = 0;
  for (std::size_t begin = 0, end; begin < text.size(); begin = end + 1) {
    end = text.find('\n', begin);
    const std::string line = text.substr(begin, end - begin);
    if (!line.starts_with("  = ")) heads++;
    else if (line.ends_with("(isolated-near-next)")) folded++;
  }
  FUZZ_CHECK(heads + folded == report.findings.size() + 1);
  // A report paired with itself: every finding with its own, nothing changed.
  std::vector<int32_t> same(NODE_SLOTS);
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) same[static_cast<std::size_t>(slot)] = slot;
  const nodetools::FindingChanges changes = nodetools::CompareFindings(report.findings, report.findings, same);
  FUZZ_CHECK(changes.fixed.empty() && changes.introduced.empty() && changes.changed.empty());
  // Quiet keeps only the summary, and why a damaged file was not checked.
  const std::string quiet_text = nodetools::TextReport(reviewed, {.quiet = true});
  FUZZ_CHECK(quiet_text == (report.damaged ? text : nodetools::SummaryLine(reviewed)));
  const std::string json_text = nodetools::FileJsonText(reviewed, false);
  // Reading back a map's many megabytes of findings (the worst-case walk's
  // 65536 one-way links) would take most of the fuzzer's time limit.
  if (json_text.size() > MAX_PARSED_JSON) return;
  FUZZ_CHECK(json_text == nodetools::JsonText(nodetools::FileJson(reviewed, false)));  // written a finding at a time
  const nlohmann::json parsed = nlohmann::json::parse(json_text, nullptr, false);
  FUZZ_CHECK(!parsed.is_discarded());
  FUZZ_CHECK(parsed["findings"].size() == report.findings.size());
  FUZZ_CHECK(parsed.contains("path_bytes"));
}

// The graph model: edges agree both ways and every node is in one component.
void CheckModel(const nodetools::NodeGraph& graph) {
  int32_t edges = 0;
  for (int32_t slot : graph.Nodes()) {
    for (int32_t target : graph.Out(slot)) {
      FUZZ_CHECK(target != slot && graph.IsUsed(target));
      const auto in = graph.In(target);
      FUZZ_CHECK(std::find(in.begin(), in.end(), slot) != in.end());
      edges++;
    }
  }
  FUZZ_CHECK(edges == graph.EdgeCount());
  const nodetools::Components components = nodetools::StrongComponents(graph);
  std::size_t members = 0;
  for (std::size_t c = 0; c < components.Count(); c++) members += components.Members(c).size();
  FUZZ_CHECK(members == graph.Nodes().size());
  if (!graph.Nodes().empty()) {
    const std::vector<int32_t> depths = nodetools::BreadthFirstDepths(graph, graph.Nodes().front());
    FUZZ_CHECK(depths[static_cast<std::size_t>(graph.Nodes().front())] == 0);
  }
}

// Options of one picture, chosen by `variant`: from the first node with
// marks, labels and grid, or narrowed to a height window or a region.
nodetools::SceneOptions DrawingOptions(const nodetools::NodeGraph& graph, std::size_t variant) {
  nodetools::SceneOptions options;
  options.mark = variant % 2 == 0;
  options.labels = options.grid = variant % 3 == 0;
  if (!graph.Nodes().empty()) options.start = nodetools::StartNode{graph.Nodes().front(), false};
  if (variant % 4 == 1) options.heights = nodetools::HeightWindow{-100, 100};
  if (variant % 4 == 3) options.region = nodetools::WorldBox{-500, -500, 500, 500};
  return options;
}

constexpr int32_t PICTURE_SIDE = 64;
// Cairo strokes each link on its own: drawing the worst-case walk's 65536
// links tripled the time of the seeds. Maps up to the demo's size are drawn
// here, larger ones by the tests and the benchmarks (the same code).
constexpr int32_t MAX_DRAWN_EDGES = 10000;

// The picture on a 64-pixel canvas in memory, encoded as PNG.
void CheckDrawing(const nodetools::NodeGraph& graph, std::size_t variant) {
  const auto built = nodetools::BuildScene(graph, DrawingOptions(graph, variant));
  if (const auto* refusal = std::get_if<std::string>(&built)) {
    FUZZ_CHECK(refusal->rfind("no node in ", 0) == 0);
    return;
  }
  const nodetools::Scene& scene = std::get<nodetools::Scene>(built);
  const nodetools::Frame frame = nodetools::PictureFrame(scene, PICTURE_SIDE);
  FUZZ_CHECK(frame.width >= 1 && frame.height >= 1 && std::max(frame.width, frame.height) <= PICTURE_SIDE);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height);
  cairo_t* cr = cairo_create(image);
  const nodetools::Fonts fonts;
  nodetools::DrawPicture(cr, scene, frame, fonts);
  FUZZ_CHECK(cairo_status(cr) == CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  const std::string png = nodetools::AssemblePng(frame.width, frame.height, {nodetools::CompressBand(image, true)});
  FUZZ_CHECK(png.rfind("\x89PNG\r\n\x1a\n", 0) == 0);
  cairo_surface_destroy(image);
}

void CheckAll(const unsigned char* bytes, std::size_t size, const nodetools::CheckOptions& options) {
  const MapReport report = nodetools::CheckBytes(MAP_NAME, bytes, size, options);
  CheckReport(report);
  CheckReportForms(report);
  const nodetools::LoadedMap loaded = nodetools::DecodeNodeGraph(MAP_NAME, bytes, size);
  if (const auto* graph = std::get_if<nodetools::NodeGraph>(&loaded)) {
    CheckModel(*graph);
    if (graph->EdgeCount() <= MAX_DRAWN_EDGES) CheckDrawing(*graph, size);
  }
}

// An empty version-1 map: every origin unused, every entry -1.
std::vector<unsigned char> EmptyMap() {
  std::vector<unsigned char> bytes(NODE_FILE_BYTES, 0xFF);
  const unsigned char version[4] = {1, 0, 0, 0};
  const unsigned char unused[4] = {0x00, 0x3C, 0x1C, 0x46};  // 9999.0f
  std::memcpy(bytes.data(), version, 4);
  for (std::size_t record = 0; record < NODE_SLOTS; record++) {
    unsigned char* at = bytes.data() + 4 + record * NODE_RECORD_BYTES;
    for (int c = 0; c < 3; c++) std::memcpy(at + 4 * c, unused, 4);
    std::memset(at + NODE_RECORD_BYTES - 4, 0, 4);  // the node bits
  }
  return bytes;
}

double ReadDouble(const uint8_t* data) {
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// Options as the command line admits them: a spacing of zero or more, a
// positive link limit or none.
nodetools::CheckOptions OptionsFrom(const uint8_t* data) {
  nodetools::CheckOptions options;
  const double spacing = ReadDouble(data);
  const double limit = ReadDouble(data + 8);
  if (spacing >= 0) options.min_spacing = spacing;
  if (limit > 0) options.max_link = limit;
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QuietStandardOutput();
  // Fonts are loaded and cached once per process: do it before the first
  // input, so that the leak check of an input does not count the caches,
  // and free the caches before the leak check at exit.
  const std::vector<unsigned char> empty = EmptyMap();
  CheckDrawing(std::get<nodetools::NodeGraph>(nodetools::DecodeNodeGraph(MAP_NAME, empty.data(), empty.size())), 0);
  std::atexit(nodetools::ReleaseDrawingCaches);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CheckAll(data, size, nodetools::CheckOptions{});
  // Short inputs: 16 bytes of options, then up to 256 records from slot 0
  // on. A whole file read this way (shifted by 12 bytes) gave thousands of
  // nodes on one point and a run near the time limit.
  constexpr std::size_t OPTION_BYTES = 16;
  constexpr std::size_t MAX_RECORDS = 256;
  if (size < OPTION_BYTES || size - OPTION_BYTES > MAX_RECORDS * NODE_RECORD_BYTES) return 0;
  static const std::vector<unsigned char> empty = EmptyMap();
  std::vector<unsigned char> map = empty;
  std::memcpy(map.data() + 4, data + OPTION_BYTES, size - OPTION_BYTES);
  CheckAll(map.data(), map.size(), OptionsFrom(data));
  return 0;
}
