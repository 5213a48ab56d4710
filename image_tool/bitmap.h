// The canvas: 2048 x 2048 palette indices in one heap block, row 0 at the
// bottom, pixels and pixel indices and whether they lie on it, and its
// writer as an uncompressed 8-bit BMP with a fixed palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "NodeMachine.h"

constexpr std::size_t CANVAS_BYTES = static_cast<std::size_t>(CANVAS_SIDE) * CANVAS_SIDE;
constexpr uint8_t BACKGROUND_INDEX = 14;
// File header, information header and palette in front of the pixel data.
constexpr std::size_t BITMAP_HEADER_BYTES = 14 + 40 + 256 * 4;

// A pixel position; columns and rows may lie off the canvas.
struct tPixel {
  int64_t column;
  int64_t row;
};

// A pixel whose column and row both lie on the canvas.
inline bool PixelOnCanvas(tPixel p) {
  return p.column >= 0 && p.column < CANVAS_SIDE && p.row >= 0 && p.row < CANVAS_SIDE;
}

// The index of a pixel is row * 2048 + column. An index from 0 to 4194303
// lies on the canvas even when its pixel does not: a column off the
// canvas wraps into the row before or after.
constexpr int64_t CANVAS_INDICES = static_cast<int64_t>(CANVAS_BYTES);
inline bool IndexOnCanvas(int64_t index) { return index >= 0 && index < CANVAS_INDICES; }

// The canvas block: while the rows are packed, byte `index` is the pixel of
// that index (CanvasPixel finds it in either layout); null whenever no
// canvas exists.
extern uint8_t* bmp_buffer;

// While a large layer of lines is drawn, the rows lie 2112 bytes (2048 +
// 64) apart in the same block: with rows a power of two apart, the pixels
// of a steep line all compete for a few cache sets. The block has room.
constexpr int64_t PADDED_ROW_BYTES = CANVAS_SIDE + 64;
constexpr std::size_t CANVAS_BLOCK_BYTES = static_cast<std::size_t>(CANVAS_SIDE) * PADDED_ROW_BYTES;

// Bytes from the start of one row to the next: CANVAS_SIDE, or
// PADDED_ROW_BYTES between SpreadCanvasRows and PackCanvasRows.
extern int64_t canvas_row_bytes;

// Moves the rows apart to PADDED_ROW_BYTES, and back together.
void SpreadCanvasRows();
void PackCanvasRows();

// The byte of pixel `index` (0 to 4194303) in either layout.
inline uint8_t* CanvasPixel(int64_t index) {
  return bmp_buffer + (index / CANVAS_SIDE) * canvas_row_bytes + index % CANVAS_SIDE;
}

// Creates a fresh canvas filled with the background index (any old one is
// discarded); stops the process when the memory cannot be had.
void InitDebugBitmap();

// Frees the canvas, if there is one, and leaves bmp_buffer null.
void FreeCanvas();

// The 1078 bytes that precede the pixel data in every image file.
void FormatBitmapHeader(uint8_t (&header)[BITMAP_HEADER_BYTES]);

// The name of the picture of a map: <mapname>.bmp.
std::string BitmapFileName(const char* mapname);

// Writes the canvas to <mapname>.bmp and frees it, whatever happens.
// Returns false after printing a message when the file could not be
// opened or written; true otherwise (also when there was no canvas).
bool WriteDebugBitmap(const char* mapname);
