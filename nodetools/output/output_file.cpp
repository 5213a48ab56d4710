// Output files: unnamed temporaries linked into place once complete, or
// special files written into directly.
#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <variant>

#include "output/path_names.h"
#include "output/removal_on_signal.h"

namespace nodetools {

namespace {

// Gives the unnamed file `fd` a fresh temporary name in `folder`; 0 or the error.
int LinkUnnamed(int fd, const std::string& folder, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; attempt++) {
    name = TemporaryName(folder, attempt);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    // Without /proc, only a process allowed to use AT_EMPTY_PATH can do it.
    if (errno == ENOENT && linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives `fd` the owner and group of the replaced file: root may give both;
// another user keeps at least the group when a member of it. Not being
// allowed is no failure (the new file is then the writer's, as with any editor).
void KeepOwner(int fd, uid_t owner, gid_t group) {
  [[maybe_unused]] const bool kept = fchown(fd, owner, group) == 0 || fchown(fd, static_cast<uid_t>(-1), group) == 0;
}

}  // namespace

OutputFile::OutputFile(const std::string& path, Durability durability) : synced_(durability == Durability::synced) {
  // Past a file-size limit a write then fails with EFBIG and is reported,
  // instead of the signal stopping the process.
  std::signal(SIGXFSZ, SIG_IGN);
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode)) {
      error_ = EISDIR;
      return;
    }
    direct_ = true;
    fd_ = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) error_ = errno;
    return;
  }
  target_ = FollowLinks(path, error_);
  if (error_ != 0) return;
  if (stat(target_.c_str(), &status) == 0) {
    replaced_mode_ = status.st_mode & 0777;
    replaced_owner_ = status.st_uid;
    replaced_group_ = status.st_gid;
  }
  OpenTemporary();
}

void OutputFile::OpenTemporary() {
  const std::string folder = Folder(target_);
  fd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd_ >= 0) return;
  // Kernels and file systems without unnamed temporaries say so in one of these.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    error_ = errno;
    return;
  }
  const SignalsHeld held;
  for (int attempt = 0; attempt < 100 && fd_ < 0; attempt++) {
    named_ = TemporaryName(folder, attempt);
    fd_ = open(named_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error_ = errno;
    named_.clear();
    return;
  }
  RemoveOnSignal(named_);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!named_.empty()) {
    unlink(named_.c_str());
    ForgetOnSignal(named_);
  }
}

bool OutputFile::Write(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    const ssize_t written = write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_ = written < 0 ? errno : EIO;
    } else {
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }
  return error_ == 0;
}

std::optional<std::string> OutputFile::Commit(const ReadBackCheck& check, const KeptFile* keep) {
  if (error_ == 0 && direct_) {
    if (close(fd_) != 0) error_ = errno;
    fd_ = -1;
  }
  if (error_ == 0 && !direct_) {
    if (synced_ && fsync(fd_) != 0) error_ = errno;
    if (error_ == 0 && replaced_mode_) KeepOwner(fd_, replaced_owner_, replaced_group_);
    if (error_ == 0 && replaced_mode_ && fchmod(fd_, *replaced_mode_) != 0) error_ = errno;
    if (error_ == 0 && check) {
      if (std::optional<std::string> refusal = Check(check)) return refusal;
    }
    if (error_ == 0) error_ = Publish(keep);
  }
  if (error_ != 0) return Reason();
  return std::nullopt;
}

std::optional<std::string> OutputFile::Check(const ReadBackCheck& check) {
  struct stat status {};
  if (fstat(fd_, &status) != 0) {
    error_ = errno;
    return Reason();
  }
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      return Reason();
    }
    got += static_cast<std::size_t>(n);
  }
  return check(bytes);
}

// The order makes a refused replacement leave the folder as it was: the
// kept file gets a temporary name first, the new file is renamed over its
// place, and only then does the kept one take its own name.
int OutputFile::Publish(const KeptFile* keep) {
  // No stopping signal from the temporary's name to the last rename.
  const SignalsHeld held;
  std::string name = named_;
  if (name.empty()) {
    if (const int error = LinkUnnamed(fd_, Folder(target_), name)) return error;
  }
  std::string kept;
  if (keep != nullptr) {
    auto made = KeepUnderTemporaryName(target_, keep->bytes);
    if (const int* error = std::get_if<int>(&made)) {
      keep_failed_ = true;
      if (named_.empty()) unlink(name.c_str());
      return *error;
    }
    kept = std::get<std::string>(made);
  }
  if (rename(name.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    if (named_.empty()) unlink(name.c_str());
    if (!kept.empty()) unlink(kept.c_str());
    return error;
  }
  if (!named_.empty()) ForgetOnSignal(named_);
  named_.clear();
  const int put = keep != nullptr ? PutKeptInPlace(*keep, kept) : 0;
  const int closed = close(fd_);
  fd_ = -1;
  if (put != 0) return put;
  return closed == 0 ? 0 : errno;
}

// Renames the kept file over keep.name; when that fails, back over the new
// file, as if nothing had happened.
int OutputFile::PutKeptInPlace(const KeptFile& keep, const std::string& kept) {
  if (rename(kept.c_str(), keep.name.c_str()) == 0) {
    unlink(kept.c_str());  // still there when keep.name was already a name of the replaced file
    return 0;
  }
  const int error = errno;
  keep_failed_ = true;
  if (rename(kept.c_str(), target_.c_str()) != 0) kept_at_ = kept;
  return error;
}

std::string OutputFile::Reason() const { return std::strerror(error_); }

std::optional<std::string> WriteWholeFile(const std::string& path, std::string_view bytes, const ReadBackCheck& check,
                                          Durability durability) {
  OutputFile file(path, durability);
  file.Write(bytes);
  return file.Commit(check);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

bool SameFileAsDescriptor(int fd, const std::string& path) {
  struct stat opened {
  }, named{};
  return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace nodetools
