// Temporary files renamed into place, for pictures and pages.
#include "output/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace nodetools {

TemporaryFile::TemporaryFile(const std::string& path) : path_(path) {
  for (int attempt = 0; attempt < 100 && fd_ < 0; attempt++) {
    name_ = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd_ = open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) error_ = errno;
  created_ = fd_ >= 0;
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) close(fd_);
  if (created_ && !committed_) unlink(name_.c_str());
}

bool TemporaryFile::Write(const char* data, std::size_t size) {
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

std::optional<std::string> TemporaryFile::Commit() {
  if (error_ == 0 && close(fd_) != 0) error_ = errno;
  fd_ = -1;
  if (error_ == 0 && rename(name_.c_str(), path_.c_str()) != 0) error_ = errno;
  if (error_ != 0) return Failure();
  committed_ = true;
  return std::nullopt;
}

std::string TemporaryFile::Failure() const { return "cannot write " + path_ + ": " + std::strerror(error_); }

std::optional<std::string> WriteWholeFile(const std::string& path, const std::string& bytes) {
  TemporaryFile file(path);
  file.Write(bytes.data(), bytes.size());
  return file.Commit();
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace nodetools
