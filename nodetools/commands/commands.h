// The subcommands of nodetools; each registers itself on the application
// and sets the exit status when it runs.
#pragma once

#include <CLI/CLI.hpp>

namespace nodetools {

void AddCheckCommand(CLI::App& app, int& exit_status);
void AddViewCommand(CLI::App& app, int& exit_status);
void AddRouteCommand(CLI::App& app, int& exit_status);
void AddReachCommand(CLI::App& app, int& exit_status);
void AddDiffCommand(CLI::App& app, int& exit_status);
// `draw` as nodetools lists it: runs nodetools-draw with the same arguments.
void AddDrawLauncher(CLI::App& app, int& exit_status);
// `draw` itself, in nodetools-draw.
void AddDrawCommand(CLI::App& app, int& exit_status);
void AddEditCommand(CLI::App& app, int& exit_status);
void AddFixCommand(CLI::App& app, int& exit_status);
void AddExportCommand(CLI::App& app, int& exit_status);
void AddImportCommand(CLI::App& app, int& exit_status);
void AddMergeCommand(CLI::App& app, int& exit_status);
void AddGitSetupCommand(CLI::App& app, int& exit_status);

}  // namespace nodetools
