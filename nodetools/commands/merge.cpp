// nodetools merge: the three-way merge of a node file by slot, as git's
// merge driver calls it (BASE OURS THEIRS -o OURS). Exit status 0 when
// clean; 1 with conflicts (the file is still written, ours' version in each
// conflicting slot) or when nothing could be written.
#include <cstdio>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "commands/change_options.h"
#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "edit/map_change.h"
#include "edit/map_file.h"
#include "format/quoted_name.h"
#include "format/text_format.h"
#include "merge/map_merge.h"
#include "output/output_file.h"
#include "output/path_names.h"
#include "stdout_check.h"

namespace nodetools {

namespace {

struct MergeSettings {
  std::string base, ours, theirs;
  std::string output;
  std::string path;  // the file the merge is for (git's %P), locked while merging
  bool json = false;
};

int Fail(const std::string& message) { return nodetools::Fail("merge", message); }

// git passes an empty BASE when both branches added the file.
bool EmptyFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0;
}

// The base image: an empty BASE is a map with no node (of ours' version
// word), so the two files merge as two sides' adds.
NodeImage BaseImage(const MapSource& base, const MapSource& ours) {
  if (!base.bytes.empty()) return NodeImage(base.bytes);
  NodeImage empty;
  empty.SetVersion(NodeImage(ours.bytes).Version());
  return empty;
}

// Where the merge goes: over ours itself (git's way: -o %A), or a new file
// that is none of the inputs.
std::optional<std::string> WriteMerge(const MapSource& ours, const std::vector<const MapSource*>& others,
                                      const std::string& bytes, const std::string& output, const MapChange& change) {
  if (SameFile(ours.path, output)) {
    if (bytes == ours.bytes) return std::nullopt;  // nothing to change
    // -o names ours: a symbolic link is followed, as -o follows one.
    MapSource target = ours;
    int error = 0;
    target.path = FollowLinks(ours.path, error);
    return change.Write(target, bytes, {"", true, false});
  }
  for (const MapSource* other : others) {
    if (SameFile(other->path, output)) return "will not write over the input " + QuotedName(other->path);
  }
  return change.Write(ours, bytes, {output, false, false});
}

std::string ConflictLine(const MergeConflict& conflict) {
  const std::string place = conflict.slot < 0 ? "the bytes after the records" : "slot " + std::to_string(conflict.slot);
  return "conflict in " + place + ": " + conflict.reason + " (ours " + conflict.ours + "; theirs " + conflict.theirs +
         ")";
}

std::string ConflictSlots(const MapMerge& merge) {
  std::vector<int32_t> slots;
  for (const MergeConflict& conflict : merge.conflicts) {
    if (conflict.slot >= 0) slots.push_back(conflict.slot);
  }
  std::string text;
  if (!slots.empty()) text = (slots.size() == 1 ? "slot " : "slots ") + FormatSlotRanges(slots);
  if (slots.size() < merge.conflicts.size())
    text += (text.empty() ? "" : " and ") + std::string("the bytes after the records");
  return text;
}

void PrintText(const MapMerge& merge) {
  for (const Renumbering& moved : merge.renumbered) {
    std::printf("theirs' node added in slot %d is now slot %d (ours added one there too); links to it renumbered\n",
                static_cast<int>(moved.from), static_cast<int>(moved.to));
  }
  std::printf("merged: %s changed by ours, %d by theirs, %d by both\n", Plural(merge.changed_by_ours, "slot").c_str(),
              static_cast<int>(merge.changed_by_theirs), static_cast<int>(merge.changed_by_both));
  std::fflush(stdout);
  for (const MergeConflict& conflict : merge.conflicts) {
    std::fprintf(stderr, "nodetools merge: %s\n", ConflictLine(conflict).c_str());
  }
  if (!merge.conflicts.empty()) {
    std::fprintf(stderr, "nodetools merge: %s; ours' version kept in %s\n",
                 Plural(static_cast<int32_t>(merge.conflicts.size()), "conflict").c_str(),
                 ConflictSlots(merge).c_str());
  }
}

void PrintJson(const MapMerge& merge) {
  nlohmann::json conflicts = nlohmann::json::array(), renumbered = nlohmann::json::array();
  for (const MergeConflict& conflict : merge.conflicts) {
    conflicts.push_back({{"slot", conflict.slot < 0 ? nlohmann::json(nullptr) : nlohmann::json(conflict.slot)},
                         {"reason", conflict.reason},
                         {"ours", conflict.ours},
                         {"theirs", conflict.theirs}});
  }
  for (const Renumbering& moved : merge.renumbered) renumbered.push_back({{"from", moved.from}, {"to", moved.to}});
  const nlohmann::json document = {
      {"clean", merge.conflicts.empty()},
      {"changed",
       {{"ours", merge.changed_by_ours}, {"theirs", merge.changed_by_theirs}, {"both", merge.changed_by_both}}},
      {"renumbered", renumbered},
      {"conflicts", conflicts}};
  std::printf("%s\n", document.dump().c_str());
}

int MergeUnder(const MergeSettings& settings, const MapChange& change) {
  std::vector<MapSource> sources;
  for (const std::string* name : {&settings.base, &settings.ours, &settings.theirs}) {
    const std::string path = NodeFileName(*name);
    if (name == &settings.base && EmptyFile(path)) {
      sources.push_back({path, "", {}});
      continue;
    }
    auto read = change.Read(path);
    if (auto* refusal = std::get_if<std::string>(&read)) return Fail(*refusal);
    sources.push_back(std::move(std::get<MapSource>(read)));
  }
  const MapSource &base = sources[0], &ours = sources[1], &theirs = sources[2];
  const MapMerge merge = MergeMaps(BaseImage(base, ours), NodeImage(ours.bytes), NodeImage(theirs.bytes));
  if (auto failure = WriteMerge(ours, {&base, &theirs}, merge.merged.Bytes(), settings.output, change)) {
    return Fail(*failure);
  }
  if (settings.json) {
    PrintJson(merge);
  } else {
    PrintText(merge);
  }
  // The file is written: a report that did not get out is said, but the
  // status stays the merge's own (git reads it as clean or not).
  FinishOutput();
  return merge.conflicts.empty() ? 0 : 1;
}

int RunMerge(const MergeSettings& settings) {
  if (auto dash = DashOutput(settings.output)) return Fail(*dash);
  // git merges into a temporary file (%A), then writes the work tree's file
  // (%P): while another writer holds that file's lock, the merge waits, then
  // fails (git keeps ours and reports a conflict). Without --path, nothing
  // is locked before the write.
  auto begun = MapChange::Begin("merge", settings.path, {"", true, false});
  if (auto* refusal = std::get_if<std::string>(&begun)) return Fail(*refusal);
  return MergeUnder(settings, std::get<MapChange>(begun));
}

}  // namespace

void AddMergeCommand(CLI::App& subcommand, int& exit_status) {
  auto settings = std::make_shared<MergeSettings>();
  CLI::App* command = &subcommand;
  command->add_option("BASE", settings->base, "The common ancestor")->required();
  command->add_option("OURS", settings->ours, "Our version (git's %A)")->required();
  command->add_option("THEIRS", settings->theirs, "Their version")->required();
  command->add_option("-o,--output", settings->output, "The merged file (may be OURS)")->required()->type_name("OUT");
  command
      ->add_option("--path", settings->path,
                   "The file the merge is for (git's %P): no other writer of it runs while merging")
      ->type_name("FILE");
  command->add_flag("--json", settings->json, "Report as one JSON document");
  command->footer(
      "Exit status 0: merged cleanly; 1: conflicts (OUT holds ours' version of each conflicting slot,\n"
      "everything else merged) or nothing written. See docs/git.md.\n");
  command->callback([settings, &exit_status] { exit_status = RunMerge(*settings); });
}

}  // namespace nodetools
