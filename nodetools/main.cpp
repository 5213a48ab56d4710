// nodetools: finds and locates the defects of navigation-node files
// (`check`), draws them (`draw`) and writes a page to explore them (`view`).
#include <cstdio>

#include <CLI/CLI.hpp>

#include "build.h"
#include "commands/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"nodetools: find, draw and explore the defects of navigation-node files (.tzk)", "nodetools"};
  app.set_version_flag("--version", std::string("nodetools ") + Version);
  app.require_subcommand(1);
  int exit_status = 0;
  nodetools::AddCheckCommand(app, exit_status);
  nodetools::AddDrawCommand(app, exit_status);
  nodetools::AddViewCommand(app, exit_status);
  nodetools::AddRouteCommand(app, exit_status);
  nodetools::AddReachCommand(app, exit_status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 1;
  }
  return exit_status;
}
