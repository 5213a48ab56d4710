// Fuzz target: Varkel's whole run on an arbitrary node file: loader, frame,
// canvas, base layers, the reachability walk and the image bytes.
//
// The bytes after the 327,684 of a node file (which the loader ignores)
// choose the start position of the walk:
//   none          the position of slot 0
//   1 byte        no start position (a run without the walk)
//   2 to 7 bytes  the position of the slot named by the first two bytes
//                 (little-endian, modulo 4096), so that starts hit nodes
//   8 or more     two little-endian 32-bit integers, x and y, as if typed
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "NodeMachine.h"
#include "bitmap.h"
#include "fatal_stop.h"
#include "harness.h"
#include "map_image.h"

namespace {

// <directory>/image.bmp is a symbolic link to /dev/null: the writer runs
// completely without costing a 4 MiB file per input.
std::string image_directory;
std::string image_map;

void RemoveImageDirectory() {
  std::remove((image_map + ".bmp").c_str());
  std::remove(image_directory.c_str());
}

void MakeImageDirectory() {
  char pattern[] = "/tmp/varkel-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  image_directory = pattern;
  image_map = image_directory + "/image";
  if (symlink("/dev/null", (image_map + ".bmp").c_str()) != 0) std::abort();
  std::atexit(RemoveImageDirectory);
}

uint32_t Word(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A world coordinate as a person would type it: the integer part,
// saturated at the 32-bit limits; what is not a number reads as 0.
float TypedCoordinate(float value) {
  if (std::isnan(value)) return 0.0f;
  if (value >= 2147483647.0f) return static_cast<float>(INT32_MAX);
  if (value <= -2147483648.0f) return static_cast<float>(INT32_MIN);
  return static_cast<float>(static_cast<int32_t>(value));
}

std::optional<tStartPosition> StartPosition(const uint8_t* data, std::size_t size) {
  const uint8_t* tail = data + NODE_FILE_BYTES;
  const std::size_t tail_size = size - NODE_FILE_BYTES;
  if (tail_size == 1) return std::nullopt;
  if (tail_size >= 8) {
    return tStartPosition{static_cast<float>(static_cast<int32_t>(Word(tail))),
                          static_cast<float>(static_cast<int32_t>(Word(tail + 4)))};
  }
  const int32_t slot = tail_size == 0 ? 0 : (tail[0] | tail[1] << 8) % NODE_SLOTS;
  return tStartPosition{TypedCoordinate(Nodes[slot].origin.x), TypedCoordinate(Nodes[slot].origin.y)};
}

// A stop during drawing must name an index that really is off the canvas.
void CheckStop(const FuzzFatalStop& stop) {
  if (stop.message.starts_with("Node file fuzz.tzk ")) return;
  const char prefix[] = "DrawLineInDebugBitmap(): bad BMP buffer index ";
  FUZZ_CHECK(stop.message.starts_with(prefix));
  const long long index = std::strtoll(stop.message.c_str() + sizeof prefix - 1, nullptr, 10);
  FUZZ_CHECK(index < 0 || index >= static_cast<long long>(CANVAS_BYTES));
  FUZZ_CHECK(stop.message.ends_with(" (range 0 - 4194304)\n"));
}

void Run(const uint8_t* data, std::size_t size) {
  LoadFromBytes("fuzz.tzk", data, size, LOAD_FOR_IMAGE_TOOL);
  DrawMapImage(StartPosition(data, size));

  uint8_t header[BITMAP_HEADER_BYTES];
  FormatBitmapHeader(header);
  FUZZ_CHECK(header[0] == 'B' && header[1] == 'M');
  FUZZ_CHECK(Word(header + 2) == BITMAP_HEADER_BYTES + CANVAS_BYTES);
  FUZZ_CHECK(WriteDebugBitmap(image_map.c_str()));
  FUZZ_CHECK(bmp_buffer == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QuietStandardOutput();
  MakeImageDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  try {
    Run(data, size);
  } catch (const FuzzFatalStop& stop) {
    CheckStop(stop);
    // The programs end here; the fuzzer goes on, so the canvas goes.
    FreeCanvas();
  }
  return 0;
}
