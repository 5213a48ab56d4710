// The lock -> read -> write sequence over map_file's steps, and the
// temporaries of ended writers removed where a lock is taken.
#include "edit/map_change.h"

#include <cstdio>

#include "format/quoted_name.h"
#include "output/left_temporaries.h"
#include "output/path_names.h"

namespace nodetools {

namespace {

const std::string& TargetOf(const std::string& map, const MapDestination& destination) {
  return destination.in_place ? map : destination.output;
}

// The lock of the file `map` changed to `destination` writes, with the
// temporaries an ended writer left beside that file removed and said.
std::variant<std::optional<FileLock>, std::string> Lock(std::string_view command, const std::string& map,
                                                        const MapDestination& destination) {
  auto taken = LockToChange(map, destination);
  const auto* lock = std::get_if<std::optional<FileLock>>(&taken);
  if (lock == nullptr || !lock->has_value() || (*lock)->Name().empty()) return taken;
  int error = 0;
  const std::string folder = Folder(FollowLinks(TargetOf(map, destination), error));
  for (const LeftTemporary& left : RemoveLeftTemporaries(folder)) {
    std::fprintf(stderr, "nodetools %.*s: removed %s, a temporary left by process %ld, which is no longer running\n",
                 static_cast<int>(command.size()), command.data(), QuotedName(left.name).c_str(), left.process);
  }
  return taken;
}

}  // namespace

std::variant<MapChange, std::string> MapChange::Begin(std::string_view command, const std::string& map,
                                                      const MapDestination& destination) {
  auto taken = Lock(command, map, destination);
  if (auto* refusal = std::get_if<std::string>(&taken)) return std::move(*refusal);
  return MapChange(command, std::move(std::get<std::optional<FileLock>>(taken)));
}

std::variant<MapSource, std::string> MapChange::Read(const std::string& path) const { return ReadMapToChange(path); }

std::optional<std::string> MapChange::Write(const MapSource& source, const std::string& bytes,
                                            const MapDestination& destination) const {
  if (lock_ && lock_->Covers(TargetOf(source.path, destination))) {
    return WriteChangedMap(source, bytes, destination, &*lock_);
  }
  auto taken = Lock(command_, source.path, destination);
  if (auto* refusal = std::get_if<std::string>(&taken)) return *refusal;
  const std::optional<FileLock>& own = std::get<std::optional<FileLock>>(taken);
  return WriteChangedMap(source, bytes, destination, own ? &*own : nullptr);
}

}  // namespace nodetools
