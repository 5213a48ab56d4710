// A second name for the replaced file, or a faithful copy of it.
#include "output/kept_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "output/path_names.h"

namespace nodetools {

namespace {

// In a sticky folder only the owner of a file (or of the folder) may remove
// a name of it: a link made there to another user's file would stay.
bool LinkWouldStay(const std::string& folder, const struct stat& file) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0 || (status.st_mode & S_ISVTX) == 0) return false;
  const uid_t self = geteuid();
  return self != 0 && self != status.st_uid && self != file.st_uid;
}

int LinkFresh(const std::string& target, const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < 100; attempt++) {
    name = TemporaryName(folder, attempt);
    if (link(target.c_str(), name.c_str()) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// `bytes` into the new file `fd`, given the mode, owner (where allowed) and
// times of `like`; 0 or errno.
int FillCopy(int fd, std::string_view bytes, const struct stat& like) {
  if (const int error = WriteAll(fd, bytes)) return error;
  // Not being allowed to give the owner is no failure, as for the new file.
  [[maybe_unused]] const bool kept =
      fchown(fd, like.st_uid, like.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), like.st_gid) == 0;
  const struct timespec times[2] = {like.st_atim, like.st_mtim};
  if (fchmod(fd, like.st_mode & 07777) != 0 || futimens(fd, times) != 0 || fsync(fd) != 0) return errno;
  return 0;
}

// A new file made exclusively (so nothing in the way is followed or opened).
int CopyFresh(std::string_view bytes, const struct stat& like, const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < 100; attempt++) {
    name = TemporaryName(folder, attempt);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    int error = FillCopy(fd, bytes, like);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) unlink(name.c_str());
    return error;
  }
  return EEXIST;
}

}  // namespace

std::variant<std::string, int> KeepUnderTemporaryName(const std::string& target, std::string_view bytes) {
  const std::string folder = Folder(target);
  struct stat status {};
  if (stat(target.c_str(), &status) != 0) return errno;
  std::string name;
  if (!LinkWouldStay(folder, status) && LinkFresh(target, folder, name) == 0) return name;
  if (const int error = CopyFresh(bytes, status, folder, name)) return error;
  return name;
}

}  // namespace nodetools
