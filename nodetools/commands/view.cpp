// nodetools view: writes one self-contained HTML page that explores a node
// file: the top view to pan and zoom, node details, depth colouring and the
// findings of `check`.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "checks/findings.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "commands/start_option.h"
#include "commands/threshold_options.h"
#include "output/output_file.h"
#include "view/view_page.h"

namespace nodetools {

namespace {

struct ViewSettings {
  std::string path;
  std::string output;  // empty: the map's name with .html, in the current directory
  std::string from;
  CheckOptions options;
};

// "maps/harbour.tzk" gives "harbour.html".
std::string DefaultOutput(const std::string& map_file) {
  std::filesystem::path name = std::filesystem::path(map_file).filename();
  if (name.extension() == ".tzk") name.replace_extension();
  return name.string() + ".html";
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "nodetools view: %s\n", message.c_str());
  return 1;
}

int RunView(const ViewSettings& settings) {
  const std::string file = NodeFileName(settings.path);
  LoadedMap loaded = LoadNodeGraph(file);
  if (const auto* refusal = std::get_if<std::string>(&loaded)) return Fail(*refusal);
  const NodeGraph& graph = std::get<NodeGraph>(loaded);
  std::optional<int32_t> start;
  if (!settings.from.empty()) {
    const auto resolved = ResolveStart(graph, settings.from);
    if (const auto* message = std::get_if<std::string>(&resolved)) return Fail(*message);
    const StartNode& node = std::get<StartNode>(resolved);
    if (node.from_position) std::fprintf(stderr, "nodetools view: %s\n", NearestNodeNote(graph, settings.from, node).c_str());
    start = node.slot;
  }
  const MapReport report = CheckGraph(graph, settings.options);
  const std::string output = settings.output.empty() ? DefaultOutput(file) : settings.output;
  if (SameFile(file, output)) return Fail("will not write the page over its input " + file);
  if (const auto failure = WriteWholeFile(output, ViewPage(graph, report, start))) return Fail(*failure);
  return 0;
}

}  // namespace

void AddViewCommand(CLI::App& app, int& exit_status) {
  auto settings = std::make_shared<ViewSettings>();
  CLI::App* view = app.add_subcommand("view", "Write one self-contained HTML page to explore a node file");
  view->add_option("PATH", settings->path, "Node file (.tzk may be left out)")->required();
  view->add_option("-o,--output", settings->output, "Page to write (default: the map's name with .html, here)");
  view->add_option("--from", settings->from, "Open with breadth-first depths from SLOT or the node nearest X,Y[,Z]");
  AddThresholdOptions(*view, settings->options);
  view->callback([settings, &exit_status] { exit_status = RunView(*settings); });
}

}  // namespace nodetools
