// The bad-input matrix run: both built programs on each row of bad_input.h.
// For every row the node file must be unchanged and no file but the
// expected image may appear.
#include "bad_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every path below `root`, relative to it, directories included.
std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    paths.insert(fs::relative(entry.path(), root).string());
  }
  return paths;
}

// Builds the value with the lowest byte first, so the bytes 36 04 00 00 (hex) give 54 + 4 * 256 =
// 1078. The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
// otherwise be sign-extended and set all the higher bits.
uint32_t Word(const std::string& bytes, std::size_t offset) {
  uint32_t value = 0;
  for (std::size_t b = 0; b < 4; b++) value |= uint32_t{static_cast<unsigned char>(bytes[offset + b])} << (8 * b);
  return value;
}

// The size is an ASSERT because the indexing below relies on it; it leaves only this function, so
// the caller still goes on to compare the node file.
void CheckImage(const BadInputRow& row, const std::string& image) {
  ASSERT_EQ(image.size(), IMAGE_BYTES);
  EXPECT_EQ(image.substr(0, 2), "BM");
  EXPECT_EQ(Word(image, 2), IMAGE_BYTES);
  EXPECT_EQ(Word(image, 10), 1078u);
  for (const ImagePixel& p : row.pixels) {
    // Rows are stored without padding: column 1013 of row 5 is byte 1078 + 5 * 2048 + 1013 =
    // 12331.
    const std::size_t index = 1078 + static_cast<std::size_t>(p.row) * 2048 + static_cast<std::size_t>(p.column);
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(image[index])), p.index)
        << "pixel at column " << p.column << ", row " << p.row;
  }
  // The search starts behind the header, whose own zero bytes would match.
  if (row.no_links) {
    EXPECT_EQ(image.find('\0', 1078), std::string::npos) << "a link was drawn";
  }
}

class BadInputTest : public testing::TestWithParam<BadInputRow> {};

}  // namespace

// Found by argument-dependent lookup: a failing row shows its name.
void PrintTo(const BadInputRow& row, std::ostream* out) { *out << row.name; }

namespace {

TEST_P(BadInputTest, BothToolsFinishAsExpected) {
  const BadInputRow& row = GetParam();
  TempDir dir;
  for (const std::string& sub : row.dirs) fs::create_directories(dir.File(sub));
  if (row.file) row.file->Write(dir.File(row.map + ".tzk"));
  const std::string node_bytes = row.file ? row.file->Bytes() : "";
  // Taken after the row's directories and node file are in place, so only what the programs do can
  // change the tree. Tumbrin must leave it as it is, which lets the same set serve as the starting
  // point for Varkel.
  const std::set<std::string> before = Tree(dir.path());

  const RunResult tumbrin = RunProgram(TUMBRIN_PROGRAM, {row.map}, dir.path());
  EXPECT_EQ(tumbrin.out, TUMBRIN_BANNER + row.tumbrin.out);
  EXPECT_EQ(tumbrin.err, row.tumbrin.err);
  EXPECT_EQ(tumbrin.status, row.tumbrin.status);
  EXPECT_EQ(Tree(dir.path()), before) << "Tumbrin created or removed a file";

  std::vector<std::string> args = {row.map};
  args.insert(args.end(), row.start.begin(), row.start.end());
  const RunResult varkel = RunProgram(VARKEL_PROGRAM, args, dir.path());
  EXPECT_EQ(varkel.out, VARKEL_BANNER + row.varkel.out);
  EXPECT_EQ(varkel.err, row.varkel.err);
  EXPECT_EQ(varkel.status, row.varkel.status);

  std::set<std::string> expected = before;
  if (row.image) expected.insert(row.map + ".bmp");
  EXPECT_EQ(Tree(dir.path()), expected) << "Varkel created or removed a file";
  if (row.image) CheckImage(row, ReadFile(dir.File(row.map + ".bmp")));
  if (row.file) {
    EXPECT_EQ(ReadFile(dir.File(row.map + ".tzk")), node_bytes) << "the node file changed";
  }
}

// The name becomes part of the test's name, so googletest needs it to be unique within its suite
// and free of spaces and punctuation.
std::string RowName(const testing::TestParamInfo<BadInputRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(DamagedFiles, BadInputTest, testing::ValuesIn(DamagedFileRows()), RowName);
INSTANTIATE_TEST_SUITE_P(OddOrigins, BadInputTest, testing::ValuesIn(OddOriginRows()), RowName);
INSTANTIATE_TEST_SUITE_P(OddEntries, BadInputTest, testing::ValuesIn(OddEntryRows()), RowName);

}  // namespace
