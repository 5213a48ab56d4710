// Reading a node file for the commands that only read it: a regular file,
// a pipe or FIFO, or standard input ("-"), opened without waiting (a FIFO
// with no writer, named like a map, must not hang a run over a folder); a
// folder, device or socket is refused.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "NodeMachine.h"
#include "platform/regular_file.h"

namespace nodetools {

// Up to `limit` bytes of `path`, or the one-line message that refuses it:
// "cannot read PATH: REASON".
std::variant<FilePrefix, std::string> ReadNodeFile(const std::string& path, std::size_t limit = NODE_FILE_BYTES);

}  // namespace nodetools
