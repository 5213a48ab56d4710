// A change of node files under a lock: the one lock -> read -> write
// sequence of every command that writes a map (edit, fix, merge).
//
// The calling sequence:
//
//   auto begun = MapChange::Begin("edit", file, destination);      // 1. lock
//   if (auto* failure = std::get_if<std::string>(&begun)) return Fail(*failure);
//   const MapChange& change = std::get<MapChange>(begun);
//   auto read = change.Read(file);                                  // 2. read
//   if (auto* failure = std::get_if<std::string>(&read)) return Fail(*failure);
//   const MapSource& source = std::get<MapSource>(read);
//   ... change the bytes; print what the command prints, and flush it ...
//   if (auto failure = change.Write(source, bytes, destination)) return Fail(*failure);  // 3. write
//
// 1. Begin takes the lock of the file the change writes (the map itself
//    with --in-place, else the output; merge locks the work tree's file
//    git names with --path), before anything is read, so that writers of
//    one map take turns: each reads what the one before wrote. It waits a
//    few seconds for another writer; a stale lock is named at once. A lock
//    that cannot be made at all (a read-only folder) is no failure here:
//    the write then reports why it cannot write. An empty name (fix
//    --dry-run, merge without --path) locks nothing.
// 2. Read reads any number of node files under that lock; it refuses one
//    that cannot be read, is not a regular file or is damaged.
// 3. Write writes the bytes for one source read in step 2, as
//    edit/map_file.h says: under the destination's lock (the one of step 1
//    when it covers the destination, however the name is spelt, else its
//    own), only when the source is still as read, through a temporary read
//    back before the rename, the old file kept as MAP.bak when asked.
//
// Errors: each step gives the one-line message of its failure, naming the
// file; the caller prints "nodetools CMD: MESSAGE" and exits 1. Nothing is
// written before step 3 succeeds, and a failed step 3 writes nothing
// either (but for what its message says). Each lock taken also removes the
// temporaries an ended writer left in that folder, and says so on
// standard error, one line each ("nodetools CMD: removed ..."). The lock
// goes with the MapChange, on every way out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "edit/map_file.h"
#include "output/file_lock.h"

namespace nodetools {

class MapChange {
 public:
  // Step 1: the lock for a change of `map` written to `destination`.
  static std::variant<MapChange, std::string> Begin(std::string_view command, const std::string& map,
                                                    const MapDestination& destination);
  // Step 2: the node file at `path`, read whole under the lock.
  std::variant<MapSource, std::string> Read(const std::string& path) const;
  // Step 3: `bytes` (a complete node file) for `source`, to `destination`.
  std::optional<std::string> Write(const MapSource& source, const std::string& bytes,
                                   const MapDestination& destination) const;

 private:
  MapChange(std::string_view command, std::optional<FileLock> lock) : command_(command), lock_(std::move(lock)) {}
  std::string command_;
  std::optional<FileLock> lock_;
};

}  // namespace nodetools
