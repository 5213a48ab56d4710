// nodetools: finds and locates the defects of navigation-node files
// (`check`), draws them (`draw`), writes a page to explore and edit them
// (`view`), follows a bot's ways (`route`, `reach`), compares two maps
// (`diff`), changes node files (`edit`, `fix`), carries them to and from
// other formats (`export`, `import`) and merges two versions of one for git
// (`merge`, `git-setup`). `draw` runs the separate program nodetools-draw, so
// that every other command starts without loading Cairo and its libraries.
#include <malloc.h>

#include <CLI/CLI.hpp>

#include "build.h"
#include "commands/command_line.h"
#include "commands/commands.h"

// An exception before the command line runs (no memory to register the
// commands) ends as one from a command does.
int main(int argc, char** argv) try {
  // The checks make and drop many blocks of a few hundred KiB: kept in the
  // heap, a dropped block's pages serve the next one instead of the kernel
  // mapping fresh zeroed pages for each.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  CLI::App app{nodetools::NODETOOLS_SUMMARY, "nodetools"};
  app.set_version_flag("--version", std::string("nodetools ") + Version);
  app.require_subcommand(1);
  int exit_status = 0;
  nodetools::AddCheckCommand(app, exit_status);
  nodetools::AddDrawLauncher(app, exit_status);
  nodetools::AddViewCommand(app, exit_status);
  nodetools::AddRouteCommand(app, exit_status);
  nodetools::AddReachCommand(app, exit_status);
  nodetools::AddDiffCommand(app, exit_status);
  nodetools::AddEditCommand(app, exit_status);
  nodetools::AddFixCommand(app, exit_status);
  nodetools::AddExportCommand(app, exit_status);
  nodetools::AddImportCommand(app, exit_status);
  nodetools::AddMergeCommand(app, exit_status);
  nodetools::AddGitSetupCommand(app, exit_status);
  return nodetools::RunCommandLine(app, argc, argv, exit_status);
} catch (...) {
  nodetools::EndOnUncaughtException();
}
