// Reading a whole regular file without waiting: a FIFO or a device named
// where a file is expected must not hang a run, and is refused instead.
// The commands that only read a map also take a pipe: standard input ("-"),
// a FIFO or a process substitution (`<(git show REV:map.tzk)`).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace nodetools {

// What tells that a file is still the one that was read.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileContents {
  std::string bytes;
  FileIdentity identity;
};

// Why a file was not read: it could not be opened or read (`error` holds
// errno), is not a regular file, or holds more than the limit.
struct FileRefusal {
  enum class Reason { unreadable, not_regular, too_large } reason;
  int error = 0;
};

// The bytes of the regular file at `path`, if it holds at most `limit`.
std::variant<FileContents, FileRefusal> ReadRegularFile(const std::string& path, std::size_t limit);

// The first bytes of a map that is only read, and whether they are all.
struct FilePrefix {
  std::string bytes;  // at most the limit asked for
  bool whole = true;  // false when more followed
};

// Up to `limit` bytes of `path`: "-" is standard input; a regular file, a
// pipe or a FIFO is read (a FIFO with no writer reads as empty, at once);
// a folder, device or socket is refused as not_regular.
std::variant<FilePrefix, FileRefusal> ReadFileOrPipe(const std::string& path, std::size_t limit);

// The reason of a refusal, for "cannot read NAME: REASON".
std::string RefusalReason(const FileRefusal& refusal, std::size_t limit);

}  // namespace nodetools
