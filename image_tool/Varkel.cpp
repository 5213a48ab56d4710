// Varkel, the map image tool: draws <mapname>.bmp, a top view of the node
// graph of <mapname>.tzk, and with a start position colours what it reaches.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "NodeMachine.h"
#include "bitmap.h"
#include "build.h"
#include "fatal.h"
#include "map_image.h"
#include "stdout_check.h"

namespace {

// Decimal integer of a command-line word; never fails ("12.7" gives 12, a
// word gives 0) and saturates at the 32-bit limits.
int32_t ReadStartCoordinate(const char* word) {
  const long value = std::strtol(word, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Whether both names lead to one file (a symbolic or a hard link); false
// when either does not exist.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace

int main(int argc, char* argv[]) {
  std::printf("Varkel Version %s\nBy %s\n", Version, Contact);
  if (argc != 2 && argc != 4) FatalStop("Usage is %s mapname [x y]\n", argc > 0 ? argv[0] : "Varkel");
  load(argv[1], LOAD_FOR_IMAGE_TOOL);
  std::optional<tStartPosition> start;
  if (argc == 4) {
    start = tStartPosition{static_cast<float>(ReadStartCoordinate(argv[2])),
                           static_cast<float>(ReadStartCoordinate(argv[3]))};
  }
  DrawMapImage(start);
  // The picture's name may lead to the map itself: writing would destroy it.
  const std::string node_file = NodeFileName(argv[1]);
  if (SameFile(BitmapFileName(argv[1]), node_file)) {
    std::fprintf(stderr, "Varkel: will not write the image over the node file %s\n", node_file.c_str());
    FreeCanvas();
    FinishOutput();
    return 1;
  }
  const bool written = WriteDebugBitmap(argv[1]);
  const int status = FinishOutput();
  return written ? status : 1;
}
