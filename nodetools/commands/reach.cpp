// nodetools reach: every node a bot at one node can get to (or, with --to,
// every node from which it can get there), with the fewest links and the
// shortest route length to each, nearest first.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "commands/route_ends.h"
#include "commands/route_text.h"
#include "format/quoted_name.h"
#include "format/text_format.h"
#include "model/routes.h"
#include "stdout_check.h"

namespace nodetools {

namespace {

// Loads a map's node graph, finds the node that FROM stands for, searches from it in one direction
// and prints what was found as text or JSON. RunReach drives the steps, and a failed one ends the
// run before a report is built. ReachedNodes joins two searches, by length and by number of links,
// into one sorted list that ReachText and ReachJson both take. The text's count and its farthest
// length rely on the start node being in that list.
struct ReachSettings {
  std::string path, from;
  bool to = false;
  bool json = false;
};

// The two measures may belong to different routes: with a direct link of 100 units and a detour of
// two links of 30 each, depth is 1 and length 60.
struct Reached {
  int32_t slot, depth;
  double length;
};

int Fail(const std::string& message) { return nodetools::Fail("reach", message); }

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The nodes reached, nearest first (then fewer links, then lower slot).
std::vector<Reached> ReachedNodes(const NodeGraph& graph, int32_t start, Direction direction) {
  const RouteTree tree = ShortestRoutes(graph, start, direction);
  const std::vector<int32_t> depth = FewestLinks(graph, start, direction);
  std::vector<Reached> reached;
  for (int32_t slot : graph.Nodes()) {
    // Both results are indexed by slot number, not by place in Nodes().
    const auto s = static_cast<std::size_t>(slot);
    if (tree.Reaches(slot)) reached.push_back({slot, depth[s], tree.length[s]});
  }
  // The slot comes last so that no two entries tie and the order is the same on every run.
  std::sort(reached.begin(), reached.end(), [](const Reached& a, const Reached& b) {
    return std::tie(a.length, a.depth, a.slot) < std::tie(b.length, b.depth, b.slot);
  });
  return reached;
}

// The view points into the caller's buffer, holds no terminating zero and is good until the
// buffer's next use. The longest int32_t, -2147483648, takes 11 characters, so 16 always suffice
// and the error code needs no check.
std::string_view NumberText(int32_t number, char (&buffer)[16]) {
  return {buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, number).ptr - buffer)};
}

std::string ReachText(const NodeGraph& graph, int32_t start, bool to, const std::vector<Reached>& reached) {
  // Leaves out the start node, as does the count of reached nodes below: 4 entries in a map of 10
  // nodes read "3 of the other 9".
  const int32_t others = static_cast<int32_t>(graph.Nodes().size()) - 1;
  int32_t deepest = 0;
  // Needs a pass of its own: the list is sorted by length, so its last entry is the farthest but
  // not always the deepest.
  for (const Reached& r : reached) deepest = std::max(deepest, r.depth);
  std::string text = QuotedName(graph.Path()) + ": slot " + std::to_string(start) + " " +
                     FormatPosition(graph.Position(start)) + (to ? " is reached from " : " reaches ") +
                     std::to_string(reached.size() - 1) + " of the other " + Plural(others, "node") + " (deepest " +
                     Plural(deepest, "link") + ", farthest " + FormatLength(reached.back().length) + " units)\n";
  text += " links    length  node\n";
  // An estimate for each row that saves regrowth; longer rows still fit.
  text.reserve(text.size() + reached.size() * 64);
  char depth[16], length[64];
  for (const Reached& r : reached) {
    // One space always parts the length from the links, however long it is.
    AppendColumn(text, NumberText(r.depth, depth), 6);
    text += ' ';
    AppendColumn(text, LengthText(r.length, length), 9);
    text += "  slot ";
    AppendNumber(text, r.slot);
    text += ' ';
    AppendPosition(text, graph.Position(r.slot));
    text += '\n';
  }
  return text;
}

// Written directly: a map's 4096 entries as JSON objects would cost more
// than the search. Lengths in the shortest form that reads back the same.
std::string ReachJson(int32_t start, bool to, const std::vector<Reached>& reached) {
  // Only fixed words and numbers go in, so nothing needs escaping.
  std::string text =
      "{\"start\":" + std::to_string(start) + ",\"direction\":\"" + (to ? "to" : "from") + "\",\"nodes\":[";
  text.reserve(text.size() + reached.size() * 56);
  for (std::size_t i = 0; i < reached.size(); i++) {
    const Reached& r = reached[i];
    // The comma goes before each entry but the first, so none trails the last.
    text += i > 0 ? ",{\"slot\":" : "{\"slot\":";
    AppendNumber(text, r.slot);
    text += ",\"depth\":";
    AppendNumber(text, r.depth);
    text += ",\"length\":";
    AppendDouble(text, r.length);
    text += '}';
  }
  return text + "]}\n";
}

int RunReach(const ReachSettings& settings) {
  const std::string file = NodeFileName(settings.path);
  LoadedMap loaded = LoadNodeGraph(file);
  if (auto* error = std::get_if<std::string>(&loaded)) return Fail(QuoteNameIn(*error, file));
  const NodeGraph& graph = std::get<NodeGraph>(loaded);
  auto end = ResolveEnd(graph, settings.from, "FROM");
  if (auto* error = std::get_if<std::string>(&end)) return Fail(*error);
  const StartNode start = std::get<StartNode>(end);
  // Goes to stderr, so that standard output holds the report alone and --json stays one document.
  if (start.from_position)
    std::fprintf(stderr, "nodetools reach: %s\n", NearestNodeNote(graph, settings.from, start).c_str());
  // Must come before the report: with an empty list, ReachText would read a last entry that is not
  // there and its count less one would wrap around.
  if (HasBadPosition(graph.Position(start.slot)))
    return Fail("slot " + std::to_string(start.slot) + " has no finite position: no route passes through it");
  const std::vector<Reached> reached =
      ReachedNodes(graph, start.slot, settings.to ? Direction::backward : Direction::forward);
  Print(settings.json ? ReachJson(start.slot, settings.to, reached)
                      : ReachText(graph, start.slot, settings.to, reached));
  return FinishOutput();
}

}  // namespace

void AddReachCommand(CLI::App& subcommand, int& exit_status) {
  // The options write into these fields when the command line is parsed, after this function has
  // returned; the callback's copy of the pointer keeps them alive until then. exit_status is held
  // by reference and must outlive the parse as well.
  auto settings = std::make_shared<ReachSettings>();
  CLI::App* reach = &subcommand;
  reach->add_option("MAP", settings->path, "Node file (.tzk may be left out)")->required();
  reach->add_option("FROM", settings->from, "The node: SLOT, or X,Y or X,Y,Z for the nearest node")->required();
  reach->add_flag("--to", settings->to, "List instead the nodes from which a bot reaches FROM");
  reach->add_flag("--json", settings->json,
                  R"(Write {"start": S, "direction": "from"|"to", "nodes": [{"slot", "depth", "length"}, ...]})");
  reach->footer(
      "depth is the fewest links, length the shortest route (its links can be more). "
      "Exit status: 0, or 1 for a map or slot that cannot be used.");
  reach->callback([settings, &exit_status] { exit_status = RunReach(*settings); });
}

}  // namespace nodetools
