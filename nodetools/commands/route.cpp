// nodetools route: the shortest way along links from one node to another,
// by 3-D length, as lines or JSON; exit 2 with the reasons when there is none.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "commands/route_ends.h"
#include "commands/route_text.h"
#include "format/quoted_name.h"
#include "format/text_format.h"
#include "model/geometry.h"
#include "model/routes.h"
#include "report/json_report.h"
#include "stdout_check.h"

namespace nodetools {

namespace {

// The parser fills these fields through the references AddRouteCommand hands to add_option, and
// RunRoute reads them once parsing is done.
struct RouteSettings {
  std::string path, from, to;
  bool json = false;
};

int Fail(const std::string& message) { return nodetools::Fail("route", message); }

// Writes by size and not as a format string, so a percent sign in a file name comes out as it is.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// "   123.4  slot 13 (812, -330, 96)" per node, with the length so far.
std::string RouteText(const NodeGraph& graph, const Route& route, const std::string& path) {
  // front() and back() need at least one slot, so a Route passed here must not be empty.
  std::string text = path + ": slot " + std::to_string(route.slots.front()) + " to slot " +
                     std::to_string(route.slots.back()) + ": " + Plural(route.Links(), "link") + ", " +
                     FormatLength(route.length) + " units\n";
  text.reserve(text.size() + route.slots.size() * 56);
  double so_far = 0;
  char length[64];
  for (std::size_t i = 0; i < route.slots.size(); i++) {
    const int32_t slot = route.slots[i];
    // The running length is summed again from the node positions: the first node shows 0, and with
    // steps of 100 and 50 the next two show 100 and 150.
    if (i > 0) so_far += Distance(graph.Position(route.slots[i - 1]), graph.Position(slot));
    // LengthText returns a view that may point into `length`, so its text is appended before the
    // next turn overwrites the buffer.
    AppendColumn(text, LengthText(so_far, length), 10);
    text += "  slot ";
    AppendNumber(text, slot);
    text += ' ';
    AppendPosition(text, graph.Position(slot));
    text += '\n';
  }
  return text;
}

// The slots written directly, the length as the JSON library writes it.
std::string RouteJson(const Route& route) {
  // Slots 3 and 7 give {"slots":[3,7],"length":L,"links":1}; integers need no JSON escaping, so
  // they are appended straight to the text.
  std::string text = "{\"slots\":[";
  text.reserve(route.slots.size() * 6 + 64);
  for (std::size_t i = 0; i < route.slots.size(); i++) {
    if (i > 0) text += ',';
    AppendNumber(text, route.slots[i]);
  }
  text += "],\"length\":" + JsonText(nlohmann::json(route.length)) + ",\"links\":";
  AppendNumber(text, route.Links());
  return text + "}\n";
}

// An end resolved, with the note of the nearest node when given as a position.
std::optional<int32_t> End(const NodeGraph& graph, const std::string& text, std::string_view name) {
  // ResolveEnd gives either a node or a refusal that names the argument. The refusal is printed
  // here, so a caller that gets nullopt only has to return 1.
  auto end = ResolveEnd(graph, text, name);
  if (auto* error = std::get_if<std::string>(&end)) {
    Fail(*error);
    return std::nullopt;
  }
  const StartNode node = std::get<StartNode>(end);
  // The note goes to standard error, which leaves standard output to the route's lines or the JSON
  // alone.
  if (node.from_position) std::fprintf(stderr, "nodetools route: %s\n", NearestNodeNote(graph, text, node).c_str());
  return node.slot;
}

int RunRoute(const RouteSettings& settings) {
  const std::string file = NodeFileName(settings.path);
  LoadedMap loaded = LoadNodeGraph(file);
  if (auto* error = std::get_if<std::string>(&loaded)) return Fail(QuoteNameIn(*error, file));
  const NodeGraph& graph = std::get<NodeGraph>(loaded);
  // FROM is resolved before TO, so when both are unusable only FROM is reported.
  const std::optional<int32_t> from = End(graph, settings.from, "FROM");
  if (!from) return 1;
  const std::optional<int32_t> to = End(graph, settings.to, "TO");
  if (!to) return 1;
  const std::optional<Route> route = ShortestRoute(graph, *from, *to);
  if (!route) {
    // NoRouteReasons runs the map check and another route search, work that is done only once
    // ShortestRoute has found nothing.
    std::fprintf(stderr, "nodetools route: no route from slot %d to slot %d\n", *from, *to);
    for (const std::string& reason : NoRouteReasons(graph, *from, *to)) std::fprintf(stderr, "  %s\n", reason.c_str());
    return 2;
  }
  Print(settings.json ? RouteJson(*route) : RouteText(graph, *route, QuotedName(graph.Path())));
  return FinishOutput();
}

}  // namespace

void AddRouteCommand(CLI::App& subcommand, int& exit_status) {
  // The callback runs after this function has returned, so its captured shared_ptr keeps the
  // settings alive for the options that write into them. exit_status is captured by reference and
  // must outlive the parse.
  auto settings = std::make_shared<RouteSettings>();
  CLI::App* route = &subcommand;
  route->add_option("MAP", settings->path, "Node file (.tzk may be left out)")->required();
  route->add_option("FROM", settings->from, "Where the route starts: SLOT, or X,Y or X,Y,Z for the nearest node")
      ->required();
  route->add_option("TO", settings->to, "Where it ends: SLOT, or X,Y or X,Y,Z for the nearest node")->required();
  route->add_flag("--json", settings->json, R"(Write {"slots": [...], "length": L, "links": N})");
  route->footer(
      "Exit status: 0 a route was found, 2 there is none (the reasons on standard error), 1 a map or "
      "slot that cannot be used.");
  route->callback([settings, &exit_status] { exit_status = RunRoute(*settings); });
}

}  // namespace nodetools
