// `nodetools draw`: runs the drawing program nodetools-draw in place of this
// process with the same arguments. It lies beside this program (the build
// tree) or in its libexec folder (an installed layout).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"

namespace nodetools {

namespace {

namespace fs = std::filesystem;

// Where nodetools-draw may be, relative to the folder of this program.
std::vector<fs::path> DrawProgramPlaces() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const fs::path folder = self.parent_path();
  return {folder / "nodetools-draw", (folder / NODETOOLS_DRAW_FROM_BIN).lexically_normal()};
}

int RunDrawProgram(const std::vector<std::string>& arguments) {
  const std::vector<fs::path> places = DrawProgramPlaces();
  for (const fs::path& place : places) {
    if (access(place.c_str(), F_OK) != 0) continue;
    std::vector<std::string> words{place.string(), "draw"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    execv(argv[0], argv.data());
    std::fprintf(stderr, "nodetools draw: cannot run %s: %s\n", argv[0], std::strerror(errno));
    return 1;
  }
  std::string looked;
  for (const fs::path& place : places) looked += (looked.empty() ? "" : " or ") + place.string();
  std::fprintf(stderr, "nodetools draw: the drawing program is missing (looked for %s)\n",
               looked.empty() ? "it beside this program" : looked.c_str());
  return 1;
}

}  // namespace

void AddDrawLauncher(CLI::App& subcommand, int& exit_status) {
  CLI::App* draw = &subcommand;
  // Every argument, --help too, goes to the drawing program unread.
  draw->set_help_flag();
  draw->prefix_command();
  draw->callback([draw, &exit_status] { exit_status = RunDrawProgram(draw->remaining()); });
}

}  // namespace nodetools
