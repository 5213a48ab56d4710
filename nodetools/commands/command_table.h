// The commands of nodetools, in the order `nodetools --help` lists them:
// each one's name, the line the help gives it and the function that adds
// its options. main builds the command line from this table alone; the
// package's manual pages and bash completion are written from the help it
// gives, and a test holds main's opening comment, the docs and the README
// to it.
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <string_view>

#include "commands/command_line.h"
#include "commands/commands.h"

namespace nodetools {

struct CommandEntry {
  const char* name;
  const char* summary;
  void (*add)(CLI::App& subcommand, int& exit_status);
};

// clang-format off
inline constexpr std::array COMMANDS{
    CommandEntry{"check", "Find every defect of node files and say where it is", AddCheckCommand},
    CommandEntry{"draw", DRAW_SUMMARY, AddDrawLauncher},
    CommandEntry{"view", "Write HTML pages to explore a node file, review a change or survey a pack", AddViewCommand},
    CommandEntry{"route", "Find the shortest route along links between two nodes", AddRouteCommand},
    CommandEntry{"reach", "List the nodes a bot at one node reaches, with links and length", AddReachCommand},
    CommandEntry{"diff", "Show what changed between two versions of a node file", AddDiffCommand},
    CommandEntry{"edit", "Link, unlink, delete, add, move and merge nodes of a node file", AddEditCommand},
    CommandEntry{"fix", "Remove the entries of a node file that cannot be links; merge stacked nodes, add bridges",
                 AddFixCommand},
    CommandEntry{"export", "Write a node file as JSON, GraphML, DOT, CSV or text lines", AddExportCommand},
    CommandEntry{"import", "Write the node file that a JSON document of export describes", AddImportCommand},
    CommandEntry{"merge", "Merge two versions of a node file by slot (git's merge driver)", AddMergeCommand},
    CommandEntry{"git-setup", "Make git diff node files as text and merge them by slot (run in a repository)",
                 AddGitSetupCommand},
};
// clang-format on

// The command a command line runs when that is plain from its words: its
// first word names a command and no other word names one. nullptr when it
// is not (help, the version, a mistyped command, a command's name among
// another's arguments).
inline const CommandEntry* PlainCommand(int argc, const char* const* argv) {
  if (argc < 2) return nullptr;
  const std::string_view first = argv[1];
  const CommandEntry* chosen = nullptr;
  for (const CommandEntry& command : COMMANDS) {
    if (first == command.name) chosen = &command;
  }
  for (int i = 2; chosen != nullptr && i < argc; i++) {
    for (const CommandEntry& command : COMMANDS) {
      if (argv[i] == std::string_view{command.name}) return nullptr;
    }
  }
  return chosen;
}

// Adds every command of the table to nodetools' command line. When the
// words name the command to run, only that one gets its options (the
// others are listed by name and summary): building every command's options
// is most of the time a short run spends before its map.
inline void AddCommands(CLI::App& app, int& exit_status, int argc, const char* const* argv) {
  const CommandEntry* plain = PlainCommand(argc, argv);
  for (const CommandEntry& command : COMMANDS) {
    CLI::App& subcommand = *app.add_subcommand(command.name, command.summary);
    if (plain == nullptr || plain == &command) command.add(subcommand, exit_status);
  }
}

}  // namespace nodetools
