// nodetools view: writes one self-contained HTML page that explores a node
// file: the top view to pan and zoom, node details, depth colouring and the
// findings of `check`; given two, the review page of the change
// (commands/view_review.cpp).
#include <memory>
#include <optional>

#include "checks/check_map.h"
#include "checks/finding_kinds.h"
#include "checks/findings.h"
#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "commands/threshold_options.h"
#include "commands/view_review.h"
#include "edit/map_file.h"
#include "format/quoted_name.h"
#include "model/node_file_read.h"
#include "output/output_file.h"
#include "report/review.h"
#include "view/view_page.h"
#include "wasm/page_settings.h"

namespace nodetools {

namespace {

struct ViewSettings {
  std::string path;
  std::string new_path;  // given (even empty): the review page of the change from `path` to it
  std::string output;  // empty: the map's name with .html, in the current directory
  std::string from;
  ThresholdOverrides thresholds;
  ReviewSettings review;
};

int Fail(const std::string& message) { return nodetools::Fail("view", message); }

int RunView(const ViewSettings& settings) {
  const std::string file = NodeFileName(settings.path);
  // The page carries the file's every byte (up to 1 MiB after the records), so
  // that its Save gives what `nodetools edit` writes; else the graph's records.
  // Read once: a pipe cannot be read again.
  const auto read = ReadNodeFile(file, NODE_FILE_BYTES + (std::size_t{1} << 20));
  if (const auto* refusal = std::get_if<std::string>(&read)) return Fail(QuoteNameIn(*refusal, file));
  const FilePrefix& prefix = std::get<FilePrefix>(read);
  const std::string* bytes = prefix.whole ? &prefix.bytes : nullptr;
  LoadedMap loaded =
      DecodeNodeGraph(file, reinterpret_cast<const unsigned char*>(prefix.bytes.data()), prefix.bytes.size());
  if (const auto* refusal = std::get_if<std::string>(&loaded)) return Fail(QuoteNameIn(*refusal, file));
  const NodeGraph& graph = std::get<NodeGraph>(loaded);
  const auto start = StartFromOption("view", graph, settings.from);
  if (const auto* message = std::get_if<std::string>(&start)) return Fail(*message);
  const std::optional<StartNode>& node = std::get<0>(start);
  const auto map_settings = SettingsForMap(file, settings.thresholds);
  if (const auto* error = std::get_if<std::string>(&map_settings)) return Fail(*error);
  const MapSettings& map_rules = std::get<MapSettings>(map_settings);
  const MapReport report = ReportedFindings(graph, map_rules);
  const std::string output = settings.output.empty() ? DefaultOutputName(file, ".html") : settings.output;
  if (SameFile(file, output)) return Fail("will not write the page over its input " + QuotedName(file));
  if (const auto why = WriteWholeFile(output, ViewPage(graph, report, node ? std::optional<int32_t>(node->slot) : std::nullopt,
                                                     bytes ? std::string_view(*bytes) : std::string_view(),
                                                     PageSettingsJson(map_rules.options, map_rules.rules, report.path))))
    return Fail("cannot write " + QuotedName(output) + ": " + *why);
  return 0;
}

// One map: the map page; two: the review page of the change from one to the other.
int RunViewOrReview(const ViewSettings& settings, const CLI::App& view) {
  if (view.count("NEW") == 0) {
    if (ReviewOptionsGiven(view)) return Fail("--tolerance, --by-position and --difftool compare two maps: give OLD NEW");
    return RunView(settings);
  }
  if (!settings.from.empty()) return Fail("--from is for the page of one map");
  return RunReview(settings.path, settings.new_path, settings.output, settings.thresholds, settings.review);
}

}  // namespace

void AddViewCommand(CLI::App& app, int& exit_status) {
  auto settings = std::make_shared<ViewSettings>();
  CLI::App* view = app.add_subcommand(
      "view", "Write one self-contained HTML page to explore a node file, or given two, to review a change");
  view->add_option("PATH", settings->path, "Node file (.tzk may be left out)")->required();
  view->add_option("NEW", settings->new_path, "A second version: the page reviews the change from PATH to NEW");
  view->add_option("-o,--output", settings->output, "Page to write (default: the map's name with .html, here)");
  view->add_option("--from", settings->from, "Open with breadth-first depths from SLOT or the node nearest X,Y[,Z]");
  AddThresholdOptions(*view, settings->thresholds);
  AddReviewOptions(*view, settings->review);
  view->callback([settings, view, &exit_status] { exit_status = RunViewOrReview(*settings, *view); });
}

}  // namespace nodetools
