// Tests of a pack's parts: the node file folded into runs, its zero bytes
// into a mask, comes back byte for byte, the index keeps hostile names
// inside their elements, and the picture marks findings in their
// severity's colour.
#include <gtest/gtest.h>

#include "checks/check_map.h"
#include "format/palette.h"
#include "node_file.h"
#include "view/pack_page.h"
#include "view/pack_picture.h"
#include "view/view_page.h"

namespace nodetools {
namespace {

std::string FromBase64(const std::string& text) {
  static const std::string DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    group = (group << 6) | static_cast<uint32_t>(DIGITS.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((group >> bits) & 0xFF));
    }
  }
  return bytes;
}

// What core_client.js does with the parts.
std::string Unpacked(const nlohmann::json& parts) {
  std::string bytes;
  for (const auto& part : parts) {
    if (part[1].is_string()) {
      const std::size_t size = part[0];
      const std::string packed = FromBase64(part[1].get<std::string>());
      std::size_t next = (size + 7) / 8;
      for (std::size_t k = 0; k < size; k++)
        bytes.push_back((static_cast<unsigned char>(packed[k / 8]) >> (k % 8)) & 1u ? packed.at(next++) : '\0');
      EXPECT_EQ(next, packed.size());
      continue;
    }
    const std::size_t distance = part[0], length = part[1];
    for (std::size_t k = 0; k < length; k++) bytes.push_back(bytes[bytes.size() - distance]);
  }
  return bytes;
}

TEST(PackedFile, GivesTheBytesBack) {
  const struct {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"shorter than a record", "\x01\x02\x03"},
      {"a map with unused slots", NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 10, 0, 0, {0}).Node(900, 5, 5, 5).Bytes()},
      {"bytes after the records", NodeFile().Node(7, 1, 2, 3).Trailing(std::string(200, 'x') + "end").Bytes()},
      {"a cut record", NodeFile().Node(3, 1, 2, 3).Length(4 + 80 * 10 + 17).Bytes()},
      {"zero bytes and others", std::string("\0\xff\0\0\x80\x01\0\0\0\0\0", 11)},
      {"every byte",
       [] {
         std::string all;
         for (int b = 0; b < 256; b++) all.push_back(static_cast<char>(b));
         return all;
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(Unpacked(PackedFile(c.bytes)), c.bytes) << c.name;
  // The unused slots of a map fold into one run; zero bytes cost a bit.
  EXPECT_LT(PackedFile(NodeFile().Node(0, 0, 0).Bytes()).dump().size(), 1000u);
  std::string sparse(8000, '\0');  // no two blocks alike
  for (std::size_t k = 0; k < sparse.size(); k += 4) sparse[k] = static_cast<char>(k / 4 % 251 + 1);
  EXPECT_LT(PackedFile(sparse).dump().size(), 4100u);
}

TEST(PackIndex, HostileNamesStayInsideTheirElements) {
  PackRow row;
  row.file = "maps/a</script><img src=q onerror=alert(1)>.tzk";
  row.page = "a\"><img src=q>.html";
  row.reason = "cannot read <b>";
  const std::string index = PackIndex({row}, "total: 1 file (0 not checked): 0 errors, 0 warnings, 0 notes");
  EXPECT_EQ(index.find("<img"), std::string::npos);
  EXPECT_NE(index.find("cannot read &lt;b&gt;"), std::string::npos);
  EXPECT_NE(index.find("href=\"a%22%3E%3Cimg%20src%3Dq%3E.html\""), std::string::npos);
}

// The colours drawn, as indexes into the palette.
bool Shows(const SmallPicture& picture, const Rgb& colour) {
  for (int32_t y = 0; y < PICTURE_SIDE; y++)
    for (int32_t x = 0; x < PICTURE_SIDE; x++) {
      const Rgb c = picture.At(x, y);
      if (c.r == colour.r && c.g == colour.g && c.b == colour.b) return true;
    }
  return false;
}

TEST(SmallPicture, MarksAFindingInItsSeverityColour) {
  const std::string bytes = NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {0}).Node(2, 900, 900, 0).Bytes();
  auto loaded = DecodeNodeGraph("m.tzk", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  const NodeGraph& graph = std::get<NodeGraph>(loaded);
  const MapReport report = CheckGraph(graph, {});
  ASSERT_GT(report.Count(Severity::warning), 0);  // slot 2 is isolated
  const SmallPicture marked = DrawSmallPicture(graph, report), plain = DrawSmallPicture(graph, MapReport{});
  EXPECT_TRUE(Shows(marked, WARNING_MARK_COLOUR));
  EXPECT_FALSE(Shows(plain, WARNING_MARK_COLOUR));
  EXPECT_TRUE(Shows(plain, NODE_COLOUR));
  EXPECT_TRUE(Shows(plain, LINK_COLOUR));
  // Corners: slot 0 at the bottom left, slot 2 at the top right.
  EXPECT_EQ(CssColour(plain.At(5, PICTURE_SIDE - 5)), CssColour(NODE_COLOUR));
  EXPECT_EQ(CssColour(plain.At(PICTURE_SIDE - 5, 5)), CssColour(NODE_COLOUR));
  EXPECT_EQ(PngBytes(marked).rfind("\x89PNG", 0), 0u);
}

}  // namespace
}  // namespace nodetools
