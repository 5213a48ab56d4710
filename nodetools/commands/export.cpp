// nodetools export: a node file as JSON (every byte, for `import`), GraphML,
// DOT with positions, or CSV tables of nodes and links.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "edit/map_file.h"
#include "exchange/graph_formats.h"
#include "exchange/node_json.h"
#include "format/quoted_name.h"
#include "output/output_file.h"
#include "stdout_check.h"

namespace nodetools {

namespace {

constexpr std::size_t LARGEST_MAP = NODE_FILE_BYTES + (std::size_t{64} << 20);

struct ExportSettings {
  std::string map;
  std::string format;
  std::string output;  // empty: standard output (not for csv)
};

int Fail(const std::string& message) { return nodetools::Fail("export", message); }

std::optional<std::string> Write(const std::string& path, const std::string& text, const ReadBackCheck& check = {}) {
  if (auto why = WriteWholeFile(path, text, check)) return "cannot write " + QuotedName(path) + ": " + *why;
  return std::nullopt;
}

// nodes.csv and links.csv in the folder, made if missing; neither name may
// lead to the input (a link in the folder), checked before either is written.
// Both or neither: links.csv is put in place from the read-back check of
// nodes.csv, whose own rename comes last, so a table that cannot be written
// leaves the folder as it was (one made for them is removed again).
std::optional<std::string> WriteCsv(const std::string& folder, const NodeGraph& graph, const std::string& input) {
  const bool made = mkdir(folder.c_str(), 0777) == 0;
  if (!made && errno != EEXIST) return "cannot make the folder " + QuotedName(folder) + ": " + std::strerror(errno);
  const std::string nodes = folder + "/nodes.csv", links = folder + "/links.csv";
  for (const std::string& table : {nodes, links}) {
    if (SameFile(input, table)) {
      return "will not write over the input " + QuotedName(input) + " (" + QuotedName(table) + ")";
    }
  }
  std::optional<std::string> links_failure;
  bool links_tried = false;
  const ReadBackCheck write_links = [&](std::string_view) {
    links_tried = true;
    links_failure = Write(links, LinksCsv(graph));
    return links_failure ? std::optional<std::string>("links.csv was not written") : std::nullopt;
  };
  auto failure = Write(nodes, NodesCsv(graph), write_links);
  if (!failure && !links_tried) failure = Write(links, LinksCsv(graph));  // nodes.csv was a device: no check ran
  if (links_failure) failure = links_failure;
  if (failure && made) rmdir(folder.c_str());
  return failure;
}

// The text to -o's file, or to standard output without one.
int WriteText(const ExportSettings& settings, const std::string& text) {
  if (!settings.output.empty()) {
    if (auto failure = Write(settings.output, text)) return Fail(*failure);
    return 0;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return FinishOutput();
}

int RunExport(const ExportSettings& settings) {
  const std::string file = NodeFileName(settings.map);
  auto read = ReadWholeFile(file, LARGEST_MAP);
  if (auto* failure = std::get_if<ReadFailure>(&read)) return Fail(failure->message);
  const std::string& bytes = std::get<std::string>(read);
  // Any version word: the JSON carries it, whatever it is.
  if (bytes.size() < NODE_FILE_BYTES) {
    return Fail(QuotedName(file) + " is not a complete node file: " + std::to_string(bytes.size()) + " bytes, expected " +
                std::to_string(NODE_FILE_BYTES));
  }
  if (!settings.output.empty() && SameFile(file, settings.output)) {
    return Fail("will not write over the input " + QuotedName(file));
  }
  // `1<>map.tzk` or `>> map.tzk`: standard output is the map itself.
  if (settings.output.empty()) {
    if (auto onto = StandardOutputIs(file)) return Fail(*onto);
  }
  // The JSON carries the image as it is; only the other formats need the graph.
  if (settings.format == "json") return WriteText(settings, NodeImageJson(NodeImage(bytes)));
  const NodeGraph graph(file, reinterpret_cast<const unsigned char*>(bytes.data()));
  if (settings.format == "csv") {
    if (settings.output.empty()) return Fail("--format csv writes nodes.csv and links.csv: give -o FOLDER");
    if (auto failure = WriteCsv(settings.output, graph, file)) return Fail(*failure);
    return 0;
  }
  return WriteText(settings, settings.format == "graphml" ? GraphMl(graph) : Dot(graph));
}

}  // namespace

void AddExportCommand(CLI::App& app, int& exit_status) {
  auto settings = std::make_shared<ExportSettings>();
  CLI::App* command = app.add_subcommand("export", "Write a node file as JSON, GraphML, DOT or CSV");
  command->add_option("MAP", settings->map, "Node file (.tzk may be left out)")->required();
  command->add_option("--format", settings->format, "json (every byte, for import), graphml, dot or csv")
      ->required()
      ->check(CLI::IsMember({"json", "graphml", "dot", "csv"}));
  command->add_option("-o,--output", settings->output, "File to write (none or -: standard output; csv: the folder for nodes.csv and links.csv)")
      ->type_name("OUT");
  command->footer("The JSON is described in docs/export.md; nodetools import turns it back into the same file.\n");
  command->callback([settings, &exit_status] {
    if (settings->output == "-") settings->output.clear();  // "-o -" is standard output, as the default
    exit_status = RunExport(*settings);
  });
}

}  // namespace nodetools
