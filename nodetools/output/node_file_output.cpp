// Reading a node file whole and writing a changed one through a temporary
// file in the destination's folder.
#include "output/node_file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "NodeMachine.h"
#include "output/output_file.h"

namespace nodetools {

namespace {

// Bytes after the last record that a node file may carry and still be read.
constexpr std::size_t LARGEST_MAP = NODE_FILE_BYTES + (std::size_t{64} << 20);

// Reads regular files whole and puts a new map in place only after its bytes have been written and
// verified. ReadRegularFile does the reading for both the public functions and the checks, and
// returns the bytes with the identity of the opened file. ReadMapToChange hands these out as a
// MapSource, which WriteChangedMap compares with the disk again just before the rename. Both map
// writers go through WriteChecked, and an empty optional means success.
FileIdentity IdentityOf(const struct stat& status) {
  // Seconds and nanoseconds are joined into one count, 2 s and 5 ns giving 2000000005, so two
  // writes within one second can still differ.
  return {status.st_dev, status.st_ino, status.st_size,
          int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}

struct FileContents {
  std::string bytes;
  FileIdentity identity;
};

std::variant<FileContents, std::string> ReadRegularFile(const std::string& path, std::size_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "cannot read " + path + ": " + std::strerror(errno);
  struct stat status {};
  FileContents contents;
  std::string failure;
  if (fstat(fd, &status) != 0) {
    failure = "cannot read " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    failure = path + " is not a regular file";
  } else if (static_cast<std::size_t>(status.st_size) > limit) {
    failure = path + " is larger than " + std::to_string(limit) + " bytes";
  } else {
    // Taken before the first read, so a file modified while it is being read keeps its older stamp
    // here and Unchanged can notice the difference.
    contents.identity = IdentityOf(status);
    std::array<char, 1 << 16> chunk;
    for (;;) {
      const ssize_t got = read(fd, chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failure = "cannot read " + path + ": " + std::strerror(errno);
      // Ends the loop at the end of the file (0) as well as after an error, whose message is
      // already set.
      if (got <= 0) break;
      contents.bytes.append(chunk.data(), static_cast<std::size_t>(got));
      // The file may have grown since fstat, so the limit is checked again on what was really
      // read.
      if (contents.bytes.size() > limit) {
        failure = path + " is larger than " + std::to_string(limit) + " bytes";
        break;
      }
    }
  }
  close(fd);
  if (!failure.empty()) return failure;
  return contents;
}

// The written temporary must give back the bytes and decode as a node file.
std::optional<std::string> ReadBack(const TemporaryFile& file, const std::string& path, const std::string& bytes) {
  // The expected size is the limit: a longer file is refused while reading, a shorter one fails
  // the comparison below.
  auto written = ReadRegularFile(file.Name(), bytes.size());
  const auto* contents = std::get_if<FileContents>(&written);
  if (contents == nullptr) return "cannot write " + path + ": " + std::get<std::string>(written);
  const auto* data = reinterpret_cast<const unsigned char*>(contents->bytes.data());
  // The second test also stops bytes that were copied faithfully but do not form a node file.
  if (contents->bytes != bytes || !NodeFileRefusal(path, data, contents->bytes.size()).empty()) {
    return "cannot write " + path + ": the written file does not read back as written";
  }
  return std::nullopt;
}

std::optional<std::string> Unchanged(const MapSource& source) {
  auto now = ReadRegularFile(source.path, LARGEST_MAP);
  const auto* contents = std::get_if<FileContents>(&now);
  // Equal bytes are not enough: a file swapped for an identical copy has another identity. A
  // source that can no longer be read counts as changed too.
  if (contents == nullptr || contents->bytes != source.bytes || !(contents->identity == source.identity)) {
    return source.path + " changed on disk after it was read; nothing written";
  }
  return std::nullopt;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat status {};
  // lstat describes the link itself, where stat would follow it to its target.
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A device, a pipe, a folder or a link is never renamed over: only a
// missing file or a regular one may be replaced.
std::optional<std::string> Replaceable(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return std::nullopt;
  return "will not replace " + path + ": it is not a regular file";
}

// Writes, reads back, runs `before_rename`, renames.
template <typename BeforeRename>
std::optional<std::string> WriteChecked(const std::string& path, const std::string& bytes, BeforeRename before_rename) {
  if (auto refusal = Replaceable(path)) return refusal;
  TemporaryFile file(path);
  if (!file.Write(bytes.data(), bytes.size())) return file.Failure();
  if (auto failure = ReadBack(file, path, bytes)) return failure;
  // Runs last so that little time passes between the caller's check and the rename; a message from
  // it returns before Commit.
  if (auto failure = before_rename()) return failure;
  return file.Commit();
}

}  // namespace

std::variant<std::string, ReadFailure> ReadWholeFile(const std::string& path, std::size_t limit) {
  auto read = ReadRegularFile(path, limit);
  if (auto* failure = std::get_if<std::string>(&read)) return ReadFailure{*failure};
  // The bytes are moved out, since returning the member directly would copy the whole file.
  return std::move(std::get<FileContents>(read).bytes);
}

std::variant<MapSource, std::string> ReadMapToChange(const std::string& path) {
  auto read = ReadRegularFile(path, LARGEST_MAP);
  if (auto* failure = std::get_if<std::string>(&read)) return *failure;
  FileContents& contents = std::get<FileContents>(read);
  const auto* data = reinterpret_cast<const unsigned char*>(contents.bytes.data());
  std::string refusal = NodeFileRefusal(path, data, contents.bytes.size());
  if (!refusal.empty()) return refusal;
  return MapSource{path, std::move(contents.bytes), contents.identity};
}

std::optional<std::string> WriteChangedMap(const MapSource& source, const std::string& bytes,
                                           const MapDestination& destination) {
  if (!destination.in_place) {
    if (SameFile(source.path, destination.output)) {
      return "will not write over the input " + source.path + " (" + destination.output + " is the same file)";
    }
    // The source is checked even though it is not the file being replaced, so a result is not
    // written from outdated input.
    return WriteChecked(destination.output, bytes, [&] { return Unchanged(source); });
  }
  // Renaming over a link would replace the link and leave the file it points to as it was.
  if (IsSymbolicLink(source.path)) return source.path + " is a symbolic link; write the result elsewhere with -o";
  return WriteChecked(source.path, bytes, [&]() -> std::optional<std::string> {
    // This comes before the backup, so that source.bytes still match the disk when they are saved.
    // The backup in turn comes before the rename, so a failed backup leaves the map as it was.
    if (auto changed = Unchanged(source)) return changed;
    if (!destination.backup) return std::nullopt;
    if (auto refusal = Replaceable(source.path + ".bak")) return refusal;
    return WriteWholeFile(source.path + ".bak", source.bytes);
  });
}

std::optional<std::string> WriteNewMap(const std::string& path, const std::string& bytes, const std::string& input) {
  if (SameFile(input, path)) return "will not write over the input " + input + " (" + path + " is the same file)";
  // The input is not read again here, so there is nothing to check before the rename.
  return WriteChecked(path, bytes, [] { return std::optional<std::string>(); });
}

}  // namespace nodetools
