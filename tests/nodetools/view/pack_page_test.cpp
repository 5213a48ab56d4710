// Tests of a pack's parts: the node file folded into runs, its zero bytes
// into a mask, comes back byte for byte, the index keeps hostile names
// inside their elements, and the picture marks findings in their
// severity's colour, every pixel where a plain tracing of the links puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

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

// A random map on whole positions from (0, 0) to (110, 110), two nodes in
// those corners: a picture pixel is then (5 + x, 115 - y). Slot 0 links to
// slot 2 at (35, 70), a line whose pixel 47 lies a half from two pixels,
// where the tracing's rounding decides.
struct RandomMap {
  NodeFile file;
  std::vector<std::pair<int32_t, int32_t>> positions;
  std::vector<std::vector<int32_t>> links;
};

RandomMap MakeRandomMap(uint32_t seed, int32_t nodes, int32_t max_links) {
  std::mt19937 random(seed);
  RandomMap map;
  for (int32_t slot = 0; slot < nodes; slot++) {
    const bool corner = slot < 2, fixed = slot < 3;
    const int32_t x = corner ? 110 * slot : fixed ? 35 : static_cast<int32_t>(random() % 111);
    const int32_t y = corner ? 110 * slot : fixed ? 70 : static_cast<int32_t>(random() % 111);
    map.positions.emplace_back(x, y);
    std::vector<int32_t> out;
    if (slot == 0) out.push_back(2);
    const auto count = static_cast<int32_t>(random() % static_cast<uint32_t>(max_links));
    for (int32_t k = 0; k < count; k++) {
      const auto target = static_cast<int32_t>(random() % static_cast<uint32_t>(nodes));
      if (target != slot && std::find(out.begin(), out.end(), target) == out.end()) out.push_back(target);
    }
    map.links.push_back(out);
    map.file.Node(slot, static_cast<float>(x), static_cast<float>(y)).Entries(slot, out);
  }
  return map;
}

// Lines across the whole picture, every column and every row but one
// (rows twice over), then a last link whose first pixel past its end is the
// one pixel they leave: the only one that link adds.
RandomMap GridWithAHole() {
  RandomMap map;
  const auto add = [&](int32_t x, int32_t y, const std::vector<int32_t>& out) {
    const auto slot = static_cast<int32_t>(map.positions.size());
    map.positions.emplace_back(x, y);
    map.links.push_back(out);
    map.file.Node(slot, static_cast<float>(x), static_cast<float>(y)).Entries(slot, out);
  };
  add(0, 0, {});
  add(110, 110, {});
  const auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const auto slot = static_cast<int32_t>(map.positions.size());
    add(x0, y0, {slot + 1});
    add(x1, y1, {});
  };
  for (int32_t x = 0; x <= 110; x++)
    if (x != 30) line(x, 110, x, 0);
  for (int32_t copy = 0; copy < 2; copy++)
    for (int32_t y = 0; y <= 110; y++)
      if (y != 50) line(0, y, 110, y);
  line(29, 49, 49, 69);  // pixels (34, 66) to (54, 46); the hole is (35, 65)
  return map;
}

// Every link traced from end to end with std::lround (a two-way pair once,
// from its lower slot), then the nodes over them.
std::vector<std::string> PlainPicture(const RandomMap& map) {
  const std::size_t side = PICTURE_SIDE;
  std::vector<std::string> pixels(side * side, CssColour(BACKGROUND_COLOUR));
  const auto dot = [&](long x, long y, const Rgb& colour) {
    if (x >= 0 && y >= 0 && x < PICTURE_SIDE && y < PICTURE_SIDE)
      pixels[static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)] = CssColour(colour);
  };
  const auto pixel = [&](int32_t slot) {
    const auto [x, y] = map.positions[static_cast<std::size_t>(slot)];
    return std::pair<long, long>(5 + x, 115 - y);
  };
  const auto links_back = [&](int32_t from, int32_t to) {
    const auto& out = map.links[static_cast<std::size_t>(from)];
    return std::find(out.begin(), out.end(), to) != out.end();
  };
  for (int32_t slot = 0; slot < static_cast<int32_t>(map.links.size()); slot++)
    for (int32_t target : map.links[static_cast<std::size_t>(slot)]) {
      if (target < slot && links_back(target, slot)) continue;
      const auto [ax, ay] = pixel(slot);
      const auto [bx, by] = pixel(target);
      const long steps = std::max(std::abs(bx - ax), std::abs(by - ay));
      for (long k = 0; k <= steps; k++) {
        const double t = steps == 0 ? 0 : static_cast<double>(k) / static_cast<double>(steps);
        dot(std::lround(static_cast<double>(ax) + t * static_cast<double>(bx - ax)),
            std::lround(static_cast<double>(ay) + t * static_cast<double>(by - ay)), LINK_COLOUR);
      }
    }
  const bool sparse = map.positions.size() <= 400;
  for (int32_t slot = 0; slot < static_cast<int32_t>(map.positions.size()); slot++) {
    const auto [x, y] = pixel(slot);
    dot(x, y, NODE_COLOUR);
    if (sparse) dot(x + 1, y, NODE_COLOUR), dot(x, y + 1, NODE_COLOUR), dot(x + 1, y + 1, NODE_COLOUR);
  }
  return pixels;
}

TEST(SmallPicture, DrawsThePixelsOfAPlainTracing) {
  struct Case {
    uint32_t seed;
    int32_t nodes, max_links;
  };
  for (const Case& c :
       {Case{0, 0, 0}, Case{1, 40, 4}, Case{2, 400, 16}, Case{3, 401, 2}, Case{4, 3000, 16}, Case{5, 4096, 16}}) {
    const RandomMap map = c.nodes == 0 ? GridWithAHole() : MakeRandomMap(c.seed, c.nodes, c.max_links);
    const std::string bytes = map.file.Bytes();
    auto loaded = DecodeNodeGraph("m.tzk", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    const SmallPicture picture = DrawSmallPicture(std::get<NodeGraph>(loaded), MapReport{});
    const std::vector<std::string> plain = PlainPicture(map);
    int32_t differing = 0;
    for (int32_t y = 0; y < PICTURE_SIDE; y++)
      for (int32_t x = 0; x < PICTURE_SIDE; x++)
        differing += CssColour(picture.At(x, y)) != plain[static_cast<std::size_t>(y * PICTURE_SIDE + x)] ? 1 : 0;
    EXPECT_EQ(differing, 0) << (c.nodes == 0 ? "grid with a hole" : "seed " + std::to_string(c.seed));
  }
}

}  // namespace
}  // namespace nodetools
