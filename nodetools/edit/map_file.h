// Node files that the commands change: read whole with what identifies them
// on disk, and written back only when safe: never over the input by
// accident, one writer of a file at a time (its lock, output/file_lock.h),
// not when the input changed meanwhile, read back before the rename, the
// old file kept as a backup when replaced in place. Every command that
// writes a node file writes it through WriteChangedMap (in the sequence of
// edit/map_change.h) or WriteNewMap.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "output/file_lock.h"
#include "platform/regular_file.h"

namespace nodetools {

struct MapSource {
  std::string path;
  std::string bytes;  // every byte of the file, those after the last record included
  FileIdentity identity;
};

// The node file at `path`, or the message refusing it: it cannot be read,
// is not a regular file, or is damaged as `nodetools check` says.
std::variant<MapSource, std::string> ReadMapToChange(const std::string& path);

// The bytes of a regular file of at most `limit` bytes (with what identifies
// it), or the message saying why not.
std::variant<FileContents, std::string> ReadWholeFile(const std::string& path, std::size_t limit);

struct MapDestination {
  std::string output;     // with in_place false: the file to write
  bool in_place = false;  // replace the source itself
  bool backup = true;     // with in_place: keep the old file as PATH.bak
};

// The lock of the file that a change of the map `map` writes (the map
// itself with --in-place, else the output), taken before the map is read
// so that writers of one map take turns: each reads what the one before
// wrote. The message when another writer holds it (after a few seconds'
// wait) or a stale lock is in the way; nothing when it cannot be made at
// all (a read-only folder), which the write then reports if there is one.
std::variant<std::optional<FileLock>, std::string> LockToChange(const std::string& map,
                                                                const MapDestination& destination);

// Writes `bytes` (a complete node file) for `source` to the destination;
// the message when nothing was written. In place, a symbolic link or a file
// of more than one name (hard links) is refused. Under the destination's lock
// (`held`, when it is that lock, else taken here) the source is read again
// and must be as it was read.
std::optional<std::string> WriteChangedMap(const MapSource& source, const std::string& bytes,
                                           const MapDestination& destination, const FileLock* held = nullptr);

// Writes `bytes` (a complete node file) to `path`, a new file or one to
// replace, under its lock, read back before the rename; `input` names a
// file it must not be.
std::optional<std::string> WriteNewMap(const std::string& path, const std::string& bytes, const std::string& input);

}  // namespace nodetools
