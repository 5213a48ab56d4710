// nodetools edit: applies link, unlink, delete, add, move and merge
// operations to a node file (docs/edit.md); nothing is written unless every
// operation is accepted.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "commands/change_options.h"
#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "edit/map_change.h"
#include "edit/map_file.h"
#include "edit/node_edits.h"
#include "format/quoted_name.h"

namespace nodetools {

namespace {

// Edits a node file in memory and writes the result once. AddEditCommand binds the command line to
// an EditSettings, and its callback hands that to RunEdit, which takes the lock, reads the map,
// gathers the operations, applies them to a NodeImage, prints and writes. Steps that can fail hand
// back a string saying why, which RunEdit passes to Fail for the exit status. Standard output
// carries just the added slots; notes and outcomes go to standard error.
constexpr std::size_t LARGEST_OPS_FILE = std::size_t{16} << 20;

// An empty ops_file means --ops was not given, and "-" means standard input; operations and
// ops_file exclude each other.
struct EditSettings {
  std::string map;
  std::vector<std::string> operations;
  std::string ops_file;
  ChangeOptions change;
};

// The call is qualified because this one-argument Fail hides the outer one inside the unnamed
// namespace.
int Fail(const std::string& message) { return nodetools::Fail("edit", message); }

// The operation lines, or why there are none.
std::variant<EditLines, std::string> OperationLines(const EditSettings& settings) {
  // Tested before any input is read, so a contradictory command line never waits on standard
  // input.
  if (!settings.ops_file.empty() && !settings.operations.empty()) {
    return std::string("give the operations either as arguments or with --ops, not both");
  }
  // Must precede the file branch, which would open a file named "-"; such a file can still be
  // given as ./-.
  if (settings.ops_file == "-") {
    auto text = ReadStandardInput(LARGEST_OPS_FILE, "16 MiB of operations");
    if (auto* failure = std::get_if<std::string>(&text)) return *failure;
    return EditLines::OfText("<stdin>", std::move(std::get<FileContents>(text).bytes));
  }
  if (!settings.ops_file.empty()) {
    auto text = ReadWholeFile(settings.ops_file, LARGEST_OPS_FILE);
    if (auto* failure = std::get_if<std::string>(&text)) return *failure;
    return EditLines::OfText(QuotedName(settings.ops_file), std::move(std::get<FileContents>(text).bytes));
  }
  if (settings.operations.empty()) return std::string("no operations given (arguments or --ops FILE)");
  return EditLines::OfArguments(settings.operations);
}

// An operation name alone in an argument: `edit MAP link 12 40` gives three
// arguments, where each operation needs one ('link 12 40').
bool UnquotedOperation(const std::vector<std::string>& operations) {
  // Only picks the hint after a refusal. With --ops the list is empty, so the answer is false and
  // no hint appears.
  return std::any_of(operations.begin(), operations.end(),
                     [](const std::string& word) { return IsEditKindName(word); });
}

// What --in-place wrote: "wrote m.tzk (the old file kept as m.tzk.bak)".
std::string InPlaceText(const EditSettings& settings, const MapSource& source) {
  const std::string kept =
      settings.change.no_backup ? "no backup kept" : "the old file kept as " + QuotedName(source.path + ".bak");
  return "wrote " + QuotedName(source.path) + " (" + kept + ")";
}

// Under the lock of the file it writes: the map is read, changed in memory,
// what the command prints is printed, and only then is the file written.
int RunEdit(const EditSettings& settings) {
  if (auto missing = MissingDestination(settings.change)) return Fail(*missing);
  const std::string file = NodeFileName(settings.map);
  const MapDestination destination = DestinationOf(settings.change);
  auto begun = MapChange::Begin("edit", file, destination);
  if (auto* failure = std::get_if<std::string>(&begun)) return Fail(*failure);
  const MapChange& change = std::get<MapChange>(begun);
  auto read = change.Read(file);
  if (auto* refusal = std::get_if<std::string>(&read)) return Fail(*refusal);
  const MapSource& source = std::get<MapSource>(read);
  // Read after the map, so a map that is refused leaves standard input unconsumed.
  auto lines = OperationLines(settings);
  if (auto* problem = std::get_if<std::string>(&lines)) return Fail(*problem);

  // Edits go to the image; source.bytes stays as read, for the comparison below and for Write.
  NodeImage image(source.bytes);
  const EditRun run = ApplyEditLines(image, std::get<EditLines>(lines));
  if (run.refusal) {
    const char* hint = UnquotedOperation(settings.operations) ? " (quote each operation: 'link 12 40')" : "";
    return Fail(*run.refusal + "; nothing written" + hint);
  }
  for (const std::string& note : run.notes) std::fprintf(stderr, "nodetools edit: %s\n", note.c_str());
  if (run.notes_left_out > 0) std::fprintf(stderr, "nodetools edit: and %zu more notes\n", run.notes_left_out);
  // Compares bytes, not operations: edits that cancel out count as no change. Any other
  // destination is written even when nothing changed.
  if (settings.change.in_place && image.Bytes() == source.bytes) {
    std::fprintf(stderr, "nodetools edit: nothing changed; %s left as it was\n", QuotedName(source.path).c_str());
    return 0;
  }
  // The slot lines would land in the map itself if standard output were redirected to it; without
  // added slots nothing is printed there.
  if (!run.added.empty()) {
    if (auto onto = StandardOutputIs(source.path)) return Fail(*onto + "; nothing written");
  }
  for (int32_t slot : run.added) std::printf("added slot %d\n", static_cast<int>(slot));
  // Stopping here leaves the map unwritten when the caller may not have received the slot numbers.
  if (!PrintedBeforeWriting("edit")) return 1;
  // The slot lines are already out if this fails, so the exit status, not the output, tells
  // whether the edit was written.
  if (auto failure = change.Write(source, image.Bytes(), destination)) return Fail(*failure);
  if (settings.change.in_place) std::fprintf(stderr, "nodetools edit: %s\n", InPlaceText(settings, source).c_str());
  return 0;
}

}  // namespace

void AddEditCommand(CLI::App& subcommand, int& exit_status) {
  // Shared with the callback, which runs after this function has returned; the options also write
  // into it while parsing.
  auto settings = std::make_shared<EditSettings>();
  CLI::App* edit = &subcommand;
  edit->add_option("MAP", settings->map, "Node file (.tzk may be left out)")->required();
  // Not marked required, since --ops can supply the operations instead; OperationLines refuses
  // when both are absent.
  edit->add_option("OPS", settings->operations, "Operations, one an argument (e.g. 'link 12 40')");
  edit->add_option("--ops", settings->ops_file, "Read the operations from FILE, one a line ('-': standard input)")
      ->type_name("FILE");
  AddChangeOptions(*edit, settings->change);
  edit->footer(
      "Operations: link A B, link-both A B, unlink A B, unlink-both A B, delete N, add X Y Z,\n"
      "move N X Y Z, merge A B (B's links go to A, B is deleted). See docs/edit.md.\n");
  edit->callback([settings, &exit_status] { exit_status = RunEdit(*settings); });
}

}  // namespace nodetools
