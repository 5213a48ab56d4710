// nodetools check: every defect of one or more node files, as compiler-style
// lines or one JSON document, with an exit status for scripts.
#include <cstdio>
#include <memory>
#include <thread>

#include "checks/check_map.h"
#include "checks/findings.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "commands/ordered_jobs.h"
#include "commands/threshold_options.h"
#include "format/text_format.h"
#include "report/json_report.h"
#include "report/kind_help.h"
#include "report/text_report.h"
#include "stdout_check.h"

namespace nodetools {

namespace {

struct CheckSettings {
  std::vector<std::string> paths;
  bool json = false;
  bool quiet = false;
  std::string fail_on = "error";
  std::size_t jobs = std::max(1u, std::thread::hardware_concurrency());
  CheckOptions options;
  bool list_kinds = false;
  std::string explain;  // a kind to explain instead of checking
};

// What the printing side needs of one checked file.
struct CheckedFile {
  std::string text;
  MapReport report;  // its findings dropped once the text is made; the counts remain
};

CheckedFile CheckOne(const CheckSettings& settings, const std::string& path) {
  MapReport report = CheckFile(path, settings.options);
  std::string text = settings.json ? FileJsonText(report) : TextReport(report, settings.quiet);
  report.findings = {};
  return {std::move(text), std::move(report)};
}

std::string TotalsLine(const RunTotals& t) {
  return "total: " + Plural(t.files, "file") + " (" + std::to_string(t.damaged) + " not checked): " +
         Plural(t.errors, "error") + ", " + Plural(t.warnings, "warning") + ", " + Plural(t.notes, "note") + "\n";
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int RunCheck(const CheckSettings& settings) {
  const MapPaths paths = ExpandMapPaths(settings.paths);
  for (const std::string& error : paths.errors) std::fprintf(stderr, "nodetools check: %s\n", error.c_str());
  const Severity fail_on = *ParseSeverity(settings.fail_on);
  RunTotals totals;
  bool failed = false;
  if (settings.json) Print(JsonHead(settings.fail_on));
  RunOrdered<CheckedFile>(
      paths.files.size(), settings.jobs,
      [&](std::size_t i) { return CheckOne(settings, paths.files[i]); },
      [&](std::size_t i, CheckedFile& file) {
        if (settings.json && i > 0) Print(JsonSeparator());
        Print(file.text);
        totals.Add(file.report);
        // Severities run from error to note: "at or above" means not after.
        const std::optional<Severity> worst = file.report.Worst();
        if (worst && *worst <= fail_on) failed = true;
      });
  if (settings.json) Print(JsonTail(totals));
  else if (totals.files > 1) Print(TotalsLine(totals));
  const int output = FinishOutput();
  if (output != 0 || !paths.errors.empty() || totals.damaged > 0) return 1;
  return failed ? 2 : 0;
}

int ListKinds() {
  Print(KindListText());
  return FinishOutput();
}

// The kind's paragraph; an unknown kind gives the list of kinds and status 1.
int ExplainKind(const std::string& name) {
  const std::optional<Kind> kind = ParseKind(name);
  if (!kind) {
    std::fprintf(stderr, "nodetools check: no finding kind '%s'; the kinds are:\n%s", name.c_str(),
                 KindListText().c_str());
    return 1;
  }
  Print(KindExplanationText(InfoOf(*kind)));
  return FinishOutput();
}

// NaN passes CLI11's range checks (every comparison with it is false), and
// would turn a check off without a word.
}  // namespace

void AddCheckCommand(CLI::App& app, int& exit_status) {
  auto settings = std::make_shared<CheckSettings>();
  CLI::App* check = app.add_subcommand("check", "Find every defect of node files and say where it is");
  CLI::Option* paths =
      check->add_option("PATH", settings->paths, "Node files (.tzk may be left out) or directories searched for *.tzk");
  check->add_flag("--list-kinds", settings->list_kinds, "List every kind of finding with its severity and summary")
      ->excludes(paths);
  check->add_option("--explain", settings->explain, "Say what a kind of finding means and what to do about it")
      ->option_text("KIND")
      ->excludes(paths);
  check->add_flag("--json", settings->json, "Write one JSON document for the whole run");
  check->add_flag("-q,--quiet", settings->quiet, "Print only the summary line of each file");
  check->add_option("--fail-on", settings->fail_on, "Exit with 2 when a finding is at least this severe")
      ->check(CLI::IsMember({"error", "warning", "note"}))
      ->capture_default_str();
  check->add_option("-j,--jobs", settings->jobs, "Files checked in parallel (default: hardware threads)")
      ->check(CLI::Range(1, 4096));
  AddThresholdOptions(*check, settings->options);
  check->callback([settings, paths, &exit_status] {
    if (settings->list_kinds) exit_status = ListKinds();
    else if (!settings->explain.empty()) exit_status = ExplainKind(settings->explain);
    else if (settings->paths.empty()) throw CLI::RequiredError(paths->get_name());
    else exit_status = RunCheck(*settings);
  });
}

}  // namespace nodetools
