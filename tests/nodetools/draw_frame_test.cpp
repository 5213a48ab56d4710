// Framing of pictures: the world fitted beside the legend with y up, one
// scale on both axes and a margin; the longest side as asked.
#include <gtest/gtest.h>

#include <cmath>

#include "node_file.h"
#include "render/clip.h"
#include "render/frame.h"
#include "render/scene.h"

namespace nodetools {
namespace {

TEST(MakeFrame, FitsTheWorldWithYUpAndOneScale) {
  struct Case {
    WorldBox world;
    int32_t size;
    double legend_height;
    int32_t width, height;  // of the whole picture
  };
  const Case cases[] = {
      {{0, 0, 1000, 1000}, 2048, 700, 2048, 1597},    // square: limited by the width beside the legend
      {{-500, 0, 500, 4000}, 2048, 700, 1055, 2048},  // tall: limited by the height
      {{0, 0, 10000, 100}, 1000, 700, 1000, 342},     // a strip: as high as the legend needs (in units)
      {{0, 0, 10000, 100}, 2048, 700, 2048, 700},    {{5, 5, 6, 6}, 64, 0, 64, 50},
  };
  for (const Case& c : cases) {
    const Frame f = MakeFrame(c.world, c.size, c.legend_height);
    SCOPED_TRACE(c.size);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    EXPECT_LE(std::max(f.width, f.height), c.size);
    // The world's top-left corner sits at the margin; y grows upwards.
    const double margin = std::round(c.size * 0.03);
    EXPECT_DOUBLE_EQ(f.X(c.world.x0), margin);
    EXPECT_GT(f.Y(c.world.y0), f.Y(c.world.y1));
    EXPECT_NEAR(f.Y(c.world.y0) - f.Y(c.world.y1), (c.world.y1 - c.world.y0) * f.scale, 1e-9);
    EXPECT_LE(f.X(c.world.x1), f.map_width - margin + 1e-9);
    EXPECT_GE(f.Y(c.world.y0), margin - 1e-9);
    EXPECT_LE(f.Y(c.world.y0), f.height - margin + 1e-9);
  }
}

TEST(RoundLength, OneTwoOrFiveTimesAPowerOfTen) {
  const std::pair<double, double> cases[] = {{1, 1}, {9.9, 5}, {10, 10}, {19, 10}, {450, 200}, {0.07, 0.05}, {0, 1}};
  for (const auto& [limit, expected] : cases) EXPECT_DOUBLE_EQ(RoundLength(limit), expected) << limit;
}

TEST(ClipToBox, CutsSegmentsToTheBox) {
  struct Case {
    Point a, b;
    bool kept;           // anything left
    Point cut_a, cut_b;  // what is left
    bool to_kept;
  };
  const Case cases[] = {
      {{10, 10}, {90, 50}, true, {10, 10}, {90, 50}, true},     // inside: as it is
      {{-50, 50}, {150, 50}, true, {0, 50}, {100, 50}, false},  // across
      {{50, 50}, {50, 200}, true, {50, 50}, {50, 100}, false},  // out at the top
      {{-50, -10}, {150, -10}, false, {}, {}, false},           // beside the box
      {{-10, 50}, {50, -10}, true, {0, 40}, {40, 0}, false},    // across a corner
      {{-10, 5}, {5, -10}, false, {}, {}, false},               // past the corner
      // Far longer than the box: the part inside is still there, where it
      // lies (one point in 1e19 of the segment's length).
      {{-1e21, 10}, {1e21, 12}, true, {0, 11}, {100, 11}, false},
      {{1e21, 12}, {-1e21, 10}, true, {100, 11}, {0, 11}, false},
  };
  for (const Case& c : cases) {
    Point a = c.a, b = c.b;
    bool to_kept = false;
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y);
    ASSERT_EQ(ClipToBox(a, b, 0, 0, 100, 100, to_kept), c.kept);
    if (!c.kept) continue;
    EXPECT_NEAR(a.x, c.cut_a.x, 1e-9);
    EXPECT_NEAR(a.y, c.cut_a.y, 1e-9);
    EXPECT_NEAR(b.x, c.cut_b.x, 1e-9);
    EXPECT_NEAR(b.y, c.cut_b.y, 1e-9);
    EXPECT_EQ(to_kept, c.to_kept);
  }
}

NodeGraph GraphOf(const NodeFile& file) {
  const std::string bytes = file.Bytes();
  LoadedMap loaded =
      DecodeNodeGraph("maps/demo.tzk", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return std::get<NodeGraph>(std::move(loaded));
}

TEST(BuildScene, ShowsTheNodesInTheWindowAndFramesThem) {
  const NodeGraph graph = GraphOf(NodeFile()
                                      .Node(0, 0, 0, 0, {1})
                                      .Node(1, 300, 20, 0, {0, 2})
                                      .Node(2, 300, 20, 500, {})
                                      .RawOrigin(3, FLOAT_NAN, 0, 0));
  SceneOptions options;
  options.heights = HeightWindow{-10, 10};
  const Scene scene = std::get<Scene>(BuildScene(graph, options));
  EXPECT_EQ(scene.name, "demo.tzk");
  EXPECT_EQ(scene.shown_count, 2);
  EXPECT_EQ(scene.bad_positions, 1);
  EXPECT_EQ(scene.two_way_pairs, 1);
  EXPECT_EQ(scene.one_way_links, 1);
  EXPECT_DOUBLE_EQ(scene.link_length, std::hypot(300.0, 20.0));
  // The frame holds the shown nodes, widened to the smallest side.
  EXPECT_DOUBLE_EQ(scene.world.x0, 0);
  EXPECT_DOUBLE_EQ(scene.world.x1, 300);
  EXPECT_DOUBLE_EQ(scene.world.y0, -22);
  EXPECT_DOUBLE_EQ(scene.world.y1, 42);
}

TEST(BuildScene, FramesASingleNodeFarFromTheOrigin) {
  const NodeGraph graph = GraphOf(NodeFile().Node(0, 3e38f, -3e38f, 0));
  const Scene scene = std::get<Scene>(BuildScene(graph, SceneOptions{}));
  EXPECT_LT(scene.world.x0, scene.world.x1);
  EXPECT_LT(scene.world.y0, scene.world.y1);
  const Frame frame = MakeFrame(scene.world, 512, 0);
  EXPECT_TRUE(std::isfinite(frame.X(3e38)) && std::isfinite(frame.Y(-3e38)));
}

}  // namespace
}  // namespace nodetools
