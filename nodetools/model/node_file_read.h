// Reading a node file for nodetools: opened without waiting (a FIFO or a
// device named like a map must not hang a run over a folder) and refused
// unless it is a regular file.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

namespace nodetools {

// Reads at most NODE_FILE_BYTES of `path` into `buffer` (which holds at
// least that many): how many bytes it got, or the one-line message that
// refuses the file (cannot be opened or read, or not a regular file).
std::variant<std::size_t, std::string> ReadNodeFile(const std::string& path, unsigned char* buffer);

}  // namespace nodetools
