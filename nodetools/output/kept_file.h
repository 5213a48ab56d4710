// The file an output replaces, kept under another name (a node file's
// MAP.bak): first under a fresh temporary name beside it, which the writer
// renames over the kept name only once the new file is in place, so that a
// refused replacement leaves no backup and no temporary behind.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace nodetools {

struct KeptFile {
  std::string name;        // where the replaced file goes; whatever that names is replaced, never followed or opened
  std::string_view bytes;  // the replaced file's bytes, for a copy where it cannot get a second name
};

// A fresh temporary name in the folder of `target` for the file itself (a
// hard link: the very file, its permission bits, owner and times), or, when
// that cannot be (no hard links there, a file of another user with
// protected hard links, too many links, another file system mounted on it,
// a sticky folder where the link could not be removed again), a new file
// holding `bytes` with the mode, times and (as far as allowed) the owner and
// group of `target`. The temporary's name, or errno.
std::variant<std::string, int> KeepUnderTemporaryName(const std::string& target, std::string_view bytes);

}  // namespace nodetools
