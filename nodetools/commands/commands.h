// The subcommands of nodetools. Each Add function gives the subcommand made
// for it (commands/command_table.h names and describes it) its options and
// the action that sets the exit status when it runs.
#pragma once

#include <CLI/CLI.hpp>

namespace nodetools {

void AddCheckCommand(CLI::App& subcommand, int& exit_status);
void AddViewCommand(CLI::App& subcommand, int& exit_status);
void AddRouteCommand(CLI::App& subcommand, int& exit_status);
void AddReachCommand(CLI::App& subcommand, int& exit_status);
void AddDiffCommand(CLI::App& subcommand, int& exit_status);
// `draw` as nodetools lists it: runs nodetools-draw with the same arguments.
void AddDrawLauncher(CLI::App& subcommand, int& exit_status);
// `draw` itself, in nodetools-draw.
void AddDrawCommand(CLI::App& subcommand, int& exit_status);
void AddEditCommand(CLI::App& subcommand, int& exit_status);
void AddFixCommand(CLI::App& subcommand, int& exit_status);
void AddExportCommand(CLI::App& subcommand, int& exit_status);
void AddImportCommand(CLI::App& subcommand, int& exit_status);
void AddMergeCommand(CLI::App& subcommand, int& exit_status);
void AddGitSetupCommand(CLI::App& subcommand, int& exit_status);

}  // namespace nodetools
