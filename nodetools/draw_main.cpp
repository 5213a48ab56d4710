// nodetools-draw: `nodetools draw` itself, the one program of nodetools that
// links Cairo and its font and image libraries. `nodetools draw ARGS` runs it
// as `nodetools-draw draw ARGS`; its help and messages are those of nodetools.
#include <CLI/CLI.hpp>

#include "commands/command_line.h"
#include "commands/commands.h"

int main(int argc, char** argv) try {
  CLI::App app{nodetools::NODETOOLS_SUMMARY, "nodetools"};
  app.require_subcommand(1);
  int exit_status = 0;
  nodetools::AddDrawCommand(*app.add_subcommand("draw", nodetools::DRAW_SUMMARY), exit_status);
  return nodetools::RunCommandLine(app, argc, argv, exit_status);
} catch (...) {  // before the command line runs, as in nodetools
  nodetools::EndOnUncaughtException();
}
