// Rows of the bad-input matrix: files the loader refuses, trailing bytes,
// and map names that are long, nested, missing or taken by a directory.
#include <string>
#include <vector>

#include "bad_input.h"

namespace {

// Both programs refuse the file the same way: banner, message, status 1.
BadInputRow Refused(const std::string& name, const NodeFile& file, const std::string& err) {
  return {name, "map", file, {}, {"0", "0"}, {"", err, 1}, {"", err, 1}};
}

// Slots 0 and 1 linked to each other, slot 2 (the highest) linking to 0.
NodeFile TwoLinkedNodes() { return NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {0}).Node(2, 50, 50, 0, {0}); }

const std::string TWO_LINKED_REPORT = Loaded(3) + Statistics(2, "1.0", {{1, 2}});

}  // namespace

std::vector<BadInputRow> DamagedFileRows() {
  const std::string long_dir(99, 'd');
  const std::string long_map = long_dir + "/" + long_dir + "/" + std::string(100, 'm');  // 300 characters
  const std::string too_long(300, 'm');  // one name longer than a file name may be

  // Laid out by hand: a few lines per row read better than one line per field.
  // clang-format off
  return {
      Refused("EmptyFile", NodeFile().Length(0), Truncated(0)),
      Refused("ThreeBytes", NodeFile().Length(3), Truncated(3)),
      Refused("Version0", NodeFile().Version(0), "Node file map.tzk has version 0, expected 1\n"),
      Refused("Version2", NodeFile().Version(2), "Node file map.tzk has version 2, expected 1\n"),
      Refused("ByteSwappedVersion1", NodeFile().Version(0x01000000),
              "Node file map.tzk has version 16777216, expected 1\n"),
      Refused("TruncatedInsideARecord", TwoLinkedNodes().Length(NodeFile::RecordOffset(5) + 30), Truncated(434)),
      {"TrailingBytes", "map", TwoLinkedNodes().Trailing(std::string(1000, '\xff')), {}, {"0", "0"},
       {TWO_LINKED_REPORT, "", 0},
       {Loaded(2) + WalkReport("0,0", 1, 0), "", 0},
       true, {{395, 396, 5}, {1000, 395, 20}}},
      {"MapNameOf300CharactersOverDirectories", long_map, TwoLinkedNodes(), {long_dir + "/" + long_dir}, {"0", "0"},
       {TWO_LINKED_REPORT, "", 0},
       {Loaded(2) + WalkReport("0,0", 1, 0), "", 0},
       true},
      {"MapNameOf300CharactersInOneName", too_long, std::nullopt, {}, {"0", "0"},
       {"", "Cannot open file " + too_long + ".tzk\n", 1},
       {"", "Cannot open file " + too_long + ".tzk\n", 1}},
      {"MapNameWithDirectories", "sub/map", TwoLinkedNodes(), {"sub"}, {},
       {TWO_LINKED_REPORT, "", 0},
       {Loaded(2), "", 0},
       true},
      {"MissingDirectory", "nodir/map", std::nullopt, {}, {},
       {"", "Cannot open file nodir/map.tzk\n", 1},
       {"", "Cannot open file nodir/map.tzk\n", 1}},
      {"NodeFileIsADirectory", "map", std::nullopt, {"map.tzk"}, {},
       {"", "Cannot open file map.tzk\n", 1},
       {"", "Cannot open file map.tzk\n", 1}},
      {"ImageNameIsADirectory", "map", TwoLinkedNodes(), {"map.bmp"}, {},
       {TWO_LINKED_REPORT, "", 0},
       {Loaded(2), "TELU: WriteDebugBitmap(): unable to open BMP file!\n", 1}},
  };
  // clang-format on
}
