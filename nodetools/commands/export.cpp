// nodetools export: a node file as JSON (every byte, for `import`), GraphML,
// DOT with positions, CSV tables of nodes and links, or a line per node
// (git's textconv).
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "commands/command_support.h"
#include "commands/commands.h"
#include "commands/map_paths.h"
#include "edit/map_file.h"
#include "exchange/graph_formats.h"
#include "exchange/node_json.h"
#include "exchange/node_text.h"
#include "format/quoted_name.h"
#include "output/output_file.h"
#include "stdout_check.h"

namespace nodetools {

namespace {

constexpr std::size_t LARGEST_MAP = NODE_FILE_BYTES + (std::size_t{64} << 20);

struct ExportSettings {
  std::string map;
  std::string format;
  std::string output;     // empty: standard output (not for csv)
  bool textconv = false;  // as git's textconv: a file that is no node file is described, not refused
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

// The complete node file being exported, under its name.
struct ExportSource {
  const std::string& file;
  const std::string& bytes;

  NodeGraph Graph() const { return NodeGraph(file, reinterpret_cast<const unsigned char*>(bytes.data())); }
};

// The JSON and the lines carry the image as it is; the others the graph.
void JsonText(const ExportSource& source, TextPieces& out) { WriteNodeImageJson(NodeImage(source.bytes), out); }
void GraphMlText(const ExportSource& source, TextPieces& out) { WriteGraphMl(source.Graph(), out); }
void DotText(const ExportSource& source, TextPieces& out) { out.Append(Dot(source.Graph())); }
void LinesText(const ExportSource& source, TextPieces& out) { WriteNodeLines(NodeImage(source.bytes), out); }

// A format written as text, piece by piece as it is made, to -o's file
// (through the output writer: it takes the file's place once complete) or
// to standard output.
template <void (*Text)(const ExportSource&, TextPieces&)>
int WriteTextFormat(const ExportSettings& settings, const ExportSource& source) {
  if (settings.output.empty()) {
    TextPieces out([](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
    Text(source, out);
    out.Finish();
    return FinishOutput();
  }
  OutputFile file(settings.output);
  TextPieces out([&](std::string_view piece) { file.Write(piece); });
  Text(source, out);
  out.Finish();
  if (auto why = file.Commit()) return Fail("cannot write " + QuotedName(settings.output) + ": " + *why);
  return 0;
}

int WriteCsvFormat(const ExportSettings& settings, const ExportSource& source) {
  if (settings.output.empty()) return Fail("--format csv writes nodes.csv and links.csv: give -o FOLDER");
  if (auto failure = WriteCsv(settings.output, source.Graph(), source.file)) return Fail(*failure);
  return 0;
}

// One row per format: its name on the command line, what --help says of
// it, and its writer. The option accepts exactly these names and the run
// calls the writer of the row it names, so no format can be accepted and
// written as another.
struct ExportFormat {
  std::string_view name;
  std::string_view help;  // empty: the name says enough
  int (*write)(const ExportSettings&, const ExportSource&);
};

constexpr std::array EXPORT_FORMATS{
    ExportFormat{"json", "every byte, for import", WriteTextFormat<JsonText>},
    ExportFormat{"graphml", "", WriteTextFormat<GraphMlText>},
    ExportFormat{"dot", "", WriteTextFormat<DotText>},
    ExportFormat{"csv", "", WriteCsvFormat},
    ExportFormat{"text", "a line per node, for git diff", WriteTextFormat<LinesText>},
};

const ExportFormat* FormatNamed(std::string_view name) {
  for (const ExportFormat& format : EXPORT_FORMATS) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

std::vector<std::string> FormatNames() {
  std::vector<std::string> names;
  for (const ExportFormat& format : EXPORT_FORMATS) names.emplace_back(format.name);
  return names;
}

// "json (every byte, for import), graphml, dot, csv or text (...)".
std::string FormatsHelp() {
  std::string help;
  for (std::size_t n = 0; n < EXPORT_FORMATS.size(); n++) {
    const ExportFormat& format = EXPORT_FORMATS[n];
    if (n > 0) help += n + 1 == EXPORT_FORMATS.size() ? " or " : ", ";
    help += format.name;
    if (!format.help.empty()) help.append(" (").append(format.help).append(")");
  }
  return help;
}

// What a blob that is no node file is, in one line (git shows it in the
// diff and goes on): cut short, or of another version word.
std::optional<std::string> NotANodeFile(const std::string& bytes) {
  if (bytes.size() < NODE_FILE_BYTES) {
    return "not a node file: " + std::to_string(bytes.size()) + " bytes, a whole one is " +
           std::to_string(NODE_FILE_BYTES) + "\n";
  }
  const uint32_t version = ReadU32LE(reinterpret_cast<const unsigned char*>(bytes.data()));
  if (version == 1) return std::nullopt;
  return "not a node file: version word " + std::to_string(version) + ", a node file's is 1\n";
}

int RunExport(const ExportSettings& settings) {
  const std::string file = NodeFileName(settings.map);
  auto read = ReadWholeFile(file, LARGEST_MAP);
  if (auto* failure = std::get_if<std::string>(&read)) return Fail(*failure);
  const std::string& bytes = std::get<FileContents>(read).bytes;
  if (settings.textconv) {
    if (auto line = NotANodeFile(bytes)) return WriteText(settings, *line);
  }
  // Any version word: the JSON carries it, whatever it is.
  if (bytes.size() < NODE_FILE_BYTES) {
    return Fail(QuotedName(file) + " is not a complete node file: " + std::to_string(bytes.size()) +
                " bytes, expected " + std::to_string(NODE_FILE_BYTES));
  }
  if (!settings.output.empty() && SameFile(file, settings.output)) {
    return Fail("will not write over the input " + QuotedName(file));
  }
  // `1<>map.tzk` or `>> map.tzk`: standard output is the map itself.
  if (settings.output.empty()) {
    if (auto onto = StandardOutputIs(file)) return Fail(*onto);
  }
  const ExportFormat* format = FormatNamed(settings.format);
  if (format == nullptr)
    return Fail("no format named '" + settings.format + "'");  // the option accepts only the rows' names
  return format->write(settings, ExportSource{file, bytes});
}

}  // namespace

void AddExportCommand(CLI::App& subcommand, int& exit_status) {
  auto settings = std::make_shared<ExportSettings>();
  CLI::App* command = &subcommand;
  command->add_option("MAP", settings->map, "Node file (.tzk may be left out)")->required();
  command->add_option("--format", settings->format, FormatsHelp())->required()->check(CLI::IsMember(FormatNames()));
  command
      ->add_option("-o,--output", settings->output,
                   "File to write (none or -: standard output; csv: the folder for nodes.csv and links.csv)")
      ->type_name("OUT");
  command->add_flag("--textconv", settings->textconv,
                    "As git's textconv: a file that is no node file gives one line saying what it is, exit status 0");
  command->footer("The JSON is described in docs/export.md; nodetools import turns it back into the same file.\n");
  command->callback([settings, &exit_status] {
    if (settings->output == "-") settings->output.clear();  // "-o -" is standard output, as the default
    exit_status = RunExport(*settings);
  });
}

}  // namespace nodetools
