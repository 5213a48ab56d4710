// nodetools view: writes one self-contained HTML page that explores a node
// file: the top view to pan and zoom, node details, depth colouring and the
// findings of `check`; given two, the review page of the change
// (view_review.h); over a pack of maps, a folder of such pages with an
// index (view_pack.h).
#include <filesystem>
#include <memory>
#include <optional>

#include "checks/check_map.h"
#include "checks/finding_kinds.h"
#include "checks/findings.h"
#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "commands/threshold_options.h"
#include "commands/view_pack.h"
#include "commands/view_review.h"
#include "edit/map_file.h"
#include "format/quoted_name.h"
#include "model/node_file_read.h"
#include "output/output_file.h"
#include "page_core/page_settings.h"
#include "platform/usable_threads.h"
#include "report/review.h"
#include "view/view_page.h"

namespace nodetools {

namespace {

struct ViewSettings {
  std::vector<std::string> paths;
  std::string path;    // the one map of a map's page
  std::string output;  // empty: the map's name with .html, in the current directory
  std::string from;
  bool pack = false;
  std::string baseline;
  std::size_t jobs = UsableThreads();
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
  if (const auto why =
          WriteWholeFile(output, ViewPage(graph, report, node ? std::optional<int32_t>(node->slot) : std::nullopt,
                                          bytes ? std::string_view(*bytes) : std::string_view(),
                                          PageSettingsJson(map_rules.options, map_rules.rules, report.path))))
    return Fail("cannot write " + QuotedName(output) + ": " + *why);
  return 0;
}

// What the PATH arguments ask for: one node file, its page; two node files,
// the review page of the change from the first to the second; a folder
// among them, three or more, or --pack, a pack's folder of pages with its
// index.
enum class ViewForm { map, review, pack };

ViewForm FormOf(const ViewSettings& settings) {
  if (settings.pack || settings.paths.size() > 2) return ViewForm::pack;
  for (const std::string& path : settings.paths) {
    std::error_code error;
    if (path != "-" && std::filesystem::is_directory(path, error)) return ViewForm::pack;
  }
  return settings.paths.size() == 2 ? ViewForm::review : ViewForm::map;
}

int RunPack(const ViewSettings& settings) {
  if (settings.output.empty()) return Fail("a pack of maps needs -o OUTDIR, the folder its pages go to");
  if (!settings.from.empty()) return Fail("--from is for the page of one map");
  return RunViewPack({settings.paths, settings.output, settings.baseline, settings.jobs, settings.thresholds});
}

int RunForm(ViewSettings& settings, const CLI::App& view) {
  const ViewForm form = FormOf(settings);
  if (form != ViewForm::review && ReviewOptionsGiven(view))
    return Fail("--tolerance, --by-position and --difftool compare two maps: give OLD NEW");
  if (form != ViewForm::pack && !settings.baseline.empty()) return Fail("--baseline is for a pack of maps");
  switch (form) {
    case ViewForm::pack: return RunPack(settings);
    case ViewForm::review:
      if (!settings.from.empty()) return Fail("--from is for the page of one map");
      return RunReview(settings.paths[0], settings.paths[1], settings.output, settings.thresholds, settings.review);
    case ViewForm::map: break;
  }
  settings.path = settings.paths.front();
  return RunView(settings);
}

}  // namespace

void AddViewCommand(CLI::App& subcommand, int& exit_status) {
  auto settings = std::make_shared<ViewSettings>();
  CLI::App* view = &subcommand;
  view->add_option("PATH", settings->paths,
                   "Node file (.tzk may be left out); two: OLD NEW, the review of the change; for a pack, "
                   "node files and folders searched for *.tzk")
      ->required();
  view->add_option("-o,--output", settings->output,
                   "Page to write (default: the map's name with .html, here); for a pack, the folder");
  view->add_flag("--pack", settings->pack, "Write a pack's index and pages into -o OUTDIR also for one or two maps");
  view->add_option("--baseline", settings->baseline, "Pack: count and mark only findings that are not in this baseline")
      ->type_name("FILE");
  view->add_option("-j,--jobs", settings->jobs,
                   "Pack: maps checked and drawn in parallel (default and most: the processors)")
      ->check(CLI::Range(1, 4096));
  view->add_option("--from", settings->from, "Open with breadth-first depths from SLOT or the node nearest X,Y[,Z]");
  AddThresholdOptions(*view, settings->thresholds);
  AddReviewOptions(*view, settings->review);
  view->callback([settings, view, &exit_status] { exit_status = RunForm(*settings, *view); });
}

}  // namespace nodetools
