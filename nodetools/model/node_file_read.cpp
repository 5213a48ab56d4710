// Opens with O_NONBLOCK, looks at what was opened, then reads.
#include "model/node_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "NodeMachine.h"

namespace nodetools {

namespace {

// Reads until `size` bytes or the end of the file; false on a read error.
bool ReadUpTo(int fd, unsigned char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = read(fd, buffer + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::variant<std::size_t, std::string> ReadNodeFile(const std::string& path, unsigned char* buffer) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return CannotOpenMessage(path);
  std::variant<std::size_t, std::string> result = CannotOpenMessage(path);
  struct stat status {};
  std::size_t got = 0;
  if (fstat(fd, &status) != 0) {
    // Kept as "cannot open".
  } else if (!S_ISREG(status.st_mode)) {
    result = "Node file " + path + " is not a regular file";
  } else if (ReadUpTo(fd, buffer, NODE_FILE_BYTES, got)) {
    result = got;
  }
  close(fd);
  return result;
}

}  // namespace nodetools
