// Writers of one file take turns. Each holds FILE.lock, a file created
// exclusively beside it (as version-control tools lock their index), while
// it reads, checks and replaces the file, and removes it on every way out:
// its end, a failure, and SIGINT, SIGTERM or SIGHUP. A writer that finds
// the lock waits a few seconds for it, then gives up; a lock whose process
// is no longer running (left by SIGKILL or a crash) is named as stale at
// once and left for a person to remove.
#pragma once

#include <sys/types.h>

#include <string>
#include <variant>

namespace nodetools {

// Why the lock of a file was not taken.
struct LockRefusal {
  enum class Reason {
    held,        // another writer still held it after the wait (`holder` 0 when it does not say which)
    stale,       // it names a process of this host that is no longer running
    in_the_way,  // the name is taken by something that is no lock of ours
    unmakable,   // it could not be created: `error` holds errno (a read-only folder)
  } reason;
  std::string lock;  // the lock file's name
  long holder = 0;   // the process the lock names
  int error = 0;
};

// The held lock of one file; removed when it goes. A file that needs no
// lock (a device, FIFO or socket, which is written into directly, or a
// folder, which cannot be written) gets one that holds nothing.
class FileLock {
 public:
  static std::variant<FileLock, LockRefusal> Take(const std::string& path);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

  // The lock file; empty when nothing is held.
  const std::string& Name() const { return name_; }
  // Whether this is the lock that writing `path` takes, however `path`
  // is spelt (another relative or an absolute name, a symbolic link).
  bool Covers(const std::string& path) const;

 private:
  FileLock(std::string name, dev_t device, ino_t inode) : name_(std::move(name)), device_(device), inode_(inode) {}
  std::string name_;
  dev_t device_ = 0;  // the lock file made, so that only it is removed
  ino_t inode_ = 0;
};

// The lock file of `path`: beside the file its links lead to, "NAME.lock"
// (a name too long for that is cut and given a hash of the whole name).
std::string LockNameFor(const std::string& path);

// One name for every spelling of a lock ("m.tzk.lock", "./m.tzk.lock", an
// absolute name, a name through a linked folder): its folder resolved.
std::string LockKey(const std::string& lock);

}  // namespace nodetools
