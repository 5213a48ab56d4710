// The options of the commands that change a node file (`edit`, `fix`):
// where the result goes (-o OUT or --in-place, with or without a backup).
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "edit/map_file.h"

namespace nodetools {

struct ChangeOptions {
  std::string output;
  bool in_place = false;
  bool no_backup = false;
};

void AddChangeOptions(CLI::App& command, ChangeOptions& options);

// Why the options name no destination, if they do not.
std::optional<std::string> MissingDestination(const ChangeOptions& options);
// "-o -" would otherwise make a file named "-" where standard output was meant.
std::optional<std::string> DashOutput(const std::string& output);

MapDestination DestinationOf(const ChangeOptions& options);

}  // namespace nodetools
