// Steps shared by the commands that read one map and write one file: the
// failure message, standard output before a write, the default name of what
// they write and --from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/node_graph.h"
#include "model/start_node.h"
#include "platform/regular_file.h"

namespace nodetools {

// Prints "nodetools COMMAND: message" on standard error and gives exit status 1.
int Fail(std::string_view command, const std::string& message);

// Flushes what a command printed before it writes its file: false, after
// saying so on standard error, when standard output failed (a full disk, a
// closed descriptor); the command then writes nothing, so that an exit
// status of 1 means that nothing changed.
bool PrintedBeforeWriting(std::string_view command);

// The refusal when standard output is the file `path` (`1<>map.tzk`,
// `>> map.tzk`): what is printed would land in the very file read or written.
std::optional<std::string> StandardOutputIs(const std::string& path);

// All of standard input (no identity: it is not a named file), or the message
// when it holds more than `limit` bytes, which `limit_text` says ("16 MiB").
std::variant<FileContents, std::string> ReadStandardInput(std::size_t limit, std::string_view limit_text);

// The map's file name with `extension` (".png") in place of its own, in the
// current directory: "maps/harbour.tzk" gives "harbour.png".
std::string DefaultOutputName(const std::string& map, std::string_view extension);

// The start node of --from: nothing when the option was not given; on a
// position, prints on standard error which node it chose. On failure the
// one-line message.
std::variant<std::optional<StartNode>, std::string> StartFromOption(std::string_view command, const NodeGraph& graph,
                                                                    const std::string& text);

}  // namespace nodetools
