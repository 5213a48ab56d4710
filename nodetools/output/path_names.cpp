// Folder, link and temporary names of the output writers.
#include "output/path_names.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace nodetools {

std::string Folder(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

std::string FollowLinks(std::string path, int& error) {
  for (int hops = 0; hops < 40; hops++) {
    struct stat status {};
    // A name that is no link, or that lstat cannot read, ends the chain with `error` untouched, so
    // a file yet to be made passes.
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    // A result that fills the buffer may have been cut short, so such a link is left unfollowed.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return path;
    const std::string link(target, static_cast<std::size_t>(length));
    // A relative link counts from the folder holding the link: "a/b" pointing to "../c" becomes
    // "a/../c".
    path = link.front() == '/' ? link : Folder(path) + "/" + link;
  }
  error = ELOOP;
  return path;
}

std::string TemporaryName(const std::string& folder, int attempt) {
  return folder + "/.nodetools-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

}  // namespace nodetools
