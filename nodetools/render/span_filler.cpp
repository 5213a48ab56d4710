// Fills lines and triangles pixel by pixel. The shapes of one colour are
// sorted into square tiles of the surface and drawn a tile at a time. A line
// is swept along its major axis, one pixel row (or column) at a time; its
// cross-section through the middle of the row, cut by the flat ends, covers
// the row's pixels by the length of it that falls on each. The colour is
// laid over a pixel by that coverage, as Cairo's OVER with an antialiased
// mask does, so that once a tile is the colour throughout, the colour's
// other shapes there change nothing and are left out.
#include "render/span_filler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nodetools {

namespace {

// A channel of Cairo's colour: through 16 bits, as Cairo itself stores it,
// so that the links match what Cairo draws in the same colour.
uint32_t Channel(double value) {
  const double clamped = std::clamp(value, 0.0, 1.0);
  return static_cast<uint32_t>(clamped * 65535.0 + 0.5) >> 8;
}

// One channel of `source` over `pixel` at `alpha` of 256, rounded towards
// the source: repeated partial covers then reach the source's value (as
// exact arithmetic would) instead of stopping short of it, so that a tile
// the colour covers many times over becomes that colour exactly.
inline int32_t MixChannel(int32_t pixel, int32_t source, int32_t alpha) {
  const int32_t change = (source - pixel) * alpha;
  return pixel + ((change + (change > 0 ? 255 : 0)) >> 8);
}

// `source` over `pixel` (RGB24, the top byte left 0) at `coverage` (0..1).
inline uint32_t Mix(uint32_t pixel, uint32_t source, double coverage) {
  const auto alpha = static_cast<int32_t>(std::clamp(coverage, 0.0, 1.0) * 256.0 + 0.5);
  const auto channel = [&](int shift) {
    return static_cast<uint32_t>(MixChannel(static_cast<int32_t>(pixel >> shift & 0xFF),
                                            static_cast<int32_t>(source >> shift & 0xFF), alpha))
           << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// The pixel before `end` (> 0), the last one a span up to `end` touches.
inline int32_t LastPixel(double end) {
  const auto whole = static_cast<int32_t>(end);
  return whole == end ? whole - 1 : whole;
}

bool Finite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

constexpr int32_t TRIANGLE_SAMPLES = 4;  // rows sampled per pixel row of a triangle
constexpr int32_t TILE = 64;             // pixels along a side of a tile: 16 kB, in the first-level cache
constexpr int32_t SOLID_CHECK = 8;       // shapes drawn in a tile between two looks which blocks are full
constexpr int32_t BLOCK = 8;             // a tile is BLOCKS x BLOCKS blocks of BLOCK x BLOCK pixels
constexpr int32_t BLOCKS = TILE / BLOCK;
constexpr uint64_t ALL_BLOCKS = ~uint64_t{0};  // BLOCKS * BLOCKS = 64 bits

// The tile of `pixel` (>= origin) along one axis whose tiles start at `origin`.
int32_t TileOf(double pixel, int32_t origin) { return (static_cast<int32_t>(pixel) - origin) / TILE; }

}  // namespace

bool SpanFiller::Attach(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_RGB24)
    return false;
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  double scale_x = 0, scale_y = 0, offset_x = 0, offset_y = 0;
  cairo_surface_get_device_scale(target, &scale_x, &scale_y);
  cairo_surface_get_device_offset(target, &offset_x, &offset_y);
  if (matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0 || scale_x != 1 || scale_y != 1)
    return false;
  // Only a clip of one rectangle is honoured here.
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  const bool one_rectangle = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1;
  const cairo_rectangle_t box = one_rectangle ? clip->rectangles[0] : cairo_rectangle_t{};
  cairo_rectangle_list_destroy(clip);
  if (!one_rectangle) return false;
  cairo_surface_flush(target);
  data_ = cairo_image_surface_get_data(target);
  if (data_ == nullptr) return false;
  stride_ = cairo_image_surface_get_stride(target);
  shift_x_ = matrix.x0 + offset_x;
  shift_y_ = matrix.y0 + offset_y;
  const auto within = [](double value, int32_t size) {
    return static_cast<int32_t>(std::clamp(std::round(value), 0.0, static_cast<double>(size)));
  };
  const int32_t width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  drawable_ = {within(box.x + shift_x_, width), within(box.y + shift_y_, height),
               within(box.x + box.width + shift_x_, width), within(box.y + box.height + shift_y_, height)};
  clip_ = drawable_;
  return true;
}

void SpanFiller::SetColour(const Rgb& colour) {
  Flush();
  colour_ = Channel(colour.r) << 16 | Channel(colour.g) << 8 | Channel(colour.b);
}

void SpanFiller::Line(double x0, double y0, double x1, double y1, double width) {
  x0 += shift_x_, x1 += shift_x_, y0 += shift_y_, y1 += shift_y_;
  if (!Finite(x0, y0, x1, y1) || !(width > 0) || !std::isfinite(width)) return;
  const double length = std::hypot(x1 - x0, y1 - y0);
  if (!(length > 0)) return;
  LineShape line{};
  line.rows = std::abs(y1 - y0) >= std::abs(x1 - x0);
  line.a0 = line.rows ? y0 : x0, line.b0 = line.rows ? x0 : y0;
  line.a1 = line.rows ? y1 : x1, line.b1 = line.rows ? x1 : y1;
  if (line.a1 < line.a0) {
    std::swap(line.a0, line.a1);
    std::swap(line.b0, line.b1);
  }
  const double da = line.a1 - line.a0;  // >= |db|, and > 0
  line.db = line.b1 - line.b0;
  line.slope = line.db / da;
  line.inverse_slope = line.db != 0 ? da / line.db : 0;
  line.end_slope = line.inverse_slope;
  line.half_span = width / 2 * length / da;
  line.reach = width / 2 * std::abs(line.db) / length;
  lines_.push_back(line);
}

void SpanFiller::Triangle(const double (&x)[3], const double (&y)[3]) {
  TriangleShape triangle{};
  for (int i = 0; i < 3; i++) {
    triangle.x[i] = x[i] + shift_x_;
    triangle.y[i] = y[i] + shift_y_;
    if (!std::isfinite(triangle.x[i]) || !std::isfinite(triangle.y[i])) return;
  }
  triangles_.push_back(triangle);
}

// The tiles a line may cover: for each band of tiles along its major axis,
// those across it between the cross-sections at the band's two edges.
template <typename Visit>
void SpanFiller::ForEachTile(const LineShape& line, const Visit& visit) const {
  const int32_t major_origin = line.rows ? drawable_.y0 : drawable_.x0;
  const int32_t minor_origin = line.rows ? drawable_.x0 : drawable_.y0;
  const double major_end = line.rows ? drawable_.y1 : drawable_.x1, minor_end = line.rows ? drawable_.x1 : drawable_.y1;
  const double from = std::max(line.a0 - line.reach, static_cast<double>(major_origin));
  const double to = std::min(line.a1 + line.reach, major_end);
  if (!(from < to)) return;
  const int32_t columns = (drawable_.x1 - drawable_.x0 + TILE - 1) / TILE;
  for (int32_t band = TileOf(from, major_origin); band <= TileOf(LastPixel(to), major_origin); band++) {
    const double low = std::max(from, static_cast<double>(major_origin + band * TILE));
    const double high = std::min(to, static_cast<double>(major_origin + (band + 1) * TILE));
    const double at_low = line.b0 + (low - line.a0) * line.slope, at_high = line.b0 + (high - line.a0) * line.slope;
    const double across_low =
        std::max(std::min(at_low, at_high) - line.half_span - 1, static_cast<double>(minor_origin));
    const double across_high = std::min(std::max(at_low, at_high) + line.half_span + 1, minor_end);
    if (!(across_low < across_high)) continue;
    for (int32_t tile = TileOf(across_low, minor_origin); tile <= TileOf(LastPixel(across_high), minor_origin); tile++)
      visit(line.rows ? band * columns + tile : tile * columns + band);
  }
}

template <typename Visit>
void SpanFiller::ForEachTile(const TriangleShape& triangle, const Visit& visit) const {
  const double left = std::max<double>(std::min({triangle.x[0], triangle.x[1], triangle.x[2]}), drawable_.x0);
  const double right = std::min<double>(std::max({triangle.x[0], triangle.x[1], triangle.x[2]}), drawable_.x1);
  const double top = std::max<double>(std::min({triangle.y[0], triangle.y[1], triangle.y[2]}), drawable_.y0);
  const double bottom = std::min<double>(std::max({triangle.y[0], triangle.y[1], triangle.y[2]}), drawable_.y1);
  if (!(left < right) || !(top < bottom)) return;
  const int32_t columns = (drawable_.x1 - drawable_.x0 + TILE - 1) / TILE;
  for (int32_t row = TileOf(top, drawable_.y0); row <= TileOf(LastPixel(bottom), drawable_.y0); row++)
    for (int32_t column = TileOf(left, drawable_.x0); column <= TileOf(LastPixel(right), drawable_.x0); column++)
      visit(row * columns + column);
}

// Looks again at the blocks of the tile not yet known to be full of the
// colour; true once all are.
bool SpanFiller::UpdateFullBlocks() {
  for (int32_t block = 0; block < BLOCKS * BLOCKS; block++) {
    if (full_blocks_ >> block & 1) continue;
    const int32_t x0 = clip_.x0 + block % BLOCKS * BLOCK, y0 = clip_.y0 + block / BLOCKS * BLOCK;
    const int32_t x1 = std::min(x0 + BLOCK, clip_.x1), y1 = std::min(y0 + BLOCK, clip_.y1);
    bool full = true;
    for (int32_t y = y0; y < y1 && full; y++)
      for (int32_t x = x0; x < x1 && full; x++) full = (Pixel(x, y) & 0xFFFFFFu) == colour_;
    if (full) full_blocks_ |= uint64_t{1} << block;
  }
  return full_blocks_ == ALL_BLOCKS;
}

// Sorts the shapes of the current colour into the tiles they may cover (a
// count, then the lists in one array) and draws them a tile at a time.
void SpanFiller::Flush() {
  if (lines_.empty() && triangles_.empty()) return;
  const int32_t columns = (drawable_.x1 - drawable_.x0 + TILE - 1) / TILE;
  const int32_t rows = (drawable_.y1 - drawable_.y0 + TILE - 1) / TILE;
  if (columns > 0 && rows > 0) {
    std::vector<uint32_t> start(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) + 1, 0);
    const auto for_each_placing = [&](const auto& place) {
      for (std::size_t i = 0; i < lines_.size(); i++) ForEachTile(lines_[i], [&](int32_t tile) { place(tile, i); });
      for (std::size_t i = 0; i < triangles_.size(); i++)
        ForEachTile(triangles_[i], [&](int32_t tile) { place(tile, lines_.size() + i); });
    };
    for_each_placing([&](int32_t tile, std::size_t) { start[static_cast<std::size_t>(tile) + 1]++; });
    for (std::size_t t = 1; t < start.size(); t++) start[t] += start[t - 1];
    std::vector<uint32_t> placed(start.back());
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for_each_placing([&](int32_t tile, std::size_t shape) {
      placed[next[static_cast<std::size_t>(tile)]++] = static_cast<uint32_t>(shape);
    });
    for (int32_t tile = 0; tile < columns * rows; tile++) {
      const int32_t x = drawable_.x0 + tile % columns * TILE, y = drawable_.y0 + tile / columns * TILE;
      clip_ = {x, y, std::min(x + TILE, drawable_.x1), std::min(y + TILE, drawable_.y1)};
      full_blocks_ = 0;
      const auto t = static_cast<std::size_t>(tile);
      for (uint32_t k = start[t]; k < start[t + 1]; k++) {
        const uint32_t shape = placed[k];
        if (shape >= lines_.size()) Fill(triangles_[shape - lines_.size()]);
        else if (lines_[shape].rows) Sweep<true>(lines_[shape]);
        else Sweep<false>(lines_[shape]);
        if ((k - start[t] + 1) % SOLID_CHECK == 0 && UpdateFullBlocks()) break;
      }
    }
  }
  clip_ = drawable_;
  full_blocks_ = 0;
  lines_.clear();
  triangles_.clear();
}

// ROWS: the major axis is y, each step one pixel row; otherwise x, columns.
// Only the steps in the tile being drawn whose cross-section meets it.
template <bool ROWS>
void SpanFiller::Sweep(const LineShape& line) {
  double from = line.a0 - line.reach, to = line.a1 + line.reach;
  const double minor_begin = ROWS ? clip_.x0 : clip_.y0, minor_end = ROWS ? clip_.x1 : clip_.y1;
  if (line.slope != 0) {
    const double enters = line.a0 + (minor_begin - line.half_span - line.b0) * line.inverse_slope;
    const double leaves = line.a0 + (minor_end + line.half_span - line.b0) * line.inverse_slope;
    from = std::max(from, std::min(enters, leaves) - 1);
    to = std::min(to, std::max(enters, leaves) + 1);
  } else if (line.b0 + line.half_span < minor_begin || line.b0 - line.half_span > minor_end) {
    return;
  }
  from = std::max(from, static_cast<double>(ROWS ? clip_.y0 : clip_.x0));
  to = std::min(to, static_cast<double>(ROWS ? clip_.y1 : clip_.x1));
  if (!(from < to)) return;
  const auto first = static_cast<int32_t>(from), last = LastPixel(to);
  const int32_t major_origin = ROWS ? clip_.y0 : clip_.x0;
  // The steps a block at a time: those over full blocks only are left out.
  for (int32_t chunk = first; chunk <= last;) {
    const int32_t chunk_end = std::min(last, major_origin + ((chunk - major_origin) / BLOCK + 1) * BLOCK - 1);
    const int32_t along = (chunk - major_origin) / BLOCK;
    const double at_start = line.b0 + (chunk + 0.5 - line.a0) * line.slope;
    const double at_end = line.b0 + (chunk_end + 0.5 - line.a0) * line.slope;
    const bool covered = FullAcross<ROWS>(along, std::min(at_start, at_end) - line.half_span,
                                          std::max(at_start, at_end) + line.half_span);
    if (!covered) SweepSteps<ROWS>(line, chunk, chunk_end);
    chunk = chunk_end + 1;
  }
}

// True when the blocks in block row (ROWS) or column `along` that the
// pixels from `low` to `high` across it lie in are all full of the colour.
template <bool ROWS>
bool SpanFiller::FullAcross(int32_t along, double low, double high) const {
  if (full_blocks_ == 0) return false;
  const int32_t minor_origin = ROWS ? clip_.x0 : clip_.y0;
  const double from = std::max(low, static_cast<double>(minor_origin));
  const double to = std::min(high, static_cast<double>(ROWS ? clip_.x1 : clip_.y1));
  if (!(from < to)) return true;
  for (int32_t across = (static_cast<int32_t>(from) - minor_origin) / BLOCK;
       across <= (LastPixel(to) - minor_origin) / BLOCK; across++)
    if (!(full_blocks_ >> (ROWS ? along * BLOCKS + across : across * BLOCKS + along) & 1)) return false;
  return true;
}

template <bool ROWS>
void SpanFiller::SweepSteps(const LineShape& line, int32_t first, int32_t last) {
  for (int32_t step = first; step <= last; step++) {
    const double centre = step + 0.5;
    const double middle = line.b0 + (centre - line.a0) * line.slope;
    double low = middle - line.half_span, high = middle + line.half_span;
    // Near an end, the flat end across the line cuts the cross-section.
    if (centre < line.a0 + line.reach) {
      if (line.db == 0) continue;
      const double cut = line.b0 - (centre - line.a0) * line.end_slope;
      if (line.db > 0) low = std::max(low, cut);
      else high = std::min(high, cut);
    }
    if (centre > line.a1 - line.reach) {
      if (line.db == 0) continue;
      const double cut = line.b1 - (centre - line.a1) * line.end_slope;
      if (line.db > 0) high = std::min(high, cut);
      else low = std::max(low, cut);
    }
    if (high > low) Cover<ROWS>(step, low, high);
  }
}

// Covers the pixels of one row (ROWS) or column from `low` to `high`.
template <bool ROWS>
void SpanFiller::Cover(int32_t major, double low, double high) {
  const double from = std::max(low, static_cast<double>(ROWS ? clip_.x0 : clip_.y0));
  const double to = std::min(high, static_cast<double>(ROWS ? clip_.x1 : clip_.y1));
  if (!(from < to)) return;
  const auto first = static_cast<int32_t>(from), last = LastPixel(to);  // from >= 0
  if (FullAcross<ROWS>((major - (ROWS ? clip_.y0 : clip_.x0)) / BLOCK, from, to)) return;
  const auto pixel = [this, major](int32_t minor) -> uint32_t& {
    return ROWS ? Pixel(minor, major) : Pixel(major, minor);
  };
  if (first == last) {
    pixel(first) = Mix(pixel(first), colour_, to - from);
    return;
  }
  pixel(first) = Mix(pixel(first), colour_, first + 1 - from);
  for (int32_t minor = first + 1; minor < last; minor++) pixel(minor) = colour_;
  pixel(last) = Mix(pixel(last), colour_, to - last);
}

// Each pixel row is sampled along TRIANGLE_SAMPLES rows across it; each
// sample row covers pixels by the length of it inside the triangle.
void SpanFiller::Fill(const TriangleShape& triangle) {
  const double* px = triangle.x;
  const double* py = triangle.y;
  const double top = std::max<double>(std::min({py[0], py[1], py[2]}), clip_.y0);
  const double bottom = std::min<double>(std::max({py[0], py[1], py[2]}), clip_.y1);
  if (!(top < bottom)) return;
  if (row_.size() < static_cast<std::size_t>(clip_.x1)) row_.resize(static_cast<std::size_t>(drawable_.x1), 0.0f);
  const auto first_row = static_cast<int32_t>(top), last_row = LastPixel(bottom);
  for (int32_t row = first_row; row <= last_row; row++) {
    int32_t left = clip_.x1, right = clip_.x0 - 1;
    for (int32_t sample = 0; sample < TRIANGLE_SAMPLES; sample++) {
      const double at = row + (sample + 0.5) / TRIANGLE_SAMPLES;
      double low = INFINITY, high = -INFINITY;
      for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        if ((py[i] <= at) == (py[j] <= at)) continue;
        const double cross = px[i] + (at - py[i]) * (px[j] - px[i]) / (py[j] - py[i]);
        low = std::min(low, cross);
        high = std::max(high, cross);
      }
      low = std::max(low, static_cast<double>(clip_.x0));
      high = std::min(high, static_cast<double>(clip_.x1));
      if (!(low < high)) continue;
      const auto first = static_cast<int32_t>(low), last = LastPixel(high);
      for (int32_t column = first; column <= last; column++) {
        const double covered = std::min(high, column + 1.0) - std::max(low, static_cast<double>(column));
        row_[static_cast<std::size_t>(column)] += static_cast<float>(covered / TRIANGLE_SAMPLES);
      }
      left = std::min(left, first);
      right = std::max(right, last);
    }
    for (int32_t column = left; column <= right; column++) {
      Pixel(column, row) = Mix(Pixel(column, row), colour_, row_[static_cast<std::size_t>(column)]);
      row_[static_cast<std::size_t>(column)] = 0.0f;
    }
  }
}

}  // namespace nodetools
