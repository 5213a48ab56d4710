// The one writer of every nodetools output file (pictures, pages, node
// files). A regular file (or none yet) is written under a temporary without
// a name, in the folder of the file it replaces, and takes its place only
// once complete: a failure or a signal leaves nothing behind and never
// damages the file that was there. A device, FIFO or socket is written into
// directly, as other tools do. A symbolic link is followed and its target
// replaced. The file replaced can be kept under another name (a backup).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "output/kept_file.h"

namespace nodetools {

// Looks at the complete bytes of a temporary as read back from the disk,
// before they take their place: the message that refuses them, or nothing.
using ReadBackCheck = std::function<std::optional<std::string>(std::string_view bytes)>;

// Whether a file is flushed to the disk before it takes its place. Every
// file is; only a run's output that replaces nothing but that run's own
// earlier output (the pages of a pack) may skip it: a crash of the system
// can then leave it empty, and running again makes it anew.
enum class Durability { synced, regenerable };

// An output file being written; nothing happens to `path` unless committed.
class OutputFile {
 public:
  // Sets SIGXFSZ to be ignored for the whole process (and keeps it so), so
  // that a write past a file-size limit fails with EFBIG and is reported
  // instead of the signal ending the process.
  explicit OutputFile(const std::string& path, Durability durability = Durability::synced);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends bytes; false once any write has failed.
  bool Write(const char* data, std::size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Finishes the file: a temporary is flushed to the disk (unless it is
  // regenerable), read back and
  // given to `check` (when set), then renamed over its place, keeping the
  // permission bits of the file it replaces (and its owner and group, as
  // far as the process may give them). A file written directly has
  // nothing to read back: `check` is not called. On failure, why: the
  // system's reason ("No space left on device") or the check's message;
  // the caller names the file ("cannot write NAME: why").
  // With `keep`, the file replaced goes to keep->name once the new one has
  // taken its place; when it cannot, the old file is put back, the new one
  // is gone, and KeepFailed tells so (the reason is then about keep->name).
  // Nothing but the file and keep->name changes, and neither unless both do.
  std::optional<std::string> Commit(const ReadBackCheck& check = {}, const KeptFile* keep = nullptr);
  // The reason of the first failure ("Permission denied").
  std::string Reason() const;
  bool Good() const { return error_ == 0; }
  // Whether Commit failed at keeping the replaced file under keep->name.
  bool KeepFailed() const { return keep_failed_; }
  // Set when the new file took its place but the old one could be neither
  // kept nor put back: the temporary name it is left under.
  const std::string& KeptAt() const { return kept_at_; }

 private:
  void OpenTemporary();
  std::optional<std::string> Check(const ReadBackCheck& check);
  int Publish(const KeptFile* keep);
  int PutKeptInPlace(const KeptFile& keep, const std::string& kept);

  std::string target_;  // the file that takes the bytes: the path with its links followed
  std::string named_;   // the temporary's name when the file system has no unnamed ones
  int fd_ = -1;
  int error_ = 0;
  bool direct_ = false;
  bool synced_ = true;
  bool keep_failed_ = false;
  std::string kept_at_;
  std::optional<mode_t> replaced_mode_;  // permission bits of the file being replaced
  uid_t replaced_owner_ = 0;             // and its owner and group, kept where allowed
  gid_t replaced_group_ = 0;
};

// Writes `bytes` to `path` as OutputFile does; why it failed, as Commit.
std::optional<std::string> WriteWholeFile(const std::string& path, std::string_view bytes,
                                          const ReadBackCheck& check = {}, Durability durability = Durability::synced);

// Whether the two names lead to one existing file.
bool SameFile(const std::string& a, const std::string& b);
// Whether the open descriptor `fd` (standard output, 1) is the file `path` leads to.
bool SameFileAsDescriptor(int fd, const std::string& path);

}  // namespace nodetools
