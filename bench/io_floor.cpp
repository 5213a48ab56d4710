// The I/O floor of the map tools: reads <map>.tzk in one block and writes a
// file of an image's size, <map>.floor.bmp, from a filled buffer; with
// --read-only it stops after the read, with --copy it writes the node file's
// bytes back as <map>.floor.tzk (the floor of the commands that change
// maps); --safe-copy writes them as a command that changes a map must: to a
// temporary in the same folder, synced to the disk, then renamed over
// <map>.floor.tzk. Timings of the tools are set against this program's.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t NODE_FILE_BYTES = 4 + 4096 * 80;
constexpr std::size_t IMAGE_FILE_BYTES = 14 + 40 + 256 * 4 + 2048 * 2048;

bool ReadNodeFile(const std::string& name, std::vector<unsigned char>& buffer) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return false;
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
  std::fclose(file);
  return got == buffer.size();
}

// The image bytes really sit in memory, as they must in any program that
// produces them, so the floor's resident size includes them.
bool WriteBytes(const std::string& name, const std::vector<unsigned char>& image) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  std::setvbuf(file, nullptr, _IONBF, 0);  // the whole file in one write
  const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
  return std::fclose(file) == 0 && written;
}

// The bytes to a temporary beside `name`, fsync, rename: what a crash
// cannot turn into a half-written map.
bool WriteBytesSafely(const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::string temporary = name + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
  return close(fd) == 0 && written && std::rename(temporary.c_str(), name.c_str()) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool read_only = argc == 3 && std::strcmp(argv[1], "--read-only") == 0;
  const bool copy = argc == 3 && std::strcmp(argv[1], "--copy") == 0;
  const bool safe_copy = argc == 3 && std::strcmp(argv[1], "--safe-copy") == 0;
  if (argc != 2 && !read_only && !copy && !safe_copy) {
    std::fprintf(stderr, "Usage: io_floor [--read-only | --copy | --safe-copy] map\n");
    return 2;
  }
  const std::string map = argv[argc - 1];
  std::vector<unsigned char> nodes(NODE_FILE_BYTES);
  if (!ReadNodeFile(map + ".tzk", nodes)) {
    std::fprintf(stderr, "io_floor: cannot read %s.tzk\n", map.c_str());
    return 1;
  }
  if (read_only) return 0;
  if (copy || safe_copy) {
    if (copy ? WriteBytes(map + ".floor.tzk", nodes) : WriteBytesSafely(map + ".floor.tzk", nodes)) return 0;
    std::fprintf(stderr, "io_floor: cannot write %s.floor.tzk\n", map.c_str());
    return 1;
  }
  if (!WriteBytes(map + ".floor.bmp", std::vector<unsigned char>(IMAGE_FILE_BYTES, 14))) {
    std::fprintf(stderr, "io_floor: cannot write %s.floor.bmp\n", map.c_str());
    return 1;
  }
  return 0;
}
