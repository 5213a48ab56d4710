// nodetools draw: a picture of one node file (PNG, SVG or PDF) showing its
// links, the depth from a start node, the findings of check and a legend.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "commands/command_line.h"
#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "commands/route_ends.h"
#include "commands/threshold_options.h"
#include "format/quoted_name.h"
#include "output/output_file.h"
#include "render/picture.h"
#include "render/scene.h"

namespace nodetools {

namespace {

// Draws one picture from settings that CLI11 fills while parsing. RunDraw first reads the options
// that need no map and the output format, then loads the map, resolves --from and --route against
// it, builds the scene, adds the findings when asked and writes the picture. Most steps give
// either a value or a message, and the first message ends the run through Fail with status 1. A
// route that does not exist is not such a failure: the picture is written and the status is 2.
struct DrawSettings {
  std::string path;
  std::string output;
  int32_t size = 2048;
  std::string from, heights, region, route;
  bool mark = false, labels = false, grid = false;
  ThresholdOverrides thresholds;
};

// Numbers separated by `separator`, each finite; nothing unless there are `count`.
std::optional<std::vector<double>> ParseNumbers(const std::string& text, char separator, std::size_t count) {
  std::vector<double> numbers;
  std::size_t begin = 0;
  while (true) {
    // The minimum turns find's npos into the end of the text, so the last number needs no
    // separator after it. In "0:128" the pieces are [0, 1) and [2, 5).
    const std::size_t end = std::min(text.find(separator, begin), text.size());
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, value);
    // from_chars must use up the whole piece, so "12u" and a number after a space are refused. An
    // empty piece, as after the colon in "1:", has begin == end. from_chars also accepts "inf" and
    // "nan", which isfinite turns away.
    if (begin == end || error != std::errc() || stop != text.data() + end || !std::isfinite(value)) return std::nullopt;
    numbers.push_back(value);
    if (end == text.size()) break;
    begin = end + 1;
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

std::variant<std::optional<HeightWindow>, std::string> ParseHeights(const std::string& text) {
  if (text.empty()) return std::optional<HeightWindow>();
  const auto numbers = ParseNumbers(text, ':', 2);
  if (!numbers) return "--z takes MIN:MAX, not '" + text + "'";
  return std::optional<HeightWindow>(HeightWindow{(*numbers)[0], (*numbers)[1]});
}

std::variant<std::optional<WorldBox>, std::string> ParseRegion(const std::string& text) {
  if (text.empty()) return std::optional<WorldBox>();
  const auto n = ParseNumbers(text, ',', 4);
  if (!n) return "--region takes X0,Y0,X1,Y1, not '" + text + "'";
  // The corners may come in any order.
  const WorldBox box{std::min((*n)[0], (*n)[2]), std::min((*n)[1], (*n)[3]), std::max((*n)[0], (*n)[2]),
                     std::max((*n)[1], (*n)[3])};
  // Sorted corners leave no side negative, so this catches the sides of zero length: "10,50,10,90"
  // has x0 = x1 = 10.
  if (!(box.x1 - box.x0 > 0) || !(box.y1 - box.y0 > 0)) return "the region " + text + " has no area";
  // Corners near the largest doubles: the sides overflow.
  if (!std::isfinite(box.x1 - box.x0) || !std::isfinite(box.y1 - box.y0))
    return "the region " + text + " is too large to draw";
  return std::optional<WorldBox>(box);
}

// Everything before the drawing; the message of the first thing wrong.
std::variant<SceneOptions, std::string> ReadOptions(const DrawSettings& settings) {
  SceneOptions options;
  options.labels = settings.labels;
  options.grid = settings.grid;
  auto heights = ParseHeights(settings.heights);
  if (auto* error = std::get_if<std::string>(&heights)) return *error;
  // Index 0 is the optional, which is empty when the option was not given; the message was ruled
  // out just above, so this get cannot throw.
  options.heights = std::get<0>(heights);
  auto region = ParseRegion(settings.region);
  if (auto* error = std::get_if<std::string>(&region)) return *error;
  options.region = std::get<0>(region);
  return options;
}

int Fail(const std::string& message) { return nodetools::Fail("draw", message); }

// The ends of --route FROM:TO and the route between them; on failure the message.
std::variant<std::optional<RouteOption>, std::string> RouteFromOption(const NodeGraph& graph, const std::string& text) {
  if (text.empty()) return std::optional<RouteOption>();
  const auto ends = SplitRouteEnds(text);
  if (!ends) return "--route takes FROM:TO (each SLOT, X,Y or X,Y,Z), not " + QuotedName(text);
  // Index 0 is FROM and index 1 is TO, in `slots` and `texts` alike; the loop resolves them in
  // that order, so when both are wrong the message is about FROM.
  int32_t slots[2] = {-1, -1};
  const std::string* texts[2] = {&ends->first, &ends->second};
  for (int i = 0; i < 2; i++) {
    auto end = ResolveEnd(graph, *texts[i], i == 0 ? "--route FROM" : "--route TO");
    if (auto* error = std::get_if<std::string>(&end)) return *error;
    const StartNode node = std::get<StartNode>(end);
    if (node.from_position)
      std::fprintf(stderr, "nodetools draw: %s\n", NearestNodeNote(graph, *texts[i], node).c_str());
    slots[i] = node.slot;
  }
  // The option is returned even when ShortestRoute finds nothing, so that RunDraw can tell "no
  // --route" from "no route".
  return std::optional<RouteOption>(RouteOption{slots[0], slots[1], ShortestRoute(graph, slots[0], slots[1])});
}

// Says why --route found no route; the picture is still drawn.
void ReportNoRoute(const NodeGraph& graph, const RouteOption& route) {
  std::fprintf(stderr, "nodetools draw: no route from slot %d to slot %d\n", route.from, route.to);
  for (const std::string& reason : NoRouteReasons(graph, route.from, route.to))
    std::fprintf(stderr, "  %s\n", reason.c_str());
}

int RunDraw(const DrawSettings& settings) {
  // Options that can be judged without the map come first, so a mistyped --z or --region is
  // refused before any file is read.
  auto read = ReadOptions(settings);
  if (auto* error = std::get_if<std::string>(&read)) return Fail(*error);
  SceneOptions options = std::get<SceneOptions>(read);
  const std::string map = NodeFileName(settings.path);
  const std::string output = settings.output.empty() ? DefaultOutputName(map, ".png") : settings.output;
  // The format comes from the output's name alone, so an unknown extension is refused before the
  // map is loaded.
  const std::optional<PictureFormat> format = FormatOfPath(output);
  if (!format) return Fail("cannot tell the format of " + QuotedName(output) + ": use .png, .svg or .pdf");
  LoadedMap loaded = LoadNodeGraph(map);
  if (auto* error = std::get_if<std::string>(&loaded)) return Fail(QuoteNameIn(*error, map));
  const NodeGraph& graph = std::get<NodeGraph>(loaded);
  // This must come before WritePicture, which would otherwise replace the node file with its own
  // picture.
  if (SameFile(map, output)) return Fail("will not write the picture over its input " + QuotedName(map));
  auto start = StartFromOption("draw", graph, settings.from);
  if (auto* error = std::get_if<std::string>(&start)) return Fail(*error);
  options.start = std::get<0>(start);
  auto route = RouteFromOption(graph, settings.route);
  if (auto* error = std::get_if<std::string>(&route)) return Fail(*error);
  options.route = std::get<0>(route);
  auto scene = BuildScene(graph, options);
  if (auto* error = std::get_if<std::string>(&scene)) return Fail(*error);
  // The map is checked, and its settings read, only for --mark; without it the scene keeps the
  // report BuildScene left.
  if (settings.mark) {
    const auto map_settings = SettingsForMap(map, settings.thresholds);
    if (const auto* error = std::get_if<std::string>(&map_settings)) return Fail(*error);
    std::get<Scene>(scene).report = ReportedFindings(graph, std::get<MapSettings>(map_settings));
  }
  // The result is held while the caches are released, so that the release happens whether or not
  // the writing failed.
  const std::optional<std::string> failure = WritePicture(std::get<Scene>(scene), settings.size, *format, output);
  ReleaseDrawingCaches();
  if (failure) return Fail(*failure);
  // The outer optional says that --route was given, the inner one that a route was found. A failed
  // write has already returned 1, so status 2 means that the picture was written.
  if (options.route && !options.route->route) {
    ReportNoRoute(graph, *options.route);
    return 2;
  }
  return 0;
}

}  // namespace

void AddDrawCommand(CLI::App& subcommand, int& exit_status) {
  // The options refer to fields of this object after the function has returned; the copy of the
  // pointer in the callback keeps it alive until the command runs. `exit_status` is held by
  // reference and must outlive the parsing too.
  auto settings = std::make_shared<DrawSettings>();
  CLI::App* draw = &subcommand;
  draw->add_option("PATH", settings->path, "Node file (.tzk may be left out)")->required();
  draw->add_option("-o,--output", settings->output,
                   "Picture to write: .png, .svg or .pdf (default: the map's name with .png, here)");
  draw->add_option("--size", settings->size, "Longest side in pixels (PNG) or points (SVG, PDF)")
      ->check(CLI::Range(64, 8192))
      ->capture_default_str();
  draw->add_option("--from", settings->from,
                   "Colour by links from this node: SLOT, or X,Y or X,Y,Z for the nearest node");
  draw->add_option("--route", settings->route,
                   "Draw the shortest route FROM:TO (each SLOT, X,Y or X,Y,Z); exit 2 when there is none");
  draw->add_flag("--mark", settings->mark, "Mark the findings of check, with a key");
  draw->add_option("--z", settings->heights, "Show only nodes with MIN <= z <= MAX (links leaving it faint)");
  draw->add_option("--region", settings->region, "Show the rectangle X0,Y0,X1,Y1 of the world");
  draw->add_flag("--labels", settings->labels, "Write slot numbers beside the nodes");
  draw->add_flag("--grid", settings->grid, "Draw the meredian cells with their numbers");
  AddThresholdOptions(*draw, settings->thresholds);
  draw->callback([settings, &exit_status] { exit_status = RunDraw(*settings); });
}

}  // namespace nodetools
