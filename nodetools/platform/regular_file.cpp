// Opens with O_NONBLOCK, looks at what was opened, then reads to the end.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace nodetools {

namespace {

FileIdentity IdentityOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size,
          int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}

// Reads `fd` to its end into `bytes`; the refusal when it fails or grows past `limit`.
std::variant<FileContents, FileRefusal> ReadOpened(int fd, std::size_t limit) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return FileRefusal{FileRefusal::Reason::unreadable, errno};
  if (!S_ISREG(status.st_mode)) return FileRefusal{FileRefusal::Reason::not_regular};
  if (static_cast<std::size_t>(status.st_size) > limit) return FileRefusal{FileRefusal::Reason::too_large};
  FileContents contents;
  contents.identity = IdentityOf(status);
  // The size now, plus one byte to see the end: no growing while reading.
  contents.bytes.reserve(static_cast<std::size_t>(status.st_size) + 1);
  std::array<char, 1 << 16> chunk;
  for (;;) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FileRefusal{FileRefusal::Reason::unreadable, errno};
    if (got == 0) return contents;
    contents.bytes.append(chunk.data(), static_cast<std::size_t>(got));
    if (contents.bytes.size() > limit) return FileRefusal{FileRefusal::Reason::too_large};
  }
}

}  // namespace

std::variant<FileContents, FileRefusal> ReadRegularFile(const std::string& path, std::size_t limit) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FileRefusal{FileRefusal::Reason::unreadable, errno};
  auto result = ReadOpened(fd, limit);
  close(fd);
  return result;
}

}  // namespace nodetools
