// Names the writers of output files share: the folder of a file, the file a
// chain of symbolic links ends at, and the short temporary names they make
// beside their target.
#pragma once

#include <string>

namespace nodetools {

// The folder that holds `path` ("." for a bare name).
std::string Folder(const std::string& path);

// `path` with the symbolic links of its last name followed, however many
// (the file they end at need not exist); ELOOP in `error` for a cycle.
std::string FollowLinks(std::string path, int& error);

// A short name in `folder` (short, so that any output name still fits),
// ".nodetools-PID-ATTEMPT.tmp"; the caller makes it exclusively.
std::string TemporaryName(const std::string& folder, int attempt);

}  // namespace nodetools
