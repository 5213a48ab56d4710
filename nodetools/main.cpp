// nodetools: `check` finds and locates the defects of navigation-node files,
// `draw` draws them, `view` writes a page to explore and edit them, `route`
// and `reach` follow a bot's ways, `diff` compares two maps, `edit` and `fix`
// change node files, `export` and `import` carry them to and from other
// formats, and `merge` and `git-setup` merge two versions of one for git.
// The commands and their summaries come from commands/command_table.h (a
// test holds this comment to it). The drawing is the separate program
// nodetools-draw, which draw runs, so that every other command starts
// without loading Cairo and its libraries.
#include <malloc.h>

#include <CLI/CLI.hpp>

#include "commands/command_line.h"
#include "commands/command_table.h"
#include "version.h"

// An exception before the command line runs (no memory to register the
// commands) ends as one from a command does.
int main(int argc, char** argv) try {
  // The checks make and drop many blocks of a few hundred KiB: kept in the
  // heap, a dropped block's pages serve the next one instead of the kernel
  // mapping fresh zeroed pages for each.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  CLI::App app{nodetools::NODETOOLS_SUMMARY, "nodetools"};
  app.set_version_flag("--version", nodetools::VersionLine());
  app.require_subcommand(1);
  int exit_status = 0;
  nodetools::AddCommands(app, exit_status, argc, argv);
  return nodetools::RunCommandLine(app, argc, argv, exit_status);
} catch (...) {
  nodetools::EndOnUncaughtException();
}
