// nodetools fix: the mends of a node file that need no human (bad entries
// removed; on request stacked nodes merged and check's suggested links added),
// one line per change or a JSON document, written as `edit` writes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "checks/check_map.h"
#include "checks/mend_links.h"
#include "checks/pieces.h"
#include "commands/change_options.h"
#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "commands/threshold_options.h"
#include "edit/map_change.h"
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
  std::optional<int32_t> only;  // with --bridges: mend only the finding at this slot
  ThresholdOverrides thresholds;
};

// The qualified name is needed: inside this namespace a plain call to Fail finds this one-argument
// function first and looks no further.
int Fail(const std::string& message) { return nodetools::Fail("fix", message); }

bool Mendable(const Finding& finding) { return finding.mendable; }

// The suggested merges and links of the mendable findings of `report`: all
// of them, or those that mend the finding holding `only` (MendEditsOf).
MendPlan PlanOf(const MapReport& report, std::optional<int32_t> only) {
  MendEdits edits = MendEditsOf(report, only);
  MendPlan plan{std::move(edits.merges), {}};
  for (const SuggestedLink& link : edits.links) plan.bridges.push_back({link.from, link.to, link.length, link.rise});
  return plan;
}

// The kinds the bridges change as they should: the findings they mend
// shrink or go, and each one-way link added is a one-way path.
bool MendChanges(Kind kind) {
  const FixAction fix = InfoOf(kind).fix;
  return fix == FixAction::add_links || fix == FixAction::follows_links;
}

// What fix uses of a check: every finding whole but those the bridges
// change as they should, which are left out unless `plan` (the plan needs
// the ones links mend).
FindingDemand FixDemand(bool plan) {
  FindingDemand demand;
  for (const KindInfo& info : FindingKinds()) {
    if (MendChanges(info.kind) && !(plan && info.fix == FixAction::add_links))
      demand.per_kind[static_cast<std::size_t>(info.kind)] = Need::none;
  }
  return demand;
}

using FindingIds = std::set<std::tuple<Kind, std::vector<int32_t>>>;

FindingIds IdsOf(const MapReport& report) {
  FindingIds ids;
  for (const Finding& f : report.findings) ids.insert({f.kind, f.slots});
  return ids;
}

// The findings of one map's bytes.
struct KnownFindings {
  std::string bytes;
  std::optional<FindingIds> ids;
};

// The bridges to leave out of `after`: those whose two ends a finding that
// `known` lacks names (a long link). A new finding that names none is the
// map's own link over a limit the bridges moved: the long-link limit of the
// mended map comes from its own median, which short bridges pull down, so
// the shorter half of the bridges goes (a few rounds at most).
std::vector<std::pair<std::size_t, std::string>> RefusedBridges(const CheckOptions& options, const FindingIds& known,
                                                                const NodeImage& after,
                                                                const std::vector<Bridge>& added) {
  const MapReport mended = CheckGraph(NodeGraph("", after.Data()), options, FixDemand(false));
  std::vector<std::pair<std::size_t, std::string>> refused;
  std::string moved;  // why, for a new finding that names no bridge
  for (const Finding& f : mended.findings) {
    if (MendChanges(f.kind) || known.count({f.kind, f.slots})) continue;
    const std::string why = "check would find " + std::string(KindName(f.kind)) + ": " + f.message;
    const std::size_t before_count = refused.size();
    for (std::size_t i = 0; i < added.size(); i++) {
      const bool named = std::find(f.slots.begin(), f.slots.end(), added[i].from) != f.slots.end() &&
                         std::find(f.slots.begin(), f.slots.end(), added[i].to) != f.slots.end();
      if (named) refused.emplace_back(i, why);
    }
    if (refused.size() == before_count && moved.empty()) moved = why;
  }
  if (!refused.empty() || moved.empty()) return refused;
  std::vector<std::size_t> by_length(added.size());
  for (std::size_t i = 0; i < by_length.size(); i++) by_length[i] = i;
  std::stable_sort(by_length.begin(), by_length.end(),
                   [&](std::size_t a, std::size_t b) { return added[a].length < added[b].length; });
  for (std::size_t n = 0; n < (added.size() + 1) / 2; n++) refused.emplace_back(by_length[n], moved);
  return refused;
}

// Where the file went: nothing changed (written anyway with -o), a dry run, or the file written.
std::string Outcome(const FixSettings& settings, const FixRun& run, const std::string& file) {
  const std::string destination = QuotedName(settings.change.in_place ? file : settings.change.output);
  if (run.fixes.empty()) {
    if (settings.dry_run || settings.change.in_place) return "nothing to fix";
    return "nothing to fix; copied unchanged to " + destination;
  }
  const std::string count = std::to_string(run.fixes.size()) + (run.fixes.size() == 1 ? " fix" : " fixes");
  if (settings.dry_run) return count + " (dry run: nothing written)";
  return count + ", written to " + destination;
}

// Whether the map is written: after a change, or to -o even unchanged, so
// that `fix a -o b && use b` always has a b.
bool Writes(const FixSettings& settings, const FixRun& run) {
  return !settings.dry_run && (!run.fixes.empty() || !settings.change.in_place);
}

// The lines gathered into one text and written at once: a badly damaged map
// has thousands of them.
void PrintText(const FixSettings& settings, const FixRun& run, const std::string& file) {
  const std::string name = QuotedName(file);
  std::string text;
  // Room for one line per fix plus the summary: 1000 fixes and a quoted name of 12 characters
  // reserve 1001 * 60 = 60060 bytes. The 48 is only an estimate, and longer lines just make the
  // string grow.
  text.reserve((run.fixes.size() + 1) * (name.size() + 48));
  for (const Fix& fix : run.fixes) text.append(name).append(": ").append(FixText(fix)).append("\n");
  text.append(name).append(": ").append(Outcome(settings, run, file)).append("\n");
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// A length to one decimal, as the text prints it; null when unknown.
nlohmann::json Tenths(double value) {
  if (!std::isfinite(value)) return nullptr;
  return std::round(value * 10) / 10;
}

void PrintJson(const FixSettings& settings, const FixRun& run, const std::string& file) {
  nlohmann::json fixes = nlohmann::json::array();
  for (const Fix& fix : run.fixes) {
    nlohmann::json entry = {{"slot", fix.slot}, {"kind", FixKindName(fix.kind)}, {"target", fix.target}};
    if (fix.kind == FixKind::bridge) {
      entry["length"] = Tenths(fix.length);
      entry["rise"] = Tenths(fix.rise);
    }
    fixes.push_back(entry);
  }
  nlohmann::json written = nullptr;
  if (Writes(settings, run)) written = settings.change.in_place ? file : settings.change.output;
  const nlohmann::json document = {
      {"map", file},        {"fixes", fixes},    {"count", run.fixes.size()}, {"dry_run", settings.dry_run},
      {"written", written}, {"notes", run.notes}};
  std::printf("%s\n", document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

// The bridges are the mends of the findings check reports for the map (not
// those its nodetools.toml ignores or accepts); the result is held to every
// finding check makes.
FixOptions OptionsFor(const FixSettings& settings, const MapSettings& map, const std::string& path) {
  FixOptions options;
  options.merge_stacked = settings.merge_stacked && !settings.only;
  options.merge_spacing = map.options.min_spacing;
  options.remove_bad_entries = !settings.only;
  if (!settings.bridges) return options;
  // The findings of the map before the bridges, found once for every round:
  // those of the planned map when no merge changed it since.
  auto known = std::make_shared<KnownFindings>();
  // Under the map's own name, which the config file's accepted findings name.
  options.bridges = [map, path, only = settings.only, known](const NodeImage& image) {
    MapReport report = CheckGraph(NodeGraph(path, image.Data()), map.options, FixDemand(true));
    // Without a suggested link there is no bridge to hold to them.
    if (std::any_of(report.findings.begin(), report.findings.end(),
                    [](const Finding& f) { return !f.suggested_links.empty(); }))
      *known = {image.Bytes(), IdsOf(report)};
    return PlanOf(Review(std::move(report), map.rules).report, only);
  };
  options.refuse_bridges = [limits = map.options, known](const NodeImage& before, const NodeImage& after,
                                                         const std::vector<Bridge>& added) {
    if (!known->ids || known->bytes != before.Bytes())
      *known = {before.Bytes(), IdsOf(CheckGraph(NodeGraph("", before.Data()), limits, FixDemand(false)))};
    return RefusedBridges(limits, *known->ids, after, added);
  };
  return options;
}

// --only names a slot of a finding that links mend.
std::optional<std::string> OnlyRefusal(const FixSettings& settings, const MapSource& source, const MapSettings& map) {
  if (!settings.only) return std::nullopt;
  const NodeImage image(source.bytes);
  const MapReport report = ReportedFindings(NodeGraph(source.path, image.Data()), map);
  for (const Finding& f : report.findings) {
    if (Mendable(f) && std::find(f.slots.begin(), f.slots.end(), *settings.only) != f.slots.end()) return std::nullopt;
  }
  return "slot " + std::to_string(*settings.only) +
         " is in no reported finding that links mend (a piece, an isolated node or a dead end); nothing written";
}

// As `edit`: under the lock of the file it writes, and what it prints is
// printed before the file is written.
int RunFix(const FixSettings& settings) {
  const std::string file = NodeFileName(settings.map);
  const MapDestination destination = DestinationOf(settings.change);
  if (!settings.dry_run) {
    if (auto missing = MissingDestination(settings.change)) return Fail(*missing);
  }
  // A dry run locks nothing (no file to write).
  auto begun = MapChange::Begin("fix", file, settings.dry_run ? MapDestination{} : destination);
  if (auto* failure = std::get_if<std::string>(&begun)) return Fail(*failure);
  const MapChange& change = std::get<MapChange>(begun);
  auto read = change.Read(file);
  if (auto* refusal = std::get_if<std::string>(&read)) return Fail(*refusal);
  const MapSource& source = std::get<MapSource>(read);
  auto map_settings = SettingsForMap(source.path, settings.thresholds);
  if (auto* error = std::get_if<std::string>(&map_settings)) return Fail(*error);
  const MapSettings& map = std::get<MapSettings>(map_settings);
  if (auto refusal = OnlyRefusal(settings, source, map)) return Fail(*refusal);

  NodeImage image(source.bytes);
  const FixRun run = FixMap(image, OptionsFor(settings, map, source.path));
  for (const std::string& note : run.notes) {
    std::fprintf(stderr, "nodetools fix: %s: note: %s\n", QuotedName(source.path).c_str(), note.c_str());
  }
  const bool writes = Writes(settings, run);
  if (writes) {
    if (auto onto = StandardOutputIs(source.path)) return Fail(*onto + "; nothing written");
  }
  if (settings.json) PrintJson(settings, run, source.path);
  else PrintText(settings, run, source.path);
  if (!writes) return FinishOutput();
  if (!PrintedBeforeWriting("fix")) return 1;
  if (auto failure = change.Write(source, image.Bytes(), destination)) return Fail(*failure);
  return 0;
}

}  // namespace

void AddFixCommand(CLI::App& subcommand, int& exit_status) {
  auto settings = std::make_shared<FixSettings>();
  CLI::App* fix = &subcommand;
  fix->add_option("MAP", settings->map, "Node file (.tzk may be left out)")->required();
  AddChangeOptions(*fix, settings->change);
  fix->add_flag("--dry-run", settings->dry_run, "Print what would change; write nothing");
  fix->add_flag("--json", settings->json, "One JSON document instead of the lines");
  fix->add_flag("--merge-stacked", settings->merge_stacked,
                "Also merge nodes closer than min_spacing (stacked copies)");
  CLI::Option* bridges =
      fix->add_flag("--bridges", settings->bridges,
                    "Also add the walkable links check suggests to join pieces, isolated nodes and dead ends");
  fix->add_option("--only", settings->only,
                  "With --bridges: add only the links that mend the finding holding this slot")
      ->check(CLI::Range(0, NODE_SLOTS - 1))
      ->type_name("SLOT")
      ->needs(bridges);
  AddThresholdOptions(*fix, settings->thresholds);
  fix->footer(
      "Removed: entries outside the table, to unused slots, to the node itself, repeated ones.\n"
      "See docs/fix.md.\n");
  fix->callback([settings, &exit_status] { exit_status = RunFix(*settings); });
}

}  // namespace nodetools
