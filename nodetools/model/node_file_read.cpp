// The map readers' one message shape over the platform's reader.
#include "model/node_file_read.h"

namespace nodetools {

std::variant<FilePrefix, std::string> ReadNodeFile(const std::string& path, std::size_t limit) {
  auto read = ReadFileOrPipe(path, limit);
  if (const auto* refusal = std::get_if<FileRefusal>(&read)) {
    return "cannot read " + path + ": " + RefusalReason(*refusal, limit);
  }
  return std::move(std::get<FilePrefix>(read));
}

}  // namespace nodetools
