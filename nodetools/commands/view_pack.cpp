// Checks the maps of a pack in parallel as check --jobs does, writes each
// one's page as it is done, then the index and the folder's manifest.
#include "commands/view_pack.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "checks/check_map.h"
#include "checks/finding_kinds.h"
#include "commands/command_support.h"
#include "commands/map_paths.h"
#include "commands/pack_folder.h"
#include "format/quoted_name.h"
#include "model/node_file_read.h"
#include "output/output_file.h"
#include "page_core/page_settings.h"
#include "platform/ordered_jobs.h"
#include "platform/regular_file.h"
#include "report/baseline.h"
#include "report/json_report.h"
#include "report/review.h"
#include "report/text_report.h"
#include "view/pack_page.h"
#include "view/pack_picture.h"
#include "view/view_page.h"

namespace nodetools {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view INDEX_PAGE = "index.html";

struct PackPlan {
  std::vector<std::string> files;
  std::vector<std::string> pages;  // one name per file, in the folder
  std::vector<MapSettings> settings;
  std::optional<Baseline> baseline;
};

// What one map gives the index, once its page is written.
struct ViewedMap {
  PackRow row;
  ReviewedMap reviewed;  // without its findings: the counts for the total line
  std::string failure;   // the page could not be written
};

int Fail(const std::string& message) { return nodetools::Fail("view", message); }
// Says why on standard error; false.
bool Complain(const std::string& message) {
  Fail(message);
  return false;
}

// The map's name with .html; a name taken already gets -2, -3...
std::vector<std::string> PageNames(const std::vector<std::string>& files) {
  std::set<std::string> taken = {std::string(INDEX_PAGE), std::string(SHARED_CORE_SCRIPT),
                                 std::string(SHARED_PAGE_SCRIPT), PACK_MANIFEST};
  std::vector<std::string> names;
  for (const std::string& file : files) {
    const std::string stem = fs::path(file).stem().string();
    std::string name = stem + ".html";
    for (int n = 2; !taken.insert(name).second; n++) name = stem + "-" + std::to_string(n) + ".html";
    names.push_back(name);
  }
  return names;
}

std::variant<PackPlan, std::string> Plan(const PackSettings& settings, const std::vector<std::string>& files) {
  PackPlan plan;
  plan.files = files;
  plan.pages = PageNames(files);
  for (const std::string& file : files) {
    auto map_settings = SettingsForMap(file, settings.thresholds);
    if (const auto* error = std::get_if<std::string>(&map_settings)) return *error;
    plan.settings.push_back(std::move(std::get<MapSettings>(map_settings)));
  }
  if (!settings.baseline.empty()) {
    auto baseline = ReadBaseline(settings.baseline);
    if (auto* error = std::get_if<std::string>(&baseline)) return *error;
    plan.baseline = std::move(std::get<Baseline>(baseline));
  }
  return plan;
}

// A kind of finding in the report, at its severity, and how many.
struct KindCount {
  Severity severity;
  Kind kind;
  int32_t count;
};

// The kinds of the findings and of the ones only counted, in reporting order
// (severity, then name), each once at its first severity.
std::vector<KindCount> KindCounts(const MapReport& report) {
  std::vector<KindCount> kinds;
  for (const Finding& finding : report.findings) {
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const KindCount& k) { return k.kind == finding.kind; });
    if (it == kinds.end()) kinds.push_back({finding.severity, finding.kind, 1});
    else if (it->severity == finding.severity) it->count++;
  }
  const auto before = [](const KindCount& a, const KindCount& b) {
    return std::pair(a.severity, NameRank(a.kind)) < std::pair(b.severity, NameRank(b.kind));
  };
  for (const CountedFindings& counted : report.counted) {
    if (counted.count == 0) continue;
    const KindCount added{counted.severity, counted.kind, counted.count};
    kinds.insert(std::upper_bound(kinds.begin(), kinds.end(), added, before), added);
  }
  return kinds;
}

// The kinds of the findings of the worst severity, each with its count when more than one.
std::string WorstKinds(const std::vector<KindCount>& kinds, const MapReport& report) {
  const std::optional<Severity> worst = report.Worst();
  std::string text;
  for (const KindCount& k : kinds) {
    if (!worst || k.severity != *worst) continue;
    text += (text.empty() ? "" : ", ") + std::string(InfoOf(k.kind).name) +
            (k.count > 1 ? " ×" + std::to_string(k.count) : "");
  }
  return text;
}

PackRow RowOf(const std::string& file, const MapReport& report, int32_t in_baseline) {
  PackRow row;
  row.file = file;
  row.nodes = report.nodes, row.links = report.links;
  row.errors = report.Count(Severity::error), row.warnings = report.Count(Severity::warning);
  row.notes = report.Count(Severity::note);
  row.in_baseline = in_baseline;
  const std::vector<KindCount> kinds = KindCounts(report);
  row.worst = WorstKinds(kinds, report);
  for (const KindCount& k : kinds) row.kinds.emplace_back(InfoOf(k.kind).name);
  for (Severity severity : {Severity::error, Severity::warning, Severity::note})
    if (report.Count(severity) > 0) row.severities.emplace_back(SeverityName(severity));
  if (report.damaged && !report.findings.empty()) row.reason = report.findings.front().message;
  return row;
}

// What the row and the picture use of each kind: only the count of a kind
// the picture does not mark, unless an accept entry names it or a baseline
// is matched (both pair whole findings).
FindingDemand PackDemand(const PackSettings& settings, const MapSettings& map, const std::string& file) {
  FindingDemand demand = KeptDemand(map.rules);
  if (!settings.baseline.empty()) return demand;
  for (const KindInfo& info : FindingKinds()) {
    Need& need = demand.per_kind[static_cast<std::size_t>(info.kind)];
    if (need == Need::full && info.mark == Mark::none && info.kind != Kind::damaged_file &&
        !AcceptsKind(map.rules, info.kind, file))
      need = Need::first_slots;
  }
  return demand;
}

// Checks the map as check does; its page and picture when it could be read.
ViewedMap ViewOne(const PackSettings& settings, const PackPlan& plan, std::size_t i) {
  const std::string& file = plan.files[i];
  const MapSettings& map = plan.settings[i];
  const auto read = ReadNodeFile(file, NODE_FILE_BYTES + (std::size_t{1} << 20));
  const FilePrefix* prefix = std::get_if<FilePrefix>(&read);
  const auto* bytes = prefix ? reinterpret_cast<const unsigned char*>(prefix->bytes.data()) : nullptr;
  LoadedMap loaded = prefix ? DecodeNodeGraph(file, bytes, prefix->bytes.size()) : LoadedMap(std::string());
  const NodeGraph* graph = std::get_if<NodeGraph>(&loaded);
  const FindingDemand demand = PackDemand(settings, map, file);
  MapReport report = !prefix ? CheckFile(file, map.options, demand)
                     : graph ? CheckGraph(*graph, map.options, demand)
                             : CheckBytes(file, bytes, prefix->bytes.size(), map.options, demand);
  report.path = file;
  ViewedMap viewed;
  viewed.reviewed = Review(std::move(report), map.rules);
  std::string page;
  if (graph)
    page = SharedMapPage(*graph, viewed.reviewed.report,
                         prefix->whole ? std::string_view(prefix->bytes) : std::string_view(),
                         PageSettingsJson(map.options, map.rules, file));
  if (plan.baseline) LeaveOutBaseline(viewed.reviewed, plan.baseline->ForMap(BaselineMapName(file, settings.baseline)));
  viewed.row = RowOf(file, viewed.reviewed.report, viewed.reviewed.baseline_count);
  if (graph) {
    viewed.row.page = plan.pages[i];
    viewed.row.picture = MapPictureHtml(*graph, viewed.reviewed.report);
    const std::string path = (fs::path(settings.output) / plan.pages[i]).string();
    if (const auto why = WriteWholeFile(path, page, {}, Durability::regenerable))
      viewed.failure = "cannot write " + QuotedName(path) + ": " + *why;
  }
  viewed.reviewed.report.findings = {};
  viewed.reviewed.report.counted = {};
  viewed.reviewed.accepted = {};
  return viewed;
}

// "N of M maps" on standard error while the run lasts, when it is a
// terminal and the run has taken more than a second.
class Progress {
 public:
  explicit Progress(std::size_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}
  void Done(std::size_t done) {
    if (!shown_ || std::chrono::steady_clock::now() - began_ < std::chrono::seconds(1)) return;
    std::fprintf(stderr, "\r%zu of %zu maps", done, total_);
    printed_ = true;
  }
  ~Progress() {
    if (printed_) std::fputc('\n', stderr);
  }

 private:
  std::size_t total_;
  bool shown_;
  bool printed_ = false;
  std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
};

// The total line as check prints it, without its line end.
std::string TotalLine(const RunTotals& totals) {
  std::string line = TotalsLine(totals);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// The shared files and the index, then the pages given.
std::vector<std::string> PackNames(const std::vector<std::string>& pages) {
  std::vector<std::string> names = {std::string(INDEX_PAGE), std::string(SHARED_CORE_SCRIPT),
                                    std::string(SHARED_PAGE_SCRIPT)};
  names.insert(names.end(), pages.begin(), pages.end());
  return names;
}

std::optional<std::string> WriteShared(const std::string& folder, std::string_view name, std::string_view text) {
  const std::string path = (fs::path(folder) / name).string();
  if (const auto why = WriteWholeFile(path, text, {}, Durability::regenerable))
    return "cannot write " + QuotedName(path) + ": " + *why;
  return std::nullopt;
}

// Every map's page and row, then the index; false when something could not
// be written. `pages`: the pages written.
bool WritePack(const PackSettings& settings, const PackPlan& plan, std::vector<std::string>& pages) {
  bool written = true;
  for (const auto& [name, text] : {std::pair<std::string_view, std::string>{SHARED_CORE_SCRIPT, SharedCoreScript()},
                                   {SHARED_PAGE_SCRIPT, std::string(SharedPageScript())}}) {
    if (const auto why = WriteShared(settings.output, name, text)) written = Complain(*why);
  }
  std::vector<PackRow> rows;
  RunTotals totals;
  Progress progress(plan.files.size());
  RunOrdered<ViewedMap>(
      plan.files.size(), settings.jobs, [&](std::size_t i) { return ViewOne(settings, plan, i); },
      [&](std::size_t i, ViewedMap& viewed) {
        if (!viewed.failure.empty()) written = Complain(viewed.failure);
        else if (!viewed.row.page.empty()) pages.push_back(viewed.row.page);
        totals.Add(viewed.reviewed);
        rows.push_back(std::move(viewed.row));
        progress.Done(i + 1);
      });
  if (const auto why = WriteShared(settings.output, INDEX_PAGE, PackIndex(rows, TotalLine(totals))))
    written = Complain(*why);
  return written;
}

}  // namespace

int RunViewPack(const PackSettings& settings) {
  for (const std::string& path : settings.paths)
    if (path == "-") return Fail("a pack is read from files and folders, not standard input");
  const MapPaths paths = ExpandMapPaths(settings.paths);
  for (const std::string& error : paths.errors) Fail(error);  // the other maps still get their rows
  auto planned = Plan(settings, DistinctFiles(paths.files));
  if (const auto* error = std::get_if<std::string>(&planned)) return Fail(*error);
  const PackPlan& plan = std::get<PackPlan>(planned);
  auto opened = OpenPackFolder(settings.output);
  if (const auto* error = std::get_if<std::string>(&opened)) return Fail(*error);
  const std::vector<std::string>& earlier = std::get<std::vector<std::string>>(opened);
  // Listed before they are written: a run cut short leaves a folder the next run takes.
  std::vector<std::string> both = earlier;
  for (const std::string& name : PackNames(plan.pages))
    if (std::find(both.begin(), both.end(), name) == both.end()) both.push_back(name);
  if (const auto why = WritePackManifest(settings.output, both))
    return Fail("cannot write the manifest in " + QuotedName(settings.output) + ": " + *why);
  std::vector<std::string> pages;
  bool written = WritePack(settings, plan, pages);
  const std::vector<std::string> now = PackNames(pages);
  if (const auto why = WritePackManifest(settings.output, now))
    written = Complain("cannot write the manifest in " + QuotedName(settings.output) + ": " + *why);
  else if (const auto left = RemoveLeftOver(settings.output, both, now)) written = Complain(*left);
  return written && paths.errors.empty() ? 0 : 1;
}

}  // namespace nodetools
