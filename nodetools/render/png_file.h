// PNG encoding of pictures drawn in horizontal bands: 8-bit RGB, no
// ancillary chunks (so the bytes depend on the pixels alone), each band
// compressed on its own, the bands' streams joined into one.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nodetools {

// One band of rows, drawn and compressed.
struct PngBand {
  std::string deflated;  // raw deflate blocks, ending byte-aligned (the last one final)
  uint32_t adler = 1;    // Adler-32 of the rows (with their filter bytes)
  std::size_t raw_bytes = 0;
};

// Compresses the rows of `image` (CAIRO_FORMAT_RGB24, flushed).
PngBand CompressBand(cairo_surface_t* image, bool last);

// The PNG file of a width x height picture from its bands, top to bottom.
std::string AssemblePng(int32_t width, int32_t height, const std::vector<PngBand>& bands);

}  // namespace nodetools
