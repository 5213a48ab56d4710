// -o, --in-place and --no-backup, shared by the commands that change maps.
#include "commands/change_options.h"

namespace nodetools {

void AddChangeOptions(CLI::App& command, ChangeOptions& options) {
  CLI::Option* output =
      command.add_option("-o,--output", options.output, "Write the result to this file")->type_name("OUT");
  CLI::Option* in_place = command.add_flag("--in-place", options.in_place, "Replace the map, keeping MAP.bak");
  // Giving both destinations is a usage error while parsing, so later code need not choose between
  // them.
  output->excludes(in_place);
  command.add_flag("--no-backup", options.no_backup, "With --in-place: keep no MAP.bak")->needs(in_place);
}

std::optional<std::string> MissingDestination(const ChangeOptions& options) {
  if (options.output.empty() && !options.in_place) return "give -o OUT or --in-place";
  // With --in-place the output is empty, which DashOutput accepts.
  return DashOutput(options.output);
}

std::optional<std::string> DashOutput(const std::string& output) {
  // Just the exact name is refused, so ./- still works.
  if (output != "-") return std::nullopt;
  return "-o -: a node file is not written to standard output (give a file name; ./- for a file named -)";
}

MapDestination DestinationOf(const ChangeOptions& options) {
  // The flag is inverted here: the third value is true unless --no-backup was given, with -o too.
  // Call MissingDestination first, as nothing is checked here.
  return {options.output, options.in_place, !options.no_backup};
}

}  // namespace nodetools
