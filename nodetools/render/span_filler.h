// Antialiased straight lines and small triangles of one opaque colour at a
// time, written straight into the pixels of a Cairo image surface. A dense
// map has tens of thousands of links over the same pixels; Cairo strokes
// each on its own across the whole picture, this draws them tile by tile
// (each tile stays in the cache) and leaves out the rest of a colour's
// shapes in a tile that colour already fills.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "format/palette.h"

namespace nodetools {

class SpanFiller {
 public:
  // Draws on the pixels of cr's target with `draw(filler)`, when that target
  // is an RGB24 image surface and cr maps picture units to pixels one to one
  // (a translation at most); false, with nothing drawn, otherwise.
  template <typename Draw>
  static bool DrawOn(cairo_t* cr, const Draw& draw) {
    SpanFiller filler;
    if (!filler.Attach(cr)) return false;
    draw(filler);
    filler.Flush();
    cairo_surface_mark_dirty(cairo_get_target(cr));
    return true;
  }

  // The colour of the shapes that follow (those given before are drawn first).
  void SetColour(const Rgb& colour);
  // A line of `width` from (x0, y0) to (x1, y1) with flat ends across it.
  void Line(double x0, double y0, double x1, double y1, double width);
  // The triangle with these corners, filled.
  void Triangle(const double (&x)[3], const double (&y)[3]);

 private:
  // A line in the coordinates of its sweep: a along the major axis (from
  // a0 < a1), b across it.
  struct LineShape {
    bool rows;  // the major axis is y: one pixel row per step
    double a0, b0, a1, b1, db;
    double slope, inverse_slope;  // db / da and its inverse (0 when db is 0)
    double end_slope;             // da / db: how the flat ends cut a cross-section
    double half_span;             // half the cross-section, along b
    double reach;                 // how far the corners lie beyond the ends, along a
  };
  struct TriangleShape {
    double x[3], y[3];
  };
  struct Box {
    int32_t x0, y0, x1, y1;  // the pixels [x0, x1) x [y0, y1)
  };

  SpanFiller() = default;
  bool Attach(cairo_t* cr);
  void Flush();
  template <typename Visit>
  void ForEachTile(const LineShape& line, const Visit& visit) const;
  template <typename Visit>
  void ForEachTile(const TriangleShape& triangle, const Visit& visit) const;
  bool UpdateFullBlocks();
  template <bool ROWS>
  void Sweep(const LineShape& line);
  template <bool ROWS>
  void SweepSteps(const LineShape& line, int32_t first, int32_t last);
  template <bool ROWS>
  bool FullAcross(int32_t along, double low, double high) const;
  template <bool ROWS>
  void Cover(int32_t major, double low, double high);
  void Fill(const TriangleShape& triangle);
  uint32_t& Pixel(int32_t x, int32_t y) const {
    return reinterpret_cast<uint32_t*>(data_ + static_cast<std::ptrdiff_t>(y) * stride_)[x];
  }

  unsigned char* data_ = nullptr;
  int32_t stride_ = 0;
  double shift_x_ = 0, shift_y_ = 0;  // picture position + shift = pixel position
  Box drawable_{};                    // the pixels that may be drawn
  Box clip_{};                        // those of the tile being drawn
  uint64_t full_blocks_ = 0;          // of the tile: a bit per block the colour fills
  uint32_t colour_ = 0;
  std::vector<LineShape> lines_;  // of the current colour, not drawn yet
  std::vector<TriangleShape> triangles_;
  std::vector<float> row_;  // a triangle's coverage along one row
};

}  // namespace nodetools
