// Writes PNG files the way stb_image_write does: signature, IHDR, one IDAT
// holding the zlib stream of the rows, IEND; each chunk with its CRC.
// The zlib stream is the bands' deflate blocks in order under one header,
// with the Adler-32 of all rows combined from the bands' sums.
#include "render/png_file.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace nodetools {

namespace {

void PutU32BigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutU32BigEndian(out, static_cast<uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  PutU32BigEndian(out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

std::string Header(uint32_t width, uint32_t height) {
  std::string data;
  PutU32BigEndian(data, width);
  PutU32BigEndian(data, height);
  data += '\x08';  // bits per channel
  data += '\x02';  // colour type: RGB
  data += '\x00';  // deflate
  data += '\x00';  // adaptive filtering, one filter byte per row
  data += '\x00';  // not interlaced
  return data;
}

// One row as PNG wants it: a filter byte, then R, G, B per pixel. No filter
// ("none"): on these pictures, runs of one colour, deflate's fastest level
// finds the repeats itself, quicker and smaller than after "sub" or "up".
void PngRow(const uint32_t* pixels, int width, std::vector<unsigned char>& row) {
  unsigned char* out = row.data();
  *out++ = 0;
  for (int x = 0; x < width; x++) {
    const uint32_t p = pixels[x];
    *out++ = static_cast<unsigned char>(p >> 16);
    *out++ = static_cast<unsigned char>(p >> 8);
    *out++ = static_cast<unsigned char>(p);
  }
}

// Runs deflate on what the stream holds, collecting its output in `out`.
void Deflate(z_stream& stream, int flush, std::string& out) {
  unsigned char buffer[1 << 16];
  do {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    deflate(&stream, flush);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - stream.avail_out);
  } while (stream.avail_out == 0);
}

}  // namespace

PngBand CompressBand(cairo_surface_t* image, bool last) {
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  std::vector<unsigned char> row(1 + 3 * static_cast<std::size_t>(width));
  PngBand band;
  z_stream stream{};
  // Raw deflate (no zlib wrapper): the bands' blocks are joined under one header.
  deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  for (int y = 0; y < height; y++) {
    PngRow(reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride), width, row);
    band.adler = static_cast<uint32_t>(adler32(band.adler, row.data(), static_cast<uInt>(row.size())));
    band.raw_bytes += row.size();
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    Deflate(stream, Z_NO_FLUSH, band.deflated);
  }
  // A sync flush ends on a byte boundary without ending the stream.
  Deflate(stream, last ? Z_FINISH : Z_SYNC_FLUSH, band.deflated);
  deflateEnd(&stream);
  return band;
}

std::string AssemblePng(int32_t width, int32_t height, const std::vector<PngBand>& bands) {
  std::string stream = "\x78\x01";  // zlib header: deflate, 32 KiB window, fastest level
  uLong adler = 1;
  for (const PngBand& band : bands) {
    stream += band.deflated;
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.raw_bytes));
  }
  PutU32BigEndian(stream, static_cast<uint32_t>(adler));
  std::string file = "\x89PNG\r\n\x1a\n";
  PutChunk(file, "IHDR", Header(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
  PutChunk(file, "IDAT", stream);
  PutChunk(file, "IEND", "");
  return file;
}

}  // namespace nodetools
