// The canvas: 2048 x 2048 palette indices in one heap block, row 0 at the
// bottom, and its writer as an uncompressed 8-bit BMP with a fixed palette.
#pragma once

#include <cstddef>
#include <cstdint>

#include "NodeMachine.h"

constexpr std::size_t CANVAS_BYTES = static_cast<std::size_t>(CANVAS_SIDE) * CANVAS_SIDE;
constexpr uint8_t BACKGROUND_INDEX = 14;
// File header, information header and palette in front of the pixel data.
constexpr std::size_t BITMAP_HEADER_BYTES = 14 + 40 + 256 * 4;

// Index = row * 2048 + column; null whenever no canvas exists.
extern uint8_t* bmp_buffer;

// Creates a fresh canvas filled with the background index (any old one is
// discarded); stops the process when the memory cannot be had.
void InitDebugBitmap();

// Frees the canvas, if there is one, and leaves bmp_buffer null.
void FreeCanvas();

// The 1078 bytes that precede the pixel data in every image file.
void FormatBitmapHeader(uint8_t (&header)[BITMAP_HEADER_BYTES]);

// Writes the canvas to <mapname>.bmp and frees it, whatever happens.
// Returns false after printing a message when the file could not be
// opened or written; true otherwise (also when there was no canvas).
bool WriteDebugBitmap(const char* mapname);
