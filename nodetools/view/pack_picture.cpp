// Draws a map small into a palette image and writes it as a PNG file.
#include "view/pack_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "checks/finding_kinds.h"
#include "meredian.h"
#include "model/meredian_cells.h"
#include "view/view_page.h"

namespace nodetools {

namespace {

constexpr double MARGIN = 5;

struct Pixel {
  int32_t x, y;
};

// std::lround (halves away from zero) for the small values of a picture,
// without the library call: v less its whole part is exact.
int32_t Rounded(double v) {
  const auto whole = static_cast<int32_t>(v);
  const double rest = v - whole;
  return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

// The pixel k of `steps` on the line from a to b, as Canvas::Line finds it.
Pixel Along(const Pixel& a, const Pixel& b, int32_t k, int32_t steps) {
  const double t = steps == 0 ? 0 : static_cast<double>(k) / steps;
  return {Rounded(a.x + t * (b.x - a.x)), Rounded(a.y + t * (b.y - a.y))};
}

// Map coordinates to picture pixels: the nodes' box fitted, y upwards.
class PictureFrame {
 public:
  explicit PictureFrame(const NodeGraph& graph) {
    for (int32_t slot : graph.Nodes()) {
      const Vector& p = graph.Position(slot);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      left_ = std::min<double>(left_, p.x), right_ = std::max<double>(right_, p.x);
      bottom_ = std::min<double>(bottom_, p.y), top_ = std::max<double>(top_, p.y);
    }
    if (left_ > right_) left_ = right_ = bottom_ = top_ = 0;
    const double span = std::max({right_ - left_, top_ - bottom_, 1.0});
    scale_ = (PICTURE_SIDE - 2 * MARGIN) / span;
    x0_ = MARGIN + (PICTURE_SIDE - 2 * MARGIN - (right_ - left_) * scale_) / 2;
    y0_ = MARGIN + (PICTURE_SIDE - 2 * MARGIN - (top_ - bottom_) * scale_) / 2;
  }
  double X(double x) const { return x0_ + (x - left_) * scale_; }
  double Y(double y) const { return PICTURE_SIDE - y0_ - (y - bottom_) * scale_; }
  // Nothing for a position that is not finite or lies far outside.
  std::optional<Pixel> At(const Vector& p) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    const double x = X(p.x), y = Y(p.y);
    if (std::abs(x) > 4 * PICTURE_SIDE || std::abs(y) > 4 * PICTURE_SIDE) return std::nullopt;
    return Pixel{static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))};
  }

 private:
  double left_ = INFINITY, right_ = -INFINITY, bottom_ = INFINITY, top_ = -INFINITY;
  double scale_ = 1, x0_ = 0, y0_ = 0;
};

// Counts of the pixels not in an ink, summed over every rectangle from the
// top left corner: whether a rectangle has all its pixels in that ink.
class InkCover {
 public:
  void Take(const std::vector<uint8_t>& pixels, uint8_t ink) {
    for (std::size_t y = 0; y < SIDE; y++)
      for (std::size_t x = 0; x < SIDE; x++)
        sums_[(y + 1) * (SIDE + 1) + x + 1] = (pixels[y * SIDE + x] != ink ? 1 : 0) + sums_[y * (SIDE + 1) + x + 1] +
                                              sums_[(y + 1) * (SIDE + 1) + x] - sums_[y * (SIDE + 1) + x];
  }
  // From (x0, y0) to (x1, y1), both included, inside the picture.
  bool Covers(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    if (x0 > x1 || y0 > y1) return true;
    const auto at = [](int32_t x, int32_t y) {
      return static_cast<std::size_t>(y) * (SIDE + 1) + static_cast<std::size_t>(x);
    };
    return sums_[at(x1 + 1, y1 + 1)] - sums_[at(x0, y1 + 1)] - sums_[at(x1 + 1, y0)] + sums_[at(x0, y0)] == 0;
  }

 private:
  static constexpr std::size_t SIDE = PICTURE_SIDE;
  std::vector<int32_t> sums_ = std::vector<int32_t>((SIDE + 1) * (SIDE + 1), 0);
};

// A palette image to draw on: each colour gets its index when first used.
class Canvas {
 public:
  Canvas() { picture_.pixels.assign(static_cast<std::size_t>(PICTURE_SIDE * PICTURE_SIDE), Index(BACKGROUND_COLOUR)); }
  void Use(const Rgb& colour) { ink_ = Index(colour); }
  static bool Holds(const Pixel& p) { return p.x >= 0 && p.y >= 0 && p.x < PICTURE_SIDE && p.y < PICTURE_SIDE; }
  void Dot(const Pixel& p) {
    if (Holds(p)) picture_.pixels[static_cast<std::size_t>(p.y * PICTURE_SIDE + p.x)] = ink_;
  }
  void Dot(int32_t x, int32_t y) { Dot(Pixel{x, y}); }
  void Square(const Pixel& p, int32_t half) {
    for (int32_t dy = -half; dy <= half; dy++)
      for (int32_t dx = -half; dx <= half; dx++) Dot(p.x + dx, p.y + dy);
  }
  // Two pixels by two, from `p` right and down: a node.
  void Block(const Pixel& p) {
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) Dot(p.x + dx, p.y + dy);
  }
  void Disk(const Pixel& p, int32_t radius) {
    for (int32_t dy = -radius; dy <= radius; dy++)
      for (int32_t dx = -radius; dx <= radius; dx++)
        if (dx * dx + dy * dy <= radius * radius + radius) Dot(p.x + dx, p.y + dy);
  }
  void Ring(const Pixel& p, int32_t radius) {
    for (int32_t dy = -radius - 1; dy <= radius + 1; dy++)
      for (int32_t dx = -radius - 1; dx <= radius + 1; dx++) {
        const double d = std::hypot(dx, dy);
        if (d >= radius - 0.5 && d < radius + 0.5) Dot(p.x + dx, p.y + dy);
      }
  }
  // Every pixel the line crosses; `every` > 1 leaves gaps (a dashed line).
  void Line(const Pixel& a, const Pixel& b, int32_t half = 0, int32_t every = 1) {
    const int32_t steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (int32_t k = 0; k <= steps; k++) {
      if (every > 1 && k % every >= every / 2 + 1) continue;
      Square(Along(a, b, k, steps), half);
    }
  }
  // The pixels of Line(a, b) between its ends: a link's ends are nodes,
  // drawn over it afterwards. A pixel a step along the longer axis; along
  // the shorter, the offset k |d| / steps kept as a whole and a remainder
  // in halves of a step. Off a tie (a half exactly, where the rounding of
  // Along decides) the nearest whole is the one Along gives: its error is
  // far below the 1 / (2 steps) that separates the offset from a half.
  void Inside(const Pixel& a, const Pixel& b) {
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    const int32_t steps = std::max(std::abs(dx), std::abs(dy));
    if (!Holds(a) || !Holds(b)) {
      for (int32_t k = 1; k < steps; k++) Dot(Along(a, b, k, steps));
      return;
    }
    const bool wide = std::abs(dx) >= std::abs(dy);
    if (LeftOut(a, b, wide)) return;
    const std::ptrdiff_t along = wide ? (dx > 0 ? 1 : -1) : (dy > 0 ? PICTURE_SIDE : -PICTURE_SIDE);
    const std::ptrdiff_t across = wide ? (dy > 0 ? PICTURE_SIDE : -PICTURE_SIDE) : (dx > 0 ? 1 : -1);
    const int32_t halves = 2 * steps, rise = 2 * std::abs(wide ? dy : dx);
    int32_t rest = steps;
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(a.y) * PICTURE_SIDE + a.x;
    for (int32_t k = 1; k < steps; k++) {
      rest += rise;
      const bool carry = rest >= halves;
      rest -= carry ? halves : 0;
      at += along + (carry ? across : 0);
      if (rest == 0) Dot(Along(a, b, k, steps));
      else picture_.pixels[static_cast<std::size_t>(at)] = ink_;
    }
  }
  SmallPicture Take() { return std::move(picture_); }

 private:
  // Whether all pixels a link between a and b would draw have the ink
  // already: they lie between its ends along the longer axis. Dense maps'
  // links soon cover the picture. The cover is taken again once the links
  // traced since could have inked the whole picture; pixels only
  // gain the ink while links are drawn, so an older cover only leaves more
  // links in.
  bool LeftOut(const Pixel& a, const Pixel& b, bool wide) {
    const int32_t x0 = std::min(a.x, b.x) + (wide ? 1 : 0), x1 = std::max(a.x, b.x) - (wide ? 1 : 0);
    const int32_t y0 = std::min(a.y, b.y) + (wide ? 0 : 1), y1 = std::max(a.y, b.y) - (wide ? 0 : 1);
    if (cover_ink_ == ink_ && cover_.Covers(x0, y0, x1, y1)) return true;
    traced_ += std::max(x1 - x0, y1 - y0) + 1;
    if (traced_ > PICTURE_SIDE * PICTURE_SIDE) {
      cover_.Take(picture_.pixels, ink_);
      cover_ink_ = ink_, traced_ = 0;
    }
    return false;
  }

 public:
 private:
  uint8_t Index(const Rgb& colour) {
    const auto same = [&](const Rgb& c) { return c.r == colour.r && c.g == colour.g && c.b == colour.b; };
    const auto it = std::find_if(picture_.palette.begin(), picture_.palette.end(), same);
    if (it != picture_.palette.end()) return static_cast<uint8_t>(it - picture_.palette.begin());
    if (picture_.palette.size() == 16) return 15;  // never reached: fewer colours are drawn
    picture_.palette.push_back(colour);
    return static_cast<uint8_t>(picture_.palette.size() - 1);
  }
  SmallPicture picture_;
  uint8_t ink_ = 0;
  InkCover cover_;  // of the ink cover_ink_, taken before the last traced_ pixels
  std::optional<uint8_t> cover_ink_;
  int32_t traced_ = 0;
};

void DrawCell(Canvas& canvas, const PictureFrame& frame, const Vector& position) {
  int32_t x = 0, y = 0;
  VectorToMeredian(position, x, y);
  const auto whole = [](double v) {
    return static_cast<int32_t>(std::lround(std::clamp(v, -1.0, PICTURE_SIDE + 1.0)));
  };
  const int32_t left = whole(frame.X(MeredianCellStart(x))), right = whole(frame.X(MeredianCellStart(x + 1)));
  const int32_t top = whole(frame.Y(MeredianCellStart(y + 1))), bottom = whole(frame.Y(MeredianCellStart(y)));
  canvas.Use(WARNING_MARK_COLOUR);
  for (const auto& [a, b] : {std::pair<Pixel, Pixel>{{left, top}, {right, top}},
                             {{right, top}, {right, bottom}},
                             {{right, bottom}, {left, bottom}},
                             {{left, bottom}, {left, top}}})
    canvas.Line(a, b, 0, 4);
}

// Under the links, as draw --mark: areas tinted, cells outlined, links widened.
void DrawUnderlays(Canvas& canvas, const PictureFrame& frame, const MapReport& report) {
  for (const Finding& finding : report.findings) {
    const std::vector<Vector>& at = finding.positions;
    if (at.empty()) continue;
    const Mark mark = InfoOf(finding.kind).mark;
    if (mark == Mark::area) {
      canvas.Use(*InfoOf(finding.kind).tint);
      for (const Vector& v : at)
        if (const auto p = frame.At(v)) canvas.Disk(*p, 3);
    } else if (mark == Mark::cell) {
      DrawCell(canvas, frame, at.front());
    } else if (mark == Mark::link && at.size() == 2) {
      const auto a = frame.At(at[0]), b = frame.At(at[1]);
      canvas.Use(WARNING_MARK_COLOUR);
      if (a && b) canvas.Line(*a, *b, 1);
    }
  }
}

// Over the nodes: a ring of its severity where each finding is reported
// (every node of a note), the notes first, the errors last.
void DrawRings(Canvas& canvas, const PictureFrame& frame, const MapReport& report) {
  constexpr std::array<std::pair<Severity, Rgb>, 3> ORDER{{{Severity::note, NOTE_MARK_COLOUR},
                                                           {Severity::warning, WARNING_MARK_COLOUR},
                                                           {Severity::error, ERROR_MARK_COLOUR}}};
  for (const auto& [severity, colour] : ORDER) {
    canvas.Use(colour);
    for (const Finding& finding : report.findings) {
      if (finding.severity != severity || InfoOf(finding.kind).mark != Mark::node) continue;
      const std::size_t count =
          severity == Severity::note ? finding.positions.size() : std::min<std::size_t>(1, finding.positions.size());
      for (std::size_t i = 0; i < count; i++)
        if (const auto p = frame.At(finding.positions[i])) canvas.Ring(*p, 3);
    }
  }
}

// PNG's checksums.
constexpr std::array<uint32_t, 256> CRC_TABLE = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t crc = n;
    for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    table[n] = crc;
  }
  return table;
}();

uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) crc = (crc >> 8) ^ CRC_TABLE[(crc ^ byte) & 0xFFu];
  return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(std::string_view bytes) {
  // 5552 bytes keep the sums below 2^32 before they are reduced.
  uint32_t a = 1, b = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 5552) {
    for (unsigned char byte : bytes.substr(at, 5552)) {
      a += byte;
      b += a;
    }
    a %= 65521u, b %= 65521u;
  }
  return (b << 16) | a;
}

void PutU32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

void Chunk(std::string& png, std::string_view type, std::string_view data) {
  PutU32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type) + std::string(data);
  png += body;
  PutU32(png, Crc32(body));
}

// zlib data of stored deflate blocks (at most 65,535 bytes each).
std::string Stored(std::string_view raw) {
  std::string out = "\x78\x01";
  for (std::size_t at = 0; at == 0 || at < raw.size(); at += 65535) {
    const std::size_t size = std::min<std::size_t>(65535, raw.size() - at);
    out.push_back(at + size >= raw.size() ? '\x01' : '\x00');
    for (uint32_t value : {static_cast<uint32_t>(size), static_cast<uint32_t>(~size & 0xFFFFu)}) {
      out.push_back(static_cast<char>(value & 0xFFu));
      out.push_back(static_cast<char>((value >> 8) & 0xFFu));
    }
    out += raw.substr(at, size);
  }
  PutU32(out, Adler32(raw));
  return out;
}

}  // namespace

SmallPicture DrawSmallPicture(const NodeGraph& graph, const MapReport& report) {
  const PictureFrame frame(graph);
  Canvas canvas;
  DrawUnderlays(canvas, frame, report);
  std::vector<std::optional<Pixel>> at(NODE_SLOTS);
  for (int32_t slot : graph.Nodes()) at[static_cast<std::size_t>(slot)] = frame.At(graph.Position(slot));
  canvas.Use(LINK_COLOUR);
  for (int32_t slot : graph.Nodes()) {
    const auto& from = at[static_cast<std::size_t>(slot)];
    if (!from) continue;
    const std::span<const int32_t> out = graph.Out(slot);
    const std::span<const char> back = graph.LinksBack(slot);
    for (std::size_t e = 0; e < out.size(); e++) {
      const auto& to = at[static_cast<std::size_t>(out[e])];
      // A two-way pair once, from its lower slot.
      if (to && (out[e] > slot || back[e] == 0)) canvas.Inside(*from, *to);
    }
  }
  // A node a pixel when they are many, so that the links still show.
  const bool sparse = graph.Nodes().size() <= 400;
  canvas.Use(NODE_COLOUR);
  for (int32_t slot : graph.Nodes())
    if (const auto& p = at[static_cast<std::size_t>(slot)]) sparse ? canvas.Block(*p) : canvas.Dot(p->x, p->y);
  DrawRings(canvas, frame, report);
  return canvas.Take();
}

std::string PngBytes(const SmallPicture& picture) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutU32(header, PICTURE_SIDE);
  PutU32(header, PICTURE_SIDE);
  header += std::string("\x04\x03\x00\x00\x00", 5);  // 4 bits per pixel, a palette, no interlacing
  Chunk(png, "IHDR", header);
  std::string palette;
  for (const Rgb& c : picture.palette)
    for (double channel : {c.r, c.g, c.b}) palette.push_back(static_cast<char>(std::lround(channel * 255)));
  Chunk(png, "PLTE", palette);
  std::string raw;
  for (int32_t y = 0; y < PICTURE_SIDE; y++) {
    raw.push_back('\0');  // no filter
    for (int32_t x = 0; x < PICTURE_SIDE; x += 2) {
      const std::size_t at = static_cast<std::size_t>(y * PICTURE_SIDE + x);
      raw.push_back(static_cast<char>((picture.pixels[at] << 4) | picture.pixels[at + 1]));
    }
  }
  Chunk(png, "IDAT", Stored(raw));
  Chunk(png, "IEND", "");
  return png;
}

std::string MapPictureHtml(const NodeGraph& graph, const MapReport& report) {
  const std::string side = std::to_string(PICTURE_SIDE);
  return "<img class=\"picture\" width=\"" + side + "\" height=\"" + side + "\" alt=\"\" src=\"data:image/png;base64," +
         Base64(PngBytes(DrawSmallPicture(graph, report))) + "\">";
}

}  // namespace nodetools
