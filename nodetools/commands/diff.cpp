// nodetools diff: what a change did to a map (nodes, links, and the findings
// of check it fixed or introduced), as text or JSON, with an exit status
// that gates map changes in CI.
#include <cstdio>
#include <future>
#include <memory>

#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/diff_options.h"
#include "commands/diff_report.h"
#include "commands/map_paths.h"
#include "commands/threshold_options.h"
#include "diff/map_diff.h"
#include "format/quoted_name.h"
#include "report/finding_changes.h"
#include "stdout_check.h"

namespace nodetools {

namespace {

struct DiffSettings {
  std::string old_path, new_path;
  bool json = false;
  std::string fail_on = "error";
  DiffOptions diff;
  ThresholdOverrides thresholds;  // over each map's nodetools.toml
};

int Fail(const std::string& message) { return nodetools::Fail("diff", message); }

// Whether the new map brings a finding at least as severe as `fail_on`: a
// new one, or a changed one that became more severe than it was.
bool Introduces(const FindingChanges& findings, Severity fail_on) {
  // Severities run from error to note: "at least as severe" means not after.
  for (const Finding& f : findings.introduced)
    if (f.severity <= fail_on) return true;
  for (const ChangedFinding& c : findings.changed)
    if (c.after.severity <= fail_on && c.after.severity < c.before.severity) return true;
  return false;
}

int RunDiff(const DiffSettings& settings) {
  const std::string old_file = NodeFileName(settings.old_path), new_file = NodeFileName(settings.new_path);
  // Standard input holds one map; the second read would find it empty.
  if (old_file == "-" && new_file == "-") return Fail("standard input can be only one of OLD and NEW");
  LoadedMap old_loaded = LoadNodeGraph(old_file);
  LoadedMap new_loaded = LoadNodeGraph(new_file);
  bool refused = false;
  for (const auto& [loaded, file] : {std::pair{&old_loaded, &old_file}, std::pair{&new_loaded, &new_file}}) {
    if (const auto* error = std::get_if<std::string>(loaded)) refused = Fail(QuoteNameIn(*error, *file)) != 0;
  }
  if (refused) return 1;
  const NodeGraph& old_map = std::get<NodeGraph>(old_loaded);
  const NodeGraph& new_map = std::get<NodeGraph>(new_loaded);
  // Each map is checked as `check` checks it: with its own nodetools.toml.
  auto old_settings = SettingsForMap(old_map.Path(), settings.thresholds);
  auto new_settings = SettingsForMap(new_map.Path(), settings.thresholds);
  for (const auto* read : {&old_settings, &new_settings}) {
    if (const auto* error = std::get_if<std::string>(read)) return Fail(*error);
  }
  // The two checks are independent: the old map's runs beside the rest
  // (or, with no thread to be had, when its report is asked for).
  std::future<MapReport> old_report = std::async(std::launch::async | std::launch::deferred, [&] {
    return ReportedFindings(old_map, std::get<MapSettings>(old_settings));
  });
  const MapReport new_report = ReportedFindings(new_map, std::get<MapSettings>(new_settings));
  const MapDiff changes = DiffMaps(old_map, new_map, settings.diff);
  const FindingChanges findings =
      CompareFindings(old_report.get().findings, new_report.findings, changes.matching.new_of_old);
  const DiffReport report{old_map, new_map, changes, findings};
  const std::string text = settings.json ? DiffJson(report) : DiffText(report);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (FinishOutput() != 0) return 1;
  return Introduces(findings, *ParseSeverity(settings.fail_on)) ? 2 : 0;
}

}  // namespace

void AddDiffCommand(CLI::App& subcommand, int& exit_status) {
  auto settings = std::make_shared<DiffSettings>();
  CLI::App* diff = &subcommand;
  diff->add_option("OLD", settings->old_path, "The node file before (.tzk may be left out)")->required();
  diff->add_option("NEW", settings->new_path, "The node file after")->required();
  diff->add_flag("--json", settings->json, "Write one JSON document");
  diff->add_option("--fail-on", settings->fail_on, "Exit with 2 when NEW brings a finding at least this severe")
      ->check(CLI::IsMember({"error", "warning", "note"}))
      ->capture_default_str();
  AddDiffOptions(*diff, settings->diff);
  AddThresholdOptions(*diff, settings->thresholds);
  diff->footer(
      "Exit status: 0 when NEW brings no finding at or above --fail-on, 2 when it does, 1 when a file cannot be "
      "read or is refused.");
  diff->callback([settings, &exit_status] { exit_status = RunDiff(*settings); });
}

}  // namespace nodetools
