// The failure message, standard output before a write, the default output
// name and --from of the commands.
#include "commands/command_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "commands/start_option.h"
#include "format/quoted_name.h"
#include "output/output_file.h"

namespace nodetools {

// Commands use what Fail returns as their exit status, so a refusal is one line on standard error
// and the value 1. PrintedBeforeWriting prints its own message through Fail and gives a bool. The
// other helpers hand a refusal back as text, in an optional or a variant, and the caller decides
// how to report it.
int Fail(std::string_view command, const std::string& message) {
  std::fprintf(stderr, "nodetools %.*s: %s\n", static_cast<int>(command.size()), command.data(), message.c_str());
  return 1;
}

bool PrintedBeforeWriting(std::string_view command) {
  // Cleared so that an older error is not reported as this one. When an earlier write set the
  // stream's error flag but this flush succeeds, errno stays 0 and the message falls back to
  // "write error".
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  const std::string why = errno != 0 ? std::strerror(errno) : "write error";
  Fail(command, "cannot write standard output: " + why + "; nothing written");
  return false;
}

std::optional<std::string> StandardOutputIs(const std::string& path) {
  if (!SameFileAsDescriptor(1, path)) return std::nullopt;
  return "will not write over the input " + QuotedName(path) + " (standard output is the same file)";
}

std::variant<FileContents, std::string> ReadStandardInput(std::size_t limit, std::string_view limit_text) {
  std::string text;
  char chunk[1 << 16];
  // The last, short chunk makes read() fail although it delivered bytes; without the gcount() test
  // the tail of the input would be lost.
  while (std::cin.read(chunk, sizeof chunk) || std::cin.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
    if (text.size() > limit) return "standard input holds more than " + std::string(limit_text);
  }
  return FileContents{std::move(text), {}};
}

std::string DefaultOutputName(const std::string& map, std::string_view extension) {
  return std::filesystem::path(map).filename().replace_extension(extension).string();
}

std::variant<std::optional<StartNode>, std::string> StartFromOption(std::string_view command, const NodeGraph& graph,
                                                                    const std::string& text) {
  if (text.empty()) return std::optional<StartNode>();
  auto resolved = ResolveStart(graph, text);
  if (auto* message = std::get_if<std::string>(&resolved)) return std::move(*message);
  const StartNode start = std::get<StartNode>(resolved);
  if (start.from_position) {
    const std::string note = NearestNodeNote(graph, text, start);
    std::fprintf(stderr, "nodetools %.*s: %s\n", static_cast<int>(command.size()), command.data(), note.c_str());
  }
  return std::optional<StartNode>(start);
}

}  // namespace nodetools
