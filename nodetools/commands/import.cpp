// nodetools import: the node file that a JSON document of `export`
// describes, byte for byte; a document that describes none is refused
// with where and why, and nothing is written.
#include <cstdio>
#include <memory>
#include <optional>

#include "commands/change_options.h"
#include "commands/command_support.h"
#include "commands/commands.h"
#include "edit/map_file.h"
#include "exchange/node_json.h"
#include "format/quoted_name.h"
#include "output/output_file.h"

namespace nodetools {

namespace {

// The JSON of a node file is about 0.6 MB, but export takes a map with up
// to 64 MiB after its records, written as two hex digits a byte: room for
// that document, and far larger is no such document.
constexpr std::size_t LARGEST_DOCUMENT = std::size_t{144} << 20;

struct ImportSettings {
  std::string input;
  std::string output;
};

int Fail(const std::string& message) { return nodetools::Fail("import", message); }

// The document's text, or why not.
std::variant<FileContents, std::string> ReadDocument(const std::string& input) {
  return input == "-" ? ReadStandardInput(LARGEST_DOCUMENT, "144 MiB") : ReadWholeFile(input, LARGEST_DOCUMENT);
}

int RunImport(const ImportSettings& settings) {
  if (auto dash = DashOutput(settings.output)) return Fail(*dash);
  // Standard input that is -o's file: the document would be written over.
  if (settings.input == "-" && SameFileAsDescriptor(0, settings.output)) {
    return Fail("will not write over the input <stdin> (" + QuotedName(settings.output) + " is the same file)");
  }
  std::optional<std::variant<NodeImage, std::string>> image;
  {
    auto read = ReadDocument(settings.input);
    if (auto* failure = std::get_if<std::string>(&read)) return Fail(*failure);
    image.emplace(NodeImageFromJson(std::get<FileContents>(read).bytes));
  }  // the document's memory goes before the write, which reads the file back into it
  const std::string name = settings.input == "-" ? "<stdin>" : QuotedName(settings.input);
  if (auto* refusal = std::get_if<std::string>(&*image)) return Fail(name + ": " + *refusal + "; nothing written");
  if (auto failure = WriteNewMap(settings.output, std::get<NodeImage>(*image).Bytes(), settings.input))
    return Fail(*failure);
  return 0;
}

}  // namespace

void AddImportCommand(CLI::App& subcommand, int& exit_status) {
  auto settings = std::make_shared<ImportSettings>();
  CLI::App* command = &subcommand;
  command->add_option("FILE", settings->input, "JSON document ('-': standard input)")->required();
  command->add_option("-o,--output", settings->output, "Node file to write")->required()->type_name("MAP.tzk");
  command->callback([settings, &exit_status] { exit_status = RunImport(*settings); });
}

}  // namespace nodetools
