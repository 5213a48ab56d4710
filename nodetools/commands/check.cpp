// nodetools check: every defect of one or more node files, as compiler-style
// lines, one JSON document, a SARIF log or GitHub annotations, with an exit
// status for scripts. Each map's findings go through its nodetools.toml and
// the command line's filters, and an optional baseline.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <thread>

#include "checks/check_map.h"
#include "checks/findings.h"
#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "commands/threshold_options.h"
#include "config/check_config.h"
#include "format/quoted_name.h"
#include "format/text_format.h"
#include "output/output_file.h"
#include "platform/ordered_jobs.h"
#include "platform/regular_file.h"
#include "platform/usable_threads.h"
#include "report/baseline.h"
#include "report/github_report.h"
#include "report/json_report.h"
#include "report/kind_help.h"
#include "report/sarif_report.h"
#include "report/text_report.h"
#include "stdout_check.h"

namespace nodetools {

namespace {

// Registers the check subcommand and runs it: its callback lists the kinds, explains one, or
// checks files. A check first builds a RunPlan, so an unusable config or baseline ends the run
// before any report text is printed. RunOrdered then takes two functions: one turns a file index
// into a CheckedFile with its text already made, the other prints that text and updates the
// totals, the recorded baseline and the failure flag. The exit status is 1 when something could
// not be read, checked or written, 2 when a finding reaches --fail-on, and 0 otherwise.
constexpr const char* STDIN_NAME = "<stdin>";

struct CheckSettings {
  std::vector<std::string> paths;
  bool json = false;
  std::string format = "text";
  bool quiet = false;
  bool show_accepted = false;
  bool notes = false;
  std::string fail_on = "error";
  std::vector<std::string> select, ignore;
  std::string baseline, write_baseline;
  std::size_t jobs = UsableThreads();
  ThresholdOverrides thresholds;
  bool list_kinds = false;
  std::string explain;  // a kind to explain instead of checking
};

// What the run knows before checking: the files, each one's settings, the baseline.
struct RunPlan {
  std::vector<std::string> files;
  std::vector<std::string> errors;
  std::vector<MapSettings> settings;     // one per config file found (the first: none)
  std::vector<std::size_t> settings_of;  // per file
  std::optional<Baseline> baseline;
};

// What the printing side needs of one checked file.
struct CheckedFile {
  std::string text;
  ReviewedMap reviewed;                 // its findings dropped once the text is made; the counts remain
  std::vector<BaselineEntry> recorded;  // with --write-baseline
};

// "-" stands for standard input, once; every other argument as map_paths expands it.
MapPaths ExpandArguments(const std::vector<std::string>& arguments) {
  MapPaths result;
  bool stdin_named = false;
  for (const std::string& argument : arguments) {
    if (argument == "-") {
      if (!stdin_named) result.files.push_back("-");
      stdin_named = true;
      continue;
    }
    // Expanding one argument at a time keeps the files in command-line order, with "-" at the
    // place where it was given.
    MapPaths one = ExpandMapPaths({argument});
    result.files.insert(result.files.end(), one.files.begin(), one.files.end());
    result.errors.insert(result.errors.end(), one.errors.begin(), one.errors.end());
  }
  // Has to come after the expansion: a file and the directory holding it overlap only once the
  // directory has been searched.
  result.files = DistinctFiles(result.files);
  return result;
}

// Names the command line has checked already.
std::vector<Selector> Selectors(const std::vector<std::string>& names) {
  std::vector<Selector> selectors;
  for (const std::string& name : names) selectors.push_back(*ParseSelector(name));
  return selectors;
}

MapSettings SettingsFrom(const CheckSettings& settings, const CheckConfig& config) {
  MapSettings map{ResolveThresholds(settings.thresholds, config), config.rules};
  // An empty --select leaves the config's list in force, while a given one replaces it. --ignore
  // is appended instead: a config that ignores A, run with --ignore B, leaves out both.
  if (!settings.select.empty()) map.rules.select = Selectors(settings.select);
  const std::vector<Selector> ignore = Selectors(settings.ignore);
  map.rules.ignore.insert(map.rules.ignore.end(), ignore.begin(), ignore.end());
  return map;
}

// Finds and reads the config file of every file and the baseline; the
// message of the first that cannot be used.
std::variant<RunPlan, std::string> Plan(const CheckSettings& settings) {
  RunPlan plan;
  MapPaths paths = ExpandArguments(settings.paths);
  plan.files = std::move(paths.files);
  plan.errors = std::move(paths.errors);
  // The empty path stands for "no config file". It is registered at index 0 together with the
  // default settings pushed below, so a map without a config never gets as far as ReadCheckConfig.
  std::map<std::string, std::size_t> config_index = {{"", 0}};
  plan.settings.push_back(SettingsFrom(settings, CheckConfig{}));
  for (const std::string& file : plan.files) {
    // Tested before any checking, since the baseline is written at the very end and would replace
    // the map.
    if (!settings.write_baseline.empty() && SameFile(file, settings.write_baseline))
      return "will not write the baseline over the node file " + QuotedName(file);
    const std::string config_path = FindCheckConfig(file).value_or("");
    // The next free index is claimed before its settings exist; the push_back below fills exactly
    // that place. For a path seen before, emplace changes nothing and `it` holds the earlier
    // index, so each config is read once. Three maps with configs A, none and A get the indices 1,
    // 0 and 1.
    auto [it, fresh] = config_index.emplace(config_path, plan.settings.size());
    if (fresh) {
      auto config = ReadCheckConfig(config_path);
      if (auto* error = std::get_if<std::string>(&config)) return *error;
      plan.settings.push_back(SettingsFrom(settings, std::get<CheckConfig>(config)));
    }
    plan.settings_of.push_back(it->second);
  }
  // Loaded into memory here, long before --write-baseline writes, so one file can serve both
  // options: the run is compared with the old entries and then replaces them.
  if (!settings.baseline.empty()) {
    auto baseline = ReadBaseline(settings.baseline);
    if (auto* error = std::get_if<std::string>(&baseline)) return *error;
    plan.baseline = std::move(std::get<Baseline>(baseline));
  }
  return plan;
}

// A node file from standard input. What follows a whole node file is not
// read, as the loader ignores what follows it in a file.
MapReport CheckStandardInput(const CheckOptions& options, const FindingDemand& demand) {
  const auto read = ReadFileOrPipe("-", NODE_FILE_BYTES);
  if (const auto* refusal = std::get_if<FileRefusal>(&read)) {
    return UnreadableReport(STDIN_NAME, RefusalReason(*refusal, NODE_FILE_BYTES), options);
  }
  const std::string& bytes = std::get<FilePrefix>(read).bytes;
  return CheckBytes(STDIN_NAME, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), options, demand);
}

TextOptions TextOptionsOf(const CheckSettings& settings) {
  return {settings.quiet, settings.show_accepted, settings.notes};
}

// One row per report format: its name and note for --format, what it prints
// before the first file, for each file, between two files and after the last.
struct ReportFormat {
  std::string_view name;
  std::string_view note;  // in --format's help, after the name
  std::string (*head)(const CheckSettings& settings);
  std::string (*file)(const CheckSettings& settings, const ReviewedMap& reviewed);
  std::string (*separator)();
  bool separates_empty;  // between every two files, also one that printed nothing
  // `complete`: every named file was found and checked.
  std::string (*tail)(const RunTotals& totals, bool complete);
};

std::string SarifSeparator() { return ",\n"; }
std::string NoSeparator() { return ""; }
std::string NoHead(const CheckSettings&) { return ""; }

// clang-format off
const std::array<ReportFormat, 4> REPORT_FORMATS = {{
    {"text", "",
     NoHead,
     [](const CheckSettings& settings, const ReviewedMap& reviewed) {
       return TextReport(reviewed, TextOptionsOf(settings));
     },
     NoSeparator, false,
     [](const RunTotals& totals, bool) { return totals.files > 1 ? TotalsLine(totals) : std::string(); }},
    {"json", "",
     [](const CheckSettings& settings) { return JsonHead(settings.fail_on); },
     [](const CheckSettings& settings, const ReviewedMap& reviewed) {
       return FileJsonText(reviewed, settings.show_accepted);
     },
     JsonSeparator, true,
     [](const RunTotals& totals, bool) { return JsonTail(totals); }},
    {"sarif", "2.1.0",
     [](const CheckSettings&) { return SarifHead(); },
     [](const CheckSettings& settings, const ReviewedMap& reviewed) {
       return SarifResults(reviewed, settings.show_accepted, !settings.baseline.empty());
     },
     SarifSeparator, false,
     [](const RunTotals&, bool complete) { return SarifTail(complete); }},
    {"github", "workflow annotations",
     NoHead,
     [](const CheckSettings& settings, const ReviewedMap& reviewed) {
       return GithubAnnotations(reviewed, settings.show_accepted);
     },
     NoSeparator, false,
     [](const RunTotals&, bool) { return std::string(); }},
}};
// clang-format on

// The option's check has let only the rows' names through.
const ReportFormat& FormatNamed(const std::string& name) {
  return *std::find_if(REPORT_FORMATS.begin(), REPORT_FORMATS.end(),
                       [&](const ReportFormat& format) { return format.name == name; });
}

std::vector<std::string> FormatNames() {
  std::vector<std::string> names;
  for (const ReportFormat& format : REPORT_FORMATS) names.emplace_back(format.name);
  return names;
}

// "Output: text, json, sarif (2.1.0) or github (workflow annotations)"
std::string FormatHelp() {
  std::string help = "Output:";
  for (std::size_t i = 0; i < REPORT_FORMATS.size(); i++) {
    const ReportFormat& format = REPORT_FORMATS[i];
    help += i == 0 ? " " : i + 1 == REPORT_FORMATS.size() ? " or " : ", ";
    help += format.name;
    if (!format.note.empty()) help += " (" + std::string(format.note) + ")";
  }
  return help;
}

// What the run uses of each kind of one map's findings: all of every
// finding when it records a baseline; else nothing of the kinds the rules
// leave out, and of a text listing without a baseline only what it shows.
FindingDemand DemandOf(const CheckSettings& settings, const FindingRules& rules, const std::string& path) {
  if (!settings.write_baseline.empty()) return {};
  if (settings.format != "text" || !settings.baseline.empty()) return KeptDemand(rules);
  return TextDemand(rules, path, TextOptionsOf(settings));
}

CheckedFile CheckOne(const CheckSettings& settings, const RunPlan& plan, std::size_t i) {
  const std::string& path = plan.files[i];
  const MapSettings& map = plan.settings[plan.settings_of[i]];
  const FindingDemand demand = DemandOf(settings, map.rules, path == "-" ? STDIN_NAME : path);
  MapReport report = path == "-" ? CheckStandardInput(map.options, demand) : CheckFile(path, map.options, demand);
  const std::string name = path == "-" ? STDIN_NAME : path;
  CheckedFile file;
  if (!settings.write_baseline.empty())
    file.recorded = BaselineEntries(report, BaselineMapName(name, settings.write_baseline));
  file.reviewed = Review(std::move(report), map.rules);
  if (plan.baseline) LeaveOutBaseline(file.reviewed, plan.baseline->ForMap(BaselineMapName(name, settings.baseline)));
  file.text = FormatNamed(settings.format).file(settings, file.reviewed);
  file.reviewed.report.findings = {};
  file.reviewed.report.counted = {};
  file.reviewed.accepted = {};
  return file;
}

// The result of fwrite is not looked at here. Callers end with FinishOutput, whose status tells
// whether the text got out.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int Fail(const std::string& message) { return nodetools::Fail("check", message); }

int RunCheck(const CheckSettings& settings) {
  auto planned = Plan(settings);
  if (auto* error = std::get_if<std::string>(&planned)) return Fail(*error);
  const RunPlan& plan = std::get<RunPlan>(planned);
  for (const std::string& error : plan.errors) Fail(error);  // the other files are still checked
  const Severity fail_on = *ParseSeverity(settings.fail_on);
  const ReportFormat& format = FormatNamed(settings.format);
  RunTotals totals;
  Baseline recorded;
  bool failed = false, any_result = false;
  Print(format.head(settings));
  RunOrdered<CheckedFile>(
      plan.files.size(), settings.jobs, [&](std::size_t i) { return CheckOne(settings, plan, i); },
      [&](std::size_t i, CheckedFile& file) {
        if (format.separates_empty ? i > 0 : any_result && !file.text.empty()) Print(format.separator());
        any_result = any_result || !file.text.empty();
        Print(file.text);
        totals.Add(file.reviewed);
        for (BaselineEntry& entry : file.recorded) recorded.Add(std::move(entry));
        // Severities run from error to note: "at or above" means not after.
        const std::optional<Severity> worst = file.reviewed.report.Worst();
        if (worst && *worst <= fail_on) failed = true;
      });
  Print(format.tail(totals, plan.errors.empty() && totals.damaged == 0));
  const int output = FinishOutput();
  bool written = true;
  if (!settings.write_baseline.empty()) {
    if (const auto why = WriteWholeFile(settings.write_baseline, recorded.Text()))
      written = Fail("cannot write the baseline " + QuotedName(settings.write_baseline) + ": " + *why) == 0;
  }
  if (output != 0 || !written || !plan.errors.empty() || totals.damaged > 0) return 1;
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

// Kind names or severities, comma-separated or repeated.
CLI::Option* AddSelectors(CLI::App& check, const std::string& name, std::vector<std::string>& into,
                          const std::string& help) {
  // CLI11 takes an empty result as valid and any other text as the error message.
  const CLI::Validator known(
      [](std::string& text) -> std::string {
        return ParseSelector(text) ? "" : "no finding kind or severity '" + text + "' (see --list-kinds)";
      },
      "");
  // Each use takes a single argument, split at commas, so `--select error,warning a.tzk` gives two
  // selectors and leaves a.tzk as a path. Without allow_extra_args(false) the vector option would
  // take the path as well.
  return check.add_option(name, into, help)
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(known)
      ->type_name("KIND|SEVERITY,...");
}

}  // namespace

void AddCheckCommand(CLI::App& subcommand, int& exit_status) {
  auto settings = std::make_shared<CheckSettings>();
  CLI::App* check = &subcommand;
  CLI::Option* paths =
      check->add_option("PATH", settings->paths,
                        "Node files (.tzk may be left out), directories searched for *.tzk, or - for standard input");
  check->add_flag("--list-kinds", settings->list_kinds, "List every kind of finding with its severity and summary")
      ->excludes(paths);
  check->add_option("--explain", settings->explain, "Say what a kind of finding means and what to do about it")
      ->option_text("KIND")
      ->excludes(paths);
  CLI::Option* format = check->add_option("--format", settings->format, FormatHelp())
                            ->check(CLI::IsMember(FormatNames()))
                            ->capture_default_str();
  check->add_flag("--json", settings->json, "The same as --format json")->excludes(format);
  check->add_flag("-q,--quiet", settings->quiet,
                  "Print only the summary line of each file (and why a damaged one was not checked)");
  check->add_flag("--notes", settings->notes, "List every note in full (text; by default one line per kind and map)");
  check->add_option("--fail-on", settings->fail_on, "Exit with 2 when a finding is at least this severe")
      ->check(CLI::IsMember({"error", "warning", "note"}))
      ->capture_default_str();
  AddSelectors(*check, "--select", settings->select,
               "Report only these kinds and severities (replaces the config file's)");
  AddSelectors(*check, "--ignore", settings->ignore,
               "Leave out these kinds and severities (added to the config file's)");
  check->add_flag("--show-accepted", settings->show_accepted,
                  "Show the findings the config file accepts, marked as such");
  check->add_option("--baseline", settings->baseline, "Report only findings that are not in this baseline file")
      ->type_name("FILE");
  check
      ->add_option("--write-baseline", settings->write_baseline,
                   "Record every finding of the run in this baseline file")
      ->type_name("FILE");
  check
      ->add_option("-j,--jobs", settings->jobs,
                   "Files checked in parallel (default and most: the processors this process may run on)")
      ->check(CLI::Range(1, 4096));
  AddThresholdOptions(*check, settings->thresholds);
  check->callback([settings, paths, &exit_status] {
    if (settings->json) settings->format = "json";
    if (settings->list_kinds) exit_status = ListKinds();
    else if (!settings->explain.empty()) exit_status = ExplainKind(settings->explain);
    else if (settings->paths.empty()) throw CLI::RequiredError(paths->get_name());
    else exit_status = RunCheck(*settings);
  });
}

}  // namespace nodetools
