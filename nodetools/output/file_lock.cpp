// FILE.lock: made with O_CREAT | O_EXCL, holding "PID HOST" of its writer.
#include "output/file_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "output/path_names.h"
#include "output/removal_on_signal.h"

namespace nodetools {

namespace {

// A writer holds the lock for milliseconds (a node file is small); this
// leaves room for a slow disk and a few writers in a row.
constexpr auto LONGEST_WAIT = std::chrono::seconds(5);
constexpr auto LONGEST_PAUSE = std::chrono::milliseconds(50);

constexpr std::size_t LONGEST_NAME = NAME_MAX;
constexpr std::string_view LOCK_SUFFIX = ".lock";

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// FNV-1a: the same name always gives the same lock.
uint64_t NameHash(const std::string& name) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// Devices, FIFOs and sockets are written into directly, folders not at all.
bool NeedsNoLock(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// What a lock file found in the way says of its writer.
struct Holder {
  enum class State { gone, being_made, running, ended, unknown, foreign } state;
  long process = 0;
};

// Reads the lock without following a link or waiting on a FIFO.
Holder ReadHolder(const std::string& lock) {
  const int fd = open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {Holder::State::gone};
    return {errno == ELOOP ? Holder::State::foreign : Holder::State::unknown};
  }
  struct stat status {};
  char text[HOST_NAME_MAX + 32] = {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const ssize_t got = regular ? read(fd, text, sizeof text - 1) : -1;
  close(fd);
  if (!regular) return {Holder::State::foreign};
  if (got <= 0) return {got == 0 ? Holder::State::being_made : Holder::State::unknown};
  long process = 0;
  char host[HOST_NAME_MAX + 1] = {};
  if (std::sscanf(text, "%ld %64s", &process, host) != 2 || process <= 0 || process > INT_MAX) {
    return {Holder::State::foreign};
  }
  // Whether a process of another host runs cannot be told from here.
  if (host != HostName()) return {Holder::State::running, process};
  const bool ended = kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
  return {ended ? Holder::State::ended : Holder::State::running, process};
}

// Creates the lock and writes its holder; the created file's status, or errno.
std::variant<struct stat, int> Create(const std::string& lock) {
  // No stopping signal between the lock's creation and its place in the
  // table that removes it on one.
  const SignalsHeld held;
  const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  RemoveOnSignal(lock);
  const std::string holder = std::to_string(getpid()) + " " + HostName() + "\n";
  struct stat status {};
  const bool written = write(fd, holder.data(), holder.size()) == static_cast<ssize_t>(holder.size());
  const bool known = fstat(fd, &status) == 0;
  const int error = errno;
  close(fd);
  if (written && known) return status;
  unlink(lock.c_str());
  ForgetOnSignal(lock);
  return error == 0 ? EIO : error;
}

}  // namespace

std::string LockNameFor(const std::string& path) {
  int error = 0;
  const std::string target = FollowLinks(path, error);
  const std::string name = std::filesystem::path(target).filename().string();
  if (name.size() + LOCK_SUFFIX.size() <= LONGEST_NAME) return target + std::string(LOCK_SUFFIX);
  char hash[20];
  std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(NameHash(name)));
  const std::string cut = name.substr(0, LONGEST_NAME - LOCK_SUFFIX.size() - 17);
  return Folder(target) + "/" + cut + hash + std::string(LOCK_SUFFIX);
}

std::variant<FileLock, LockRefusal> FileLock::Take(const std::string& path) {
  if (NeedsNoLock(path)) return FileLock("", 0, 0);
  const std::string lock = LockNameFor(path);
  const auto give_up = std::chrono::steady_clock::now() + LONGEST_WAIT;
  for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, LONGEST_PAUSE)) {
    auto made = Create(lock);
    if (const auto* status = std::get_if<struct stat>(&made)) return FileLock(lock, status->st_dev, status->st_ino);
    if (const int error = std::get<int>(made); error != EEXIST)
      return LockRefusal{LockRefusal::Reason::unmakable, lock, 0, error};
    const Holder holder = ReadHolder(lock);
    if (holder.state == Holder::State::gone) continue;  // released meanwhile
    if (holder.state == Holder::State::ended) return LockRefusal{LockRefusal::Reason::stale, lock, holder.process};
    if (holder.state == Holder::State::foreign) return LockRefusal{LockRefusal::Reason::in_the_way, lock};
    if (std::chrono::steady_clock::now() >= give_up)
      return LockRefusal{LockRefusal::Reason::held, lock, holder.process};
    std::this_thread::sleep_for(pause);
  }
}

FileLock::FileLock(FileLock&& other) noexcept
    : name_(std::move(other.name_)), device_(other.device_), inode_(other.inode_) {
  other.name_.clear();
}

FileLock::~FileLock() {
  if (name_.empty()) return;
  const SignalsHeld held;
  // Only the file made: a person may have removed it and another writer made its own.
  struct stat status {};
  if (lstat(name_.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_) unlink(name_.c_str());
  ForgetOnSignal(name_);
}

bool FileLock::Covers(const std::string& path) const {
  if (name_.empty()) return NeedsNoLock(path);
  return LockKey(LockNameFor(path)) == LockKey(name_);
}

std::string LockKey(const std::string& lock) {
  char folder[PATH_MAX];
  if (realpath(Folder(lock).c_str(), folder) == nullptr) return lock;
  return std::string(folder) + "/" + std::filesystem::path(lock).filename().string();
}

}  // namespace nodetools
