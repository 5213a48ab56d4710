// Steps shared by the commands that read one map and write one file: the
// failure message, the default name of what they write and --from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/node_graph.h"
#include "model/start_node.h"

namespace nodetools {

// Prints "nodetools COMMAND: message" on standard error and gives exit status 1.
int Fail(std::string_view command, const std::string& message);

// All of standard input, or nothing when it holds more than `limit` bytes.
std::optional<std::string> ReadStandardInput(std::size_t limit);

// The map's file name with `extension` (".png") in place of its own, in the
// current directory: "maps/harbour.tzk" gives "harbour.png".
std::string DefaultOutputName(const std::string& map, std::string_view extension);

// The start node of --from: nothing when the option was not given; on a
// position, prints on standard error which node it chose. On failure the
// one-line message.
std::variant<std::optional<StartNode>, std::string> StartFromOption(std::string_view command, const NodeGraph& graph,
                                                                    const std::string& text);

}  // namespace nodetools
