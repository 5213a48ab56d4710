// Output files of the commands: written under a temporary name beside their
// place and renamed into it once complete, so that a failure leaves no
// partial file behind and never damages the file that was there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace nodetools {

// A file opened under a fresh name beside `path`; removed unless committed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& path);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Appends bytes; false once any write has failed.
  bool Write(const char* data, std::size_t size);
  // Closes the file and renames it over `path`; the message on failure.
  std::optional<std::string> Commit();
  // "cannot write PATH: reason".
  std::string Failure() const;
  bool Good() const { return error_ == 0; }

 private:
  std::string path_, name_;
  int fd_ = -1;
  int error_ = 0;
  bool created_ = false;
  bool committed_ = false;
};

// Writes `bytes` to `path` through a temporary file; the message on failure.
std::optional<std::string> WriteWholeFile(const std::string& path, const std::string& bytes);

// Whether the two names lead to one existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace nodetools
