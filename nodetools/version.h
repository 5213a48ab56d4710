// What `nodetools --version` prints: the release and where the program was
// built from.
#pragma once

#include <string>

namespace nodetools {

// Both written at each build by cmake/build_origin.cmake: the project's
// version, and "commit <hash>" (with ", with uncommitted changes" when the
// tree differed from it) or "built outside a git checkout".
extern const char RELEASE[];
extern const char BUILD_ORIGIN[];

inline std::string VersionLine() { return std::string("nodetools ") + RELEASE + " (" + BUILD_ORIGIN + ")"; }

}  // namespace nodetools
