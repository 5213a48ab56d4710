// The span filler against Cairo itself: lines and triangles drawn straight
// into the pixels look as Cairo's antialiased strokes and fills of them do
// (the same ink, no pixel far off), on a band of a picture too, and a tile
// covered many times over ends in exactly the colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/span_filler.h"
#include "xorshift32.h"

namespace nodetools {
namespace {

constexpr Rgb PAPER = FromBytes(250, 250, 247);
constexpr Rgb INK = FromBytes(20, 60, 140);

struct Line {
  double x0, y0, x1, y1, width;
};

// A width x height RGB24 picture whose row 0 is row `top` of the whole.
class Picture {
 public:
  Picture(int32_t width, int32_t height, int32_t top = 0)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy),
        cr_(cairo_create(surface_.get()), cairo_destroy) {
    cairo_surface_set_device_offset(surface_.get(), 0, -top);
    cairo_set_source_rgb(cr_.get(), PAPER.r, PAPER.g, PAPER.b);
    cairo_paint(cr_.get());
    cairo_set_source_rgb(cr_.get(), INK.r, INK.g, INK.b);
    cairo_set_line_cap(cr_.get(), CAIRO_LINE_CAP_BUTT);
  }
  cairo_t* Context() const { return cr_.get(); }
  void Stroke(const Line& l) const {
    cairo_set_line_width(cr_.get(), l.width);
    cairo_move_to(cr_.get(), l.x0, l.y0);
    cairo_line_to(cr_.get(), l.x1, l.y1);
    cairo_stroke(cr_.get());
  }
  // How much ink each pixel holds, 0 (paper) to 1 (ink), from the blue channel.
  std::vector<double> Ink() {
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int32_t stride = cairo_image_surface_get_stride(surface_.get());
    std::vector<double> ink;
    for (int32_t y = 0; y < cairo_image_surface_get_height(surface_.get()); y++)
      for (int32_t x = 0; x < cairo_image_surface_get_width(surface_.get()); x++) {
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
        ink.push_back((247.0 - (pixel & 0xFF)) / (247.0 - 140.0));
      }
    return ink;
  }

 private:
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr_;
};

void Fill(Picture& picture, const std::vector<Line>& lines) {
  ASSERT_TRUE(SpanFiller::DrawOn(picture.Context(), [&](SpanFiller& filler) {
    filler.SetColour(INK);
    for (const Line& l : lines) filler.Line(l.x0, l.y0, l.x1, l.y1, l.width);
  }));
}

// The filled picture holds the ink of Cairo's within 3 %, and no pixel
// differs by more than `most` of the ink (the flat ends are sampled once per
// pixel along the line, so their last pixel may differ most).
void ExpectLikeCairo(const std::vector<double>& filled, const std::vector<double>& stroked, double most) {
  double filled_total = 0, stroked_total = 0, worst = 0;
  for (std::size_t i = 0; i < filled.size(); i++) {
    filled_total += filled[i];
    stroked_total += stroked[i];
    worst = std::max(worst, std::abs(filled[i] - stroked[i]));
  }
  EXPECT_NEAR(filled_total, stroked_total, 0.03 * stroked_total + 0.5);
  EXPECT_LE(worst, most);
}

TEST(SpanFiller, LinesLookAsCairoStrokesThem) {
  const Line lines[] = {
      {5.25, 10.5, 90.75, 10.5, 1.4},  // along a row, half on two rows
      {20.5, 3.3, 20.5, 70.8, 1.4},    // along a column
      {4, 4, 76, 76, 1.4},             // diagonal
      {3, 60, 95, 47, 2.2},            // shallow
      {40, 2, 52, 78, 0.5},            // steep and thinner than a pixel
      {10, 30, 80, 60, 6},             // wide: whole pixels inside
      {-30, -20, 130, 70, 3},          // beyond the picture on both sides
      {50.2, 40.7, 51.1, 41.3, 1.4},   // shorter than its width
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(testing::Message() << line.x0 << "," << line.y0 << " - " << line.x1 << "," << line.y1 << " width "
                                    << line.width);
    Picture filled(100, 80), stroked(100, 80);
    Fill(filled, {line});
    stroked.Stroke(line);
    ExpectLikeCairo(filled.Ink(), stroked.Ink(), 0.5);
  }
}

TEST(SpanFiller, ABandDrawsItsRowsOfTheWholePicture) {
  const std::vector<Line> lines = {{5, 5, 95, 75, 2}, {90, 3, 8, 77, 1.2}, {2, 50, 98, 45, 4}};
  Picture whole(100, 80), band(100, 20, 30);
  Fill(whole, lines);
  Fill(band, lines);
  const std::vector<double> all = whole.Ink(), rows = band.Ink();
  constexpr std::ptrdiff_t WIDTH = 100;
  const std::vector<double> same_rows(all.begin() + 30 * WIDTH, all.begin() + 50 * WIDTH);
  EXPECT_EQ(rows, same_rows);
}

TEST(SpanFiller, ManyLinesOverOnePlaceEndInExactlyTheColour) {
  Xorshift32 random{12345};
  const auto coordinate = [&random] { return static_cast<double>(random.Next() % 12800) / 100.0 - 32; };
  std::vector<Line> lines;
  for (int i = 0; i < 3000; i++) lines.push_back({coordinate(), coordinate(), coordinate(), coordinate(), 1.4});
  Picture filled(64, 64), stroked(64, 64);
  Fill(filled, lines);
  for (const Line& line : lines) stroked.Stroke(line);
  const std::vector<double> ink = filled.Ink();
  for (std::size_t i = 0; i < ink.size(); i++) ASSERT_NEAR(ink[i], 1.0, 1e-9) << "pixel " << i;
  ExpectLikeCairo(ink, stroked.Ink(), 0.05);
}

TEST(SpanFiller, TrianglesLookAsCairoFillsThem) {
  Picture filled(60, 60), stroked(60, 60);
  const double x[3] = {30.3, 8.6, 51.2}, y[3] = {5.1, 50.4, 42.7};
  ASSERT_TRUE(SpanFiller::DrawOn(filled.Context(), [&](SpanFiller& filler) {
    filler.SetColour(INK);
    filler.Triangle(x, y);
  }));
  cairo_move_to(stroked.Context(), x[0], y[0]);
  cairo_line_to(stroked.Context(), x[1], y[1]);
  cairo_line_to(stroked.Context(), x[2], y[2]);
  cairo_fill(stroked.Context());
  ExpectLikeCairo(filled.Ink(), stroked.Ink(), 0.2);
}

TEST(SpanFiller, LeavesOtherSurfacesAndTransformsToCairo) {
  Picture scaled(40, 40);
  cairo_scale(scaled.Context(), 2, 2);
  EXPECT_FALSE(SpanFiller::DrawOn(scaled.Context(), [](SpanFiller&) {}));
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> recording(
      cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr), cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(recording.get()), cairo_destroy);
  EXPECT_FALSE(SpanFiller::DrawOn(cr.get(), [](SpanFiller&) {}));
}

}  // namespace
}  // namespace nodetools
