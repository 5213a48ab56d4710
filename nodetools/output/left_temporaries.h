// Temporaries (".nodetools-PID-N.tmp", output/path_names.h) that a writer
// left in a folder when it was killed or crashed before removing them.
#pragma once

#include <string>
#include <vector>

namespace nodetools {

struct LeftTemporary {
  std::string name;  // the path removed
  long process = 0;  // the process that made it, no longer running
};

// Removes from `folder` every regular file named as a temporary of a
// process that is no longer running (a running one may be about to rename
// its own); those removed. A name that cannot be removed is left unsaid.
std::vector<LeftTemporary> RemoveLeftTemporaries(const std::string& folder);

}  // namespace nodetools
