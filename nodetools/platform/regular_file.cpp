// Opens with O_NONBLOCK, looks at what was opened, then reads to the end.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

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

// Reads up to `size` bytes, waiting on a pipe that has a writer but no data
// yet; how many it got, or -1 with errno.
ssize_t ReadSome(int fd, char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = read(fd, into, size);
    if (got >= 0 || errno == EINTR) {
      if (got >= 0) return got;
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

// Up to `limit` bytes of the opened regular file or pipe `fd`.
std::variant<FilePrefix, FileRefusal> ReadPrefixOpened(int fd, std::size_t limit) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return FileRefusal{FileRefusal::Reason::unreadable, errno};
  if (S_ISDIR(status.st_mode)) return FileRefusal{FileRefusal::Reason::unreadable, EISDIR};
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) return FileRefusal{FileRefusal::Reason::not_regular};
  FilePrefix prefix;
  // One byte past the limit tells whether more follows.
  prefix.bytes.resize(limit + 1);
  std::size_t got = 0;
  while (got < prefix.bytes.size()) {
    const ssize_t n = ReadSome(fd, prefix.bytes.data() + got, prefix.bytes.size() - got);
    if (n < 0) return FileRefusal{FileRefusal::Reason::unreadable, errno};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  prefix.whole = got <= limit;
  prefix.bytes.resize(std::min(got, limit));
  return prefix;
}

}  // namespace

std::variant<FilePrefix, FileRefusal> ReadFileOrPipe(const std::string& path, std::size_t limit) {
  if (path == "-") return ReadPrefixOpened(STDIN_FILENO, limit);
  // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FileRefusal{FileRefusal::Reason::unreadable, errno};
  auto result = ReadPrefixOpened(fd, limit);
  close(fd);
  return result;
}

std::string RefusalReason(const FileRefusal& refusal, std::size_t limit) {
  switch (refusal.reason) {
    case FileRefusal::Reason::not_regular: return "not a regular file";
    case FileRefusal::Reason::too_large: return "larger than " + std::to_string(limit) + " bytes";
    case FileRefusal::Reason::unreadable: break;
  }
  return std::strerror(refusal.error);
}

std::variant<FileContents, FileRefusal> ReadRegularFile(const std::string& path, std::size_t limit) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FileRefusal{FileRefusal::Reason::unreadable, errno};
  auto result = ReadOpened(fd, limit);
  close(fd);
  return result;
}

}  // namespace nodetools
