// The command line of nodetools' programs: parses it, runs the chosen
// subcommand and turns help, version and usage errors into exit statuses.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>

#include "stdout_check.h"

namespace nodetools {

// The title of nodetools' help, the same in every program behind it.
inline constexpr const char* NODETOOLS_SUMMARY =
    "nodetools: find, draw and explore the defects of navigation-node files (.tzk)";

// What `nodetools --help` says of draw, the same in both programs.
inline constexpr const char* DRAW_SUMMARY = "Draw a node file with its links, depths and defects (PNG, SVG, PDF)";

// Parses argv into `app` (running the chosen subcommand) and returns the
// exit status: the subcommand's, 0 after help or the version (1 when it
// could not be written), 1 on a usage error.
inline int RunCommandLine(CLI::App& app, int argc, char** argv, const int& exit_status) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // help or the version: fails when the text did not get out
    app.exit(e);
    return FinishOutput();
  } catch (const CLI::ParseError& e) {
    // A mistyped command or option is not "no command": name the word.
    if (app.get_subcommands().empty() && !app.remaining().empty()) {
      const std::string word = app.remaining().front();
      std::fprintf(stderr, "%s: '%s' is not %s (see %s --help)\n", app.get_name().c_str(), word.c_str(),
                   word.rfind('-', 0) == 0 ? "an option" : "a command", app.get_name().c_str());
      return 1;
    }
    app.exit(e);
    return 1;
  }
  return exit_status;
}

}  // namespace nodetools
