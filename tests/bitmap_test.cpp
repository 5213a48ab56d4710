// The canvas and its BMP writer: header and palette bytes, clearing, the
// pixel data in index order, and what happens when the file cannot be had.
#include "bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "canvas_test.h"
#include "test_support.h"

namespace {

// 54 bytes of headers and 256 palette entries of 4 bytes make 1078; the 2048 * 2048 pixels follow
// at one byte each, 4195382 bytes in all.
constexpr std::size_t FILE_BYTES = 1078 + 4194304;

// Each byte is widened before its shift: a plain uint8_t would be promoted to int, and a top byte
// of 128 or more shifted by 24 does not fit there.
uint32_t U32At(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t U16At(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

using BitmapTest = CanvasTest;

}  // namespace

TEST_F(BitmapTest, HeaderAndPalette) {
  uint8_t header[BITMAP_HEADER_BYTES];
  // A filler that is not zero exposes any byte the formatter leaves unset, including those
  // expected to be 0.
  std::fill(std::begin(header), std::end(header), uint8_t{0xAA});
  FormatBitmapHeader(header);

  // The loops below read up to byte 54 + 4 * 255 + 3 = 1077, so a smaller header has to end the
  // test here.
  ASSERT_EQ(BITMAP_HEADER_BYTES, 1078u);
  EXPECT_EQ(header[0], 'B');
  EXPECT_EQ(header[1], 'M');
  struct Field {
    std::size_t offset;
    int width;
    uint32_t value;
  };
  // With the two letters before them these fields cover bytes 0 to 53 without a gap; the palette
  // starts at 54.
  const Field fields[] = {
      {2, 4, FILE_BYTES}, {6, 2, 0},     {8, 2, 0},  {10, 4, 1078}, {14, 4, 40},
      {18, 4, 2048},      {22, 4, 2048}, {26, 2, 1}, {28, 2, 8},    {30, 4, 0},
      {34, 4, 4194304},   {38, 4, 0},    {42, 4, 0}, {46, 4, 256},  {50, 4, 256},
  };
  for (const Field& f : fields) {
    const uint32_t got = f.width == 4 ? U32At(header + f.offset) : U16At(header + f.offset);
    EXPECT_EQ(got, f.value) << "field at offset " << f.offset;
  }

  // Entries 0 to 35 in the byte order they are written (blue, green, red, 0).
  const uint8_t palette[36][4] = {
      {0, 0, 0, 0},       {255, 255, 255, 0}, {128, 128, 128, 0}, {192, 192, 192, 0}, {128, 0, 0, 0},
      {255, 0, 0, 0},     {128, 128, 0, 0},   {255, 255, 0, 0},   {0, 128, 0, 0},     {0, 255, 0, 0},
      {0, 0, 128, 0},     {0, 0, 128, 0},     {128, 0, 128, 0},   {128, 0, 128, 0},   {255, 255, 255, 0},
      {239, 239, 239, 0}, {223, 223, 223, 0}, {207, 207, 207, 0}, {191, 191, 191, 0}, {175, 175, 175, 0},
      {255, 0, 0, 0},     {239, 16, 0, 0},    {223, 32, 0, 0},    {207, 48, 0, 0},    {191, 64, 0, 0},
      {175, 80, 0, 0},    {159, 96, 0, 0},    {143, 112, 0, 0},   {127, 128, 0, 0},   {111, 144, 0, 0},
      {95, 160, 0, 0},    {79, 176, 0, 0},    {63, 192, 0, 0},    {47, 208, 0, 0},    {31, 224, 0, 0},
      {15, 240, 0, 0},
  };
  // Entries 20 to 35 are the gradient: entry 20 + n has blue 255 - 16n and green 16n, so entry 35
  // is (15, 240, 0). From entry 36 on, everything must be zero.
  for (std::size_t entry = 0; entry < 256; entry++) {
    for (std::size_t b = 0; b < 4; b++) {
      const uint8_t expected = entry < 36 ? palette[entry][b] : 0;
      EXPECT_EQ(header[54 + 4 * entry + b], expected) << "palette entry " << entry << " byte " << b;
    }
  }
}

TEST_F(BitmapTest, FreshCanvasIsBackgroundAndReinitDiscardsDrawing) {
  InitDebugBitmap();
  ASSERT_NE(bmp_buffer, nullptr);
  EXPECT_TRUE(std::all_of(bmp_buffer, bmp_buffer + CANVAS_BYTES, [](uint8_t v) { return v == 14; }));
  // Dirtying the first and the last byte shows that the second call clears the canvas from end to
  // end.
  bmp_buffer[0] = 0;
  bmp_buffer[CANVAS_BYTES - 1] = 0;
  InitDebugBitmap();
  EXPECT_TRUE(std::all_of(bmp_buffer, bmp_buffer + CANVAS_BYTES, [](uint8_t v) { return v == 14; }));
}

TEST_F(BitmapTest, WritesHeaderThenCanvasInIndexOrderAndFreesIt) {
  TempDir dir;
  // An existing longer file of the same name is replaced, not patched.
  {
    // If the writer did not truncate, the tail of this file would survive and the size check below
    // would see 4200382 bytes.
    const std::string old(FILE_BYTES + 5000, 'x');
    std::FILE* f = std::fopen(dir.File("map.bmp").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(old.data(), 1, old.size(), f), old.size());
    ASSERT_EQ(std::fclose(f), 0);
  }
  InitDebugBitmap();
  bmp_buffer[0] = 1;          // bottom-left pixel
  bmp_buffer[2047] = 2;       // bottom-right
  bmp_buffer[2048] = 3;       // leftmost pixel of the second row from the bottom
  bmp_buffer[4194303] = 250;  // top-right
  EXPECT_TRUE(WriteDebugBitmap(dir.File("map").c_str()));
  // A successful write gives up the canvas, so anything drawn later needs a new InitDebugBitmap()
  // first.
  EXPECT_EQ(bmp_buffer, nullptr);

  const std::string file = ReadFile(dir.File("map.bmp"));
  ASSERT_EQ(file.size(), FILE_BYTES);
  uint8_t header[BITMAP_HEADER_BYTES];
  FormatBitmapHeader(header);
  // Only shows that the formatter's bytes reach the file unchanged; their values are checked in
  // HeaderAndPalette.
  EXPECT_TRUE(std::equal(header, header + BITMAP_HEADER_BYTES, Bytes(file)));
  const uint8_t* pixels = Bytes(file) + 1078;
  EXPECT_EQ(pixels[0], 1);
  EXPECT_EQ(pixels[2047], 2);
  EXPECT_EQ(pixels[2048], 3);
  EXPECT_EQ(pixels[4194303], 250);
  // None of the four values set above is 14, so this count proves that no other pixel changed.
  EXPECT_EQ(std::count(pixels, pixels + CANVAS_BYTES, uint8_t{14}), static_cast<std::ptrdiff_t>(CANVAS_BYTES - 4));
}

TEST_F(BitmapTest, NameIsMapNamePlusExtension) {
  TempDir dir;
  InitDebugBitmap();
  // The extension is appended even to a name that already ends in it. Comparing the whole listing
  // also shows that no second file is left behind.
  EXPECT_TRUE(WriteDebugBitmap(dir.File("map.bmp").c_str()));
  EXPECT_EQ(dir.List(), std::vector<std::string>{"map.bmp.bmp"});
}

// A write without a canvas prints its complaint but still returns true, unlike the file failures
// below. It must neither touch the image already there nor create one under a new name.
TEST_F(BitmapTest, SecondWriteOnlyComplainsAboutTheMissingCanvas) {
  TempDir dir;
  InitDebugBitmap();
  bmp_buffer[7] = 9;
  ASSERT_TRUE(WriteDebugBitmap(dir.File("map").c_str()));
  const std::string first = ReadFile(dir.File("map.bmp"));

  const RunResult second = CaptureOutput([&] {
    EXPECT_TRUE(WriteDebugBitmap(dir.File("map").c_str()));
    EXPECT_TRUE(WriteDebugBitmap(dir.File("other").c_str()));
  });
  EXPECT_EQ(second.err,
            "WriteDebugBitmap(): function called with NULL BMP buffer!\n"
            "WriteDebugBitmap(): function called with NULL BMP buffer!\n");
  EXPECT_EQ(ReadFile(dir.File("map.bmp")), first);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"map.bmp"});
}

TEST_F(BitmapTest, FileFailuresAreReportedAndFreeTheCanvas) {
  struct Case {
    const char* name;
    const char* map;  // inside the test's directory
    // A plain function pointer is enough because the lambdas below capture nothing; the path is
    // handed to them.
    void (*prepare)(const std::string& bmp_path);
    std::string message;  // "%s" stands for the image file name
  };
  // A directory in the way or a missing parent makes the open itself fail. /dev/full can be opened
  // and refuses the data only when it is written, hence the other message.
  const Case cases[] = {
      {"directory of that name", "map", [](const std::string& p) { std::filesystem::create_directory(p); },
       "TELU: WriteDebugBitmap(): unable to open BMP file!\n"},
      {"missing directory", "nodir/map", [](const std::string&) {},
       "TELU: WriteDebugBitmap(): unable to open BMP file!\n"},
      {"device without space", "map", [](const std::string& p) { std::filesystem::create_symlink("/dev/full", p); },
       "WriteDebugBitmap(): unable to write BMP file %s!\n"},
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps one case's obstacle from affecting the next.
    TempDir dir;
    const std::string map = dir.File(c.map);
    const std::string bmp = map + ".bmp";
    c.prepare(bmp);
    InitDebugBitmap();
    const RunResult write = CaptureOutput([&] { EXPECT_FALSE(WriteDebugBitmap(map.c_str())) << c.name; });
    std::string expected = c.message;
    // The path is known only at run time, so it is filled in here; messages without the
    // placeholder stay as they are.
    if (const std::size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, bmp);
    EXPECT_EQ(write.err, expected) << c.name;
    EXPECT_EQ(bmp_buffer, nullptr) << c.name;
  }
}
