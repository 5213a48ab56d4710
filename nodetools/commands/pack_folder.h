// The folder a pack's index and pages go to: made when missing, refused
// when it holds anything an earlier run did not write. A run's list of the
// files it writes (its manifest) lies in the folder, so that the next run
// knows what it may replace.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nodetools {

inline constexpr const char* PACK_MANIFEST = ".nodetools-view";

// The files an earlier run listed (none for a new or empty folder); the
// message that refuses the folder.
std::variant<std::vector<std::string>, std::string> OpenPackFolder(const std::string& folder);

// Writes the manifest listing `names`; why it failed.
std::optional<std::string> WritePackManifest(const std::string& folder, const std::vector<std::string>& names);

// Removes the files of `earlier` that `now` does not list; the first that
// could not be removed, with why.
std::optional<std::string> RemoveLeftOver(const std::string& folder, const std::vector<std::string>& earlier,
                                          const std::vector<std::string>& now);

}  // namespace nodetools
