// The canvas and its BMP writer.
#include "bitmap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fatal.h"

uint8_t* bmp_buffer = nullptr;
int64_t canvas_row_bytes = CANVAS_SIDE;

namespace {

constexpr uint32_t PALETTE_ENTRIES = 256;

// Palette entries 0 to 35 in file byte order (blue, green, red, reserved);
// entries 36 to 255 are black. 14 to 19 are the greys the shading steps
// through; 20 to 35 the blue-to-green ramp of the reachability colouring.
constexpr uint8_t PALETTE[36][4] = {
    {0, 0, 0, 0},       {255, 255, 255, 0}, {128, 128, 128, 0}, {192, 192, 192, 0}, {128, 0, 0, 0},
    {255, 0, 0, 0},     {128, 128, 0, 0},   {255, 255, 0, 0},   {0, 128, 0, 0},     {0, 255, 0, 0},
    {0, 0, 128, 0},     {0, 0, 128, 0},     {128, 0, 128, 0},   {128, 0, 128, 0},   {255, 255, 255, 0},
    {239, 239, 239, 0}, {223, 223, 223, 0}, {207, 207, 207, 0}, {191, 191, 191, 0}, {175, 175, 175, 0},
    {255, 0, 0, 0},     {239, 16, 0, 0},    {223, 32, 0, 0},    {207, 48, 0, 0},    {191, 64, 0, 0},
    {175, 80, 0, 0},    {159, 96, 0, 0},    {143, 112, 0, 0},   {127, 128, 0, 0},   {111, 144, 0, 0},
    {95, 160, 0, 0},    {79, 176, 0, 0},    {63, 192, 0, 0},    {47, 208, 0, 0},    {31, 224, 0, 0},
    {15, 240, 0, 0},
};

struct tHeaderField {
  uint32_t width;  // bytes
  uint32_t value;
};

// File header (after "BM") and information header, in file order.
constexpr tHeaderField HEADER_FIELDS[] = {
    {4, BITMAP_HEADER_BYTES + CANVAS_BYTES},  // file size
    {2, 0},                                   // reserved
    {2, 0},                                   // reserved
    {4, BITMAP_HEADER_BYTES},                 // offset of the pixel data
    {4, 40},                                  // size of the information header
    {4, CANVAS_SIDE},                         // width
    {4, CANVAS_SIDE},                         // height, positive: rows bottom-up
    {2, 1},                                   // colour planes
    {2, 8},                                   // bits per pixel
    {4, 0},                                   // no compression
    {4, CANVAS_BYTES},                        // size of the pixel data
    {4, 0},                                   // horizontal resolution
    {4, 0},                                   // vertical resolution
    {4, PALETTE_ENTRIES},                     // colours in the palette
    {4, PALETTE_ENTRIES},                     // important colours
};

}  // namespace

void FreeCanvas() {
  std::free(bmp_buffer);
  bmp_buffer = nullptr;
  canvas_row_bytes = CANVAS_SIDE;
}

// Row 0 stays; every other row moves up, the top one first, and back down,
// the bottom one first, so that no row is overwritten before it moves.
void SpreadCanvasRows() {
  if (bmp_buffer == nullptr || canvas_row_bytes == PADDED_ROW_BYTES) return;
  for (int64_t row = CANVAS_SIDE - 1; row > 0; row--) {
    std::memmove(bmp_buffer + row * PADDED_ROW_BYTES, bmp_buffer + row * CANVAS_SIDE, CANVAS_SIDE);
  }
  canvas_row_bytes = PADDED_ROW_BYTES;
}

void PackCanvasRows() {
  if (bmp_buffer == nullptr || canvas_row_bytes == CANVAS_SIDE) return;
  for (int64_t row = 1; row < CANVAS_SIDE; row++) {
    std::memmove(bmp_buffer + row * CANVAS_SIDE, bmp_buffer + row * PADDED_ROW_BYTES, CANVAS_SIDE);
  }
  canvas_row_bytes = CANVAS_SIDE;
}

void InitDebugBitmap() {
  FreeCanvas();
  bmp_buffer = static_cast<uint8_t*>(std::malloc(CANVAS_BLOCK_BYTES));
  if (bmp_buffer == nullptr) {
    FatalStop("InitDebugBitmap(): unable to allocate %d kbytes for BMP buffer!\n",
              static_cast<int>(CANVAS_BYTES / 1024));
  }
  std::memset(bmp_buffer, BACKGROUND_INDEX, CANVAS_BYTES);
}

void FormatBitmapHeader(uint8_t (&header)[BITMAP_HEADER_BYTES]) {
  uint8_t* p = header;
  *p++ = 'B';
  *p++ = 'M';
  for (const tHeaderField& field : HEADER_FIELDS) {
    for (uint32_t b = 0; b < field.width; b++) *p++ = static_cast<uint8_t>(field.value >> (8 * b));
  }
  std::memset(p, 0, std::size_t{PALETTE_ENTRIES} * 4);
  std::memcpy(p, PALETTE, sizeof PALETTE);
}

std::string BitmapFileName(const char* mapname) { return std::string(mapname) + ".bmp"; }

bool WriteDebugBitmap(const char* mapname) {
  if (bmp_buffer == nullptr) {
    std::fputs("WriteDebugBitmap(): function called with NULL BMP buffer!\n", stderr);
    return true;
  }
  const std::string filename = BitmapFileName(mapname);
  std::FILE* file = std::fopen(filename.c_str(), "wb");
  if (file == nullptr) {
    std::fputs("TELU: WriteDebugBitmap(): unable to open BMP file!\n", stderr);
    FreeCanvas();
    return false;
  }
  // Unbuffered: the headers and the canvas leave in one write each.
  std::setvbuf(file, nullptr, _IONBF, 0);
  uint8_t header[BITMAP_HEADER_BYTES];
  FormatBitmapHeader(header);
  bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                 std::fwrite(bmp_buffer, 1, CANVAS_BYTES, file) == CANVAS_BYTES;
  written = std::fclose(file) == 0 && written;
  FreeCanvas();
  if (!written) std::fprintf(stderr, "WriteDebugBitmap(): unable to write BMP file %s!\n", filename.c_str());
  return written;
}
