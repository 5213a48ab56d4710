// Reading a node file whole and writing a changed one through the output
// writer's temporary in the destination's folder, under its lock.
#include "edit/map_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>

#include "NodeMachine.h"
#include "format/quoted_name.h"
#include "output/output_file.h"

namespace nodetools {

namespace {

// Bytes after the last record that a node file may carry and still be read.
constexpr std::size_t LARGEST_MAP = NODE_FILE_BYTES + (std::size_t{64} << 20);

// The one-line message of a refusal, naming the file.
std::string RefusalMessage(const std::string& path, const FileRefusal& refusal, std::size_t limit) {
  return "cannot read " + QuotedName(path) + ": " + RefusalReason(refusal, limit);
}

// The file's bytes and identity, or the message refusing it.
std::variant<FileContents, std::string> ReadNamedFile(const std::string& path, std::size_t limit) {
  auto read = ReadRegularFile(path, limit);
  if (auto* refusal = std::get_if<FileRefusal>(&read)) return RefusalMessage(path, *refusal, limit);
  return std::move(std::get<FileContents>(read));
}

// What reading the source again found: the file as it was read, or not
// (changed, gone, no longer a regular file), or an error (errno) reading it.
struct Reread {
  bool same = false;
  int error = 0;
};

// Reads the file at source.path again as ReadRegularFile would, but in
// pieces compared with the bytes read before as they come, so that its
// bytes are not held twice.
Reread ReadAgain(const MapSource& source) {
  const int fd = open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {false, errno};
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    return {false, error};
  }
  const FileIdentity identity{status.st_dev, status.st_ino, status.st_size,
                              int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
  bool same = S_ISREG(status.st_mode) && identity == source.identity;
  std::array<char, 1 << 16> chunk;
  std::size_t offset = 0;
  while (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) <= LARGEST_MAP) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      return {false, error};
    }
    if (got == 0) break;
    const auto size = static_cast<std::size_t>(got);
    same = same && offset + size <= source.bytes.size() &&
           std::memcmp(chunk.data(), source.bytes.data() + offset, size) == 0;
    offset += size;
    if (offset > LARGEST_MAP) break;
  }
  close(fd);
  return {same && offset == source.bytes.size(), 0};
}

std::optional<std::string> Unchanged(const MapSource& source) {
  const Reread now = ReadAgain(source);
  // Not read again (no file descriptor left, EMFILE): say why, not that it
  // changed; a file that is gone did change.
  if (now.error != 0 && now.error != ENOENT) {
    return "cannot read " + QuotedName(source.path) + " again before the rename: " + std::strerror(now.error) +
           "; nothing written";
  }
  if (!now.same) return QuotedName(source.path) + " changed on disk after it was read; nothing written";
  return std::nullopt;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A file of several names (hard links) is not replaced in place: the new
// file would take one name only, and writers through the other names would
// neither share its lock nor see the change. Its own backup name does not
// count: the old file stays under it.
std::optional<std::string> OtherNames(const std::string& path, bool backup) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  const nlink_t names = status.st_nlink - (backup && SameFile(path, path + ".bak") ? 1 : 0);
  if (names <= 1) return std::nullopt;
  return QuotedName(path) + " has " + std::to_string(status.st_nlink) +
         " names (hard links), which a write in place would part; nothing written (write the result elsewhere with -o)";
}

// The message of a lock not taken, naming the file to be written.
std::string LockMessage(const std::string& path, const LockRefusal& refusal) {
  const std::string file = QuotedName(path), lock = QuotedName(refusal.lock);
  const std::string process = "process " + std::to_string(refusal.holder);
  switch (refusal.reason) {
    case LockRefusal::Reason::held:
      if (refusal.holder == 0) {
        return file + " is locked (" + lock + " exists); nothing written (try again, or remove " + lock +
               " if no nodetools command is writing " + file + ")";
      }
      return file + " is locked by " + process + " (" + lock +
             "); nothing written (try again when it is done, or remove " + lock + " if that process is not writing " +
             file + ")";
    case LockRefusal::Reason::stale:
      return file + " is locked by a stale lock: " + lock + " was left by " + process +
             ", which is no longer running; nothing written (remove " + lock + " if no other program is writing " +
             file + ")";
    case LockRefusal::Reason::in_the_way:
      return lock + ", the name of the lock of " + file + ", is taken by a file that is not a lock; nothing written";
    case LockRefusal::Reason::unmakable: break;
  }
  return "cannot write " + file + ": " + std::strerror(refusal.error);
}

std::variant<FileLock, std::string> TakeLock(const std::string& path) {
  auto taken = FileLock::Take(path);
  if (auto* refusal = std::get_if<LockRefusal>(&taken)) return LockMessage(path, *refusal);
  return std::move(std::get<FileLock>(taken));
}

using Step = std::function<std::optional<std::string>()>;

// Writes `bytes` to `path` through the output writer; before the rename the
// temporary must read back as those bytes, a complete node file, then `step`
// runs (nothing is renamed if it fails). A device is written directly. With
// `keep`, the file replaced goes there (the backup) once the new one is in place.
std::optional<std::string> WriteChecked(const std::string& path, const std::string& bytes, const Step& step,
                                        const KeptFile* keep = nullptr) {
  const ReadBackCheck check = [&](std::string_view written) -> std::optional<std::string> {
    if (written != bytes || written.size() < NODE_FILE_BYTES) {
      return std::string("the written file does not read back as written");
    }
    return step ? step() : std::nullopt;
  };
  OutputFile file(path);
  file.Write(bytes);
  const std::optional<std::string> why = file.Commit(check, keep);
  if (!why) return std::nullopt;
  if (!file.KeptAt().empty()) {
    return QuotedName(path) + " was written, but its old file is left as " + QuotedName(file.KeptAt()) +
           ": cannot write " + QuotedName(keep->name) + ": " + *why;
  }
  if (file.KeepFailed()) return "cannot write " + QuotedName(keep->name) + ": " + *why + "; nothing written";
  return "cannot write " + QuotedName(path) + ": " + *why;
}

}  // namespace

std::variant<FileContents, std::string> ReadWholeFile(const std::string& path, std::size_t limit) {
  return ReadNamedFile(path, limit);
}

std::variant<MapSource, std::string> ReadMapToChange(const std::string& path) {
  auto read = ReadNamedFile(path, LARGEST_MAP);
  if (auto* failure = std::get_if<std::string>(&read)) return *failure;
  FileContents& contents = std::get<FileContents>(read);
  const auto* data = reinterpret_cast<const unsigned char*>(contents.bytes.data());
  std::string refusal = NodeFileRefusal(path, data, contents.bytes.size());
  if (!refusal.empty()) return QuoteNameIn(refusal, path);
  return MapSource{path, std::move(contents.bytes), contents.identity};
}

std::variant<std::optional<FileLock>, std::string> LockToChange(const std::string& map,
                                                                const MapDestination& destination) {
  const std::string& target = destination.in_place ? map : destination.output;
  if (target.empty()) return std::optional<FileLock>();
  auto taken = FileLock::Take(target);
  if (auto* refusal = std::get_if<LockRefusal>(&taken)) {
    if (refusal->reason == LockRefusal::Reason::unmakable) return std::optional<FileLock>();
    return LockMessage(target, *refusal);
  }
  return std::optional<FileLock>(std::move(std::get<FileLock>(taken)));
}

std::optional<std::string> WriteChangedMap(const MapSource& source, const std::string& bytes,
                                           const MapDestination& destination, const FileLock* held) {
  if (!destination.in_place && SameFile(source.path, destination.output)) {
    return "will not write over the input " + QuotedName(source.path) + " (" + QuotedName(destination.output) +
           " is the same file)";
  }
  if (destination.in_place && IsSymbolicLink(source.path)) {
    return QuotedName(source.path) + " is a symbolic link; write the result elsewhere with -o";
  }
  if (destination.in_place) {
    if (auto names = OtherNames(source.path, destination.backup)) return *names;
  }
  const std::string& target = destination.in_place ? source.path : destination.output;
  std::optional<FileLock> taken;
  if (held == nullptr || !held->Covers(target)) {
    auto lock = TakeLock(target);
    if (auto* refusal = std::get_if<std::string>(&lock)) return *refusal;
    taken.emplace(std::move(std::get<FileLock>(lock)));
  }
  const KeptFile backup{source.path + ".bak", source.bytes};
  const bool keep = destination.in_place && destination.backup;
  return WriteChecked(
      target, bytes, [&] { return Unchanged(source); }, keep ? &backup : nullptr);
}

std::optional<std::string> WriteNewMap(const std::string& path, const std::string& bytes, const std::string& input) {
  if (SameFile(input, path)) {
    return "will not write over the input " + QuotedName(input) + " (" + QuotedName(path) + " is the same file)";
  }
  auto lock = TakeLock(path);
  if (auto* refusal = std::get_if<std::string>(&lock)) return *refusal;
  return WriteChecked(path, bytes, {});
}

}  // namespace nodetools
