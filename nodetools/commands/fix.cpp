// nodetools fix: the mends of a node file that need no human (bad entries
// removed; on request stacked nodes merged and check's suggested links added),
// one line per change or a JSON document, written as `edit` writes.
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "checks/checks.h"
#include "checks/pieces.h"
#include "commands/change_options.h"
#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "edit/map_file.h"
#include "edit/map_fixes.h"
#include "format/quoted_name.h"
#include "stdout_check.h"

namespace nodetools {

namespace {

struct FixSettings {
  std::string map;
  ChangeOptions change;
  bool dry_run = false;
  bool json = false;
  bool merge_stacked = false;
  bool bridges = false;
};

int Fail(const std::string& message) { return nodetools::Fail("fix", message); }

// The links `check` suggests to join every problem piece to the main area.
std::vector<std::pair<int32_t, int32_t>> SuggestedBridges(const NodeImage& image) {
  std::vector<std::pair<int32_t, int32_t>> bridges;
  const NodeGraph graph("", image.Data());
  const Thresholds limits = MeasureThresholds(graph, CheckOptions{});
  for (const SuggestedLink& link : SuggestedLinks(MendAreas(graph, {limits.max_link, limits.max_climb, limits.max_fall})))
    bridges.emplace_back(link.from, link.to);
  return bridges;
}

// What happened to the file, for the summary: nothing to fix, a dry run, or where it went.
std::string Outcome(const FixSettings& settings, const FixRun& run, const std::string& file) {
  if (run.fixes.empty()) return "nothing to fix";
  const std::string count = std::to_string(run.fixes.size()) + (run.fixes.size() == 1 ? " fix" : " fixes");
  if (settings.dry_run) return count + " (dry run: nothing written)";
  return count + ", written to " + QuotedName(settings.change.in_place ? file : settings.change.output);
}

// The lines gathered into one text and written at once: a badly damaged map
// has thousands of them.
void PrintText(const FixSettings& settings, const FixRun& run, const std::string& file) {
  const std::string name = QuotedName(file);
  std::string text;
  text.reserve((run.fixes.size() + 1) * (name.size() + 48));
  for (const Fix& fix : run.fixes) text.append(name).append(": ").append(FixText(fix)).append("\n");
  text.append(name).append(": ").append(Outcome(settings, run, file)).append("\n");
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintJson(const FixSettings& settings, const FixRun& run, const std::string& file) {
  nlohmann::json fixes = nlohmann::json::array();
  for (const Fix& fix : run.fixes) fixes.push_back({{"slot", fix.slot}, {"kind", FixKindName(fix.kind)}, {"target", fix.target}});
  nlohmann::json written = nullptr;
  if (!run.fixes.empty() && !settings.dry_run) written = settings.change.in_place ? file : settings.change.output;
  const nlohmann::json document = {{"map", file},
                                   {"fixes", fixes},
                                   {"count", run.fixes.size()},
                                   {"dry_run", settings.dry_run},
                                   {"written", written},
                                   {"notes", run.notes}};
  std::printf("%s\n", document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

// As `edit`: under the lock of the file it writes, and what it prints is
// printed before the file is written.
int RunFix(const FixSettings& settings) {
  const std::string file = NodeFileName(settings.map);
  const MapDestination destination = DestinationOf(settings.change);
  if (!settings.dry_run) {
    if (auto missing = MissingDestination(settings.change)) return Fail(*missing);
  }
  using Lock = std::variant<std::optional<MapLock>, std::string>;
  const Lock lock = settings.dry_run ? Lock(std::optional<MapLock>()) : LockToChange(file, destination);
  if (auto* held = std::get_if<std::string>(&lock)) return Fail(*held);
  auto read = ReadMapToChange(file);
  if (auto* refusal = std::get_if<std::string>(&read)) return Fail(*refusal);
  const MapSource& source = std::get<MapSource>(read);

  NodeImage image(source.bytes);
  FixOptions options;
  options.merge_stacked = settings.merge_stacked;
  if (settings.bridges) options.bridges = SuggestedBridges;
  const FixRun run = FixMap(image, options);
  for (const std::string& note : run.notes) {
    std::fprintf(stderr, "nodetools fix: %s: note: %s\n", QuotedName(source.path).c_str(), note.c_str());
  }
  const bool writes = !run.fixes.empty() && !settings.dry_run;
  if (writes) {
    if (auto onto = StandardOutputIs(source.path)) return Fail(*onto + "; nothing written");
  }
  if (settings.json) PrintJson(settings, run, source.path);
  else PrintText(settings, run, source.path);
  if (!writes) return FinishOutput();
  if (!PrintedBeforeWriting("fix")) return 1;
  const auto& held = std::get<std::optional<MapLock>>(lock);
  if (auto failure = WriteChangedMap(source, image.Bytes(), destination, held ? &*held : nullptr)) return Fail(*failure);
  return 0;
}

}  // namespace

void AddFixCommand(CLI::App& app, int& exit_status) {
  auto settings = std::make_shared<FixSettings>();
  CLI::App* fix = app.add_subcommand("fix", "Remove the entries of a node file that cannot be links; merge stacked nodes, add bridges");
  fix->add_option("MAP", settings->map, "Node file (.tzk may be left out)")->required();
  AddChangeOptions(*fix, settings->change);
  fix->add_flag("--dry-run", settings->dry_run, "Print what would change; write nothing");
  fix->add_flag("--json", settings->json, "One JSON document instead of the lines");
  fix->add_flag("--merge-stacked", settings->merge_stacked, "Also merge nodes at exactly the same position");
  fix->add_flag("--bridges", settings->bridges, "Also add the links check suggests to join each piece to the main area");
  fix->footer("Removed: entries outside the table, to unused slots, to the node itself, repeated ones.\n"
              "See docs/fix.md.\n");
  fix->callback([settings, &exit_status] { exit_status = RunFix(*settings); });
}

}  // namespace nodetools
