// Reading a node file whole and writing a changed one through the output
// writer's temporary in the destination's folder.
#include "edit/map_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "NodeMachine.h"
#include "format/quoted_name.h"
#include "output/output_file.h"
#include "output/removal_on_signal.h"

namespace nodetools {

namespace {

// Bytes after the last record that a node file may carry and still be read.
constexpr std::size_t LARGEST_MAP = NODE_FILE_BYTES + (std::size_t{64} << 20);

// The one-line message of a refusal, naming the file.
std::string RefusalMessage(const std::string& path, const FileRefusal& refusal, std::size_t limit) {
  switch (refusal.reason) {
    case FileRefusal::Reason::not_regular:
      return QuotedName(path) + " is not a regular file";
    case FileRefusal::Reason::too_large:
      return QuotedName(path) + " is larger than " + std::to_string(limit) + " bytes";
    case FileRefusal::Reason::unreadable:
      break;
  }
  return "cannot read " + QuotedName(path) + ": " + std::strerror(refusal.error);
}

// The file's bytes and identity, or the message refusing it.
std::variant<FileContents, std::string> ReadNamedFile(const std::string& path, std::size_t limit) {
  auto read = ReadRegularFile(path, limit);
  if (auto* refusal = std::get_if<FileRefusal>(&read)) return RefusalMessage(path, *refusal, limit);
  return std::move(std::get<FileContents>(read));
}

std::optional<std::string> Unchanged(const MapSource& source) {
  auto now = ReadNamedFile(source.path, LARGEST_MAP);
  const auto* contents = std::get_if<FileContents>(&now);
  if (contents == nullptr || contents->bytes != source.bytes || !(contents->identity == source.identity)) {
    return QuotedName(source.path) + " changed on disk after it was read; nothing written";
  }
  return std::nullopt;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Keeps the map (still the file that was read) as `backup`: the old file
// itself under a second name, so its permission bits and times stay, put in
// place by a rename that replaces whatever `backup` named (a symbolic link
// is replaced, not followed). A file system without hard links gets a copy.
std::optional<std::string> KeepBackup(const MapSource& source, const std::string& backup) {
  const std::string folder = std::filesystem::path(backup).parent_path().string();
  const std::string temporary =
      (folder.empty() ? "." : folder) + "/.nodetools-" + std::to_string(getpid()) + "-backup.tmp";
  const SignalsHeld held;
  unlink(temporary.c_str());
  if (link(source.path.c_str(), temporary.c_str()) != 0) {
    if (auto why = WriteWholeFile(backup, source.bytes)) return "cannot write " + QuotedName(backup) + ": " + *why;
    return std::nullopt;
  }
  if (rename(temporary.c_str(), backup.c_str()) == 0) {
    unlink(temporary.c_str());  // still there when `backup` was already a name of the map
    return std::nullopt;
  }
  const int error = errno;
  unlink(temporary.c_str());
  return "cannot write " + QuotedName(backup) + ": " + std::strerror(error);
}

using Step = std::function<std::optional<std::string>()>;

// Writes `bytes` to `path` through the output writer; before the rename the
// temporary must read back as those bytes, a complete node file, then `step`
// runs (nothing is renamed if it fails). A device is written directly.
std::optional<std::string> WriteChecked(const std::string& path, const std::string& bytes, const Step& step) {
  const ReadBackCheck check = [&](std::string_view written) -> std::optional<std::string> {
    if (written != bytes || written.size() < NODE_FILE_BYTES) {
      return std::string("the written file does not read back as written");
    }
    return step ? step() : std::nullopt;
  };
  if (auto why = WriteWholeFile(path, bytes, check)) return "cannot write " + QuotedName(path) + ": " + *why;
  return std::nullopt;
}

}  // namespace

std::variant<std::string, ReadFailure> ReadWholeFile(const std::string& path, std::size_t limit) {
  auto read = ReadNamedFile(path, limit);
  if (auto* failure = std::get_if<std::string>(&read)) return ReadFailure{*failure};
  return std::move(std::get<FileContents>(read).bytes);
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

std::optional<std::string> WriteChangedMap(const MapSource& source, const std::string& bytes,
                                           const MapDestination& destination) {
  if (!destination.in_place) {
    if (SameFile(source.path, destination.output)) {
      return "will not write over the input " + QuotedName(source.path) + " (" + QuotedName(destination.output) +
             " is the same file)";
    }
    return WriteChecked(destination.output, bytes, [&] { return Unchanged(source); });
  }
  if (IsSymbolicLink(source.path)) {
    return QuotedName(source.path) + " is a symbolic link; write the result elsewhere with -o";
  }
  return WriteChecked(source.path, bytes, [&]() -> std::optional<std::string> {
    if (auto changed = Unchanged(source)) return changed;
    if (!destination.backup) return std::nullopt;
    return KeepBackup(source, source.path + ".bak");
  });
}

std::optional<std::string> WriteNewMap(const std::string& path, const std::string& bytes, const std::string& input) {
  if (SameFile(input, path)) {
    return "will not write over the input " + QuotedName(input) + " (" + QuotedName(path) + " is the same file)";
  }
  return WriteChecked(path, bytes, {});
}

}  // namespace nodetools
