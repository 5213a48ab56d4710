// Writes the JSON of a node image by hand (one slot a line, numbers in
// their shortest form) and reads it back: a document in that very layout in
// one quick pass, any other through the streamed reader, which checks every
// field, since the text may come from anywhere.
#include "exchange/node_json.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "exchange/line_text.h"
#include "exchange/node_json_stream.h"

namespace nodetools {

namespace {

constexpr const char* FORMAT = "nodetools-node-file";

void AppendInteger(std::string& out, int64_t value) {
  char text[24];
  out.append(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
}

// The shortest decimal when it reads back (as a double, then a float) to
// the same bits; otherwise, and for NaN, infinities and -0, the bits as
// "0x7fc00001".
void PutCoordinate(LineText& text, uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  if (bits != 0x80000000u && LineText::WrittenExactly(value)) {
    text.Float(value);
    return;
  }
  if (std::isfinite(value) && bits != 0x80000000u) {
    char* const start = text.End();
    text.Float(value);
    double back = 0;
    std::from_chars(start, text.End(), back);
    if (std::bit_cast<uint32_t>(static_cast<float>(back)) == bits) return;
    text.Advance(start);
  }
  static constexpr char DIGITS[] = "0123456789abcdef";
  text.Put("\"0x");
  for (int shift = 28; shift >= 0; shift -= 4) text.Put(DIGITS[bits >> shift & 15]);
  text.Put('"');
}

// One slot's line (at most about 320 bytes), the last without a comma.
void PutSlotLine(LineText& text, int32_t slot, const NodeRecord& node) {
  text.Put("{\"slot\":");
  text.Integer(slot);
  text.Put(node.Unused() ? ",\"used\":false,\"position\":[" : ",\"used\":true,\"position\":[");
  for (std::size_t c = 0; c < 3; c++) {
    if (c > 0) text.Put(',');
    PutCoordinate(text, node.origin[c]);
  }
  text.Put("],\"entries\":[");
  for (std::size_t n = 0; n < NEIGHBOUR_SLOTS; n++) {
    if (n > 0) text.Put(',');
    text.Integer(node.entries[n]);
  }
  text.Put("],\"bits\":");
  text.Integer(node.bits);
  text.Put(slot + 1 == NODE_SLOTS ? "}\n" : "},\n");
}

std::string Hex(const std::string& bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += DIGITS[byte >> 4];
    hex += DIGITS[byte & 15];
  }
  return hex;
}

// The document in three pieces, which the quick reader also proves one by
// one: the head, a line per slot and the tail.
std::string HeadText(uint32_t version) {
  std::string out = "{\"format\":\"";
  out += FORMAT;
  out += "\",\"format_version\":1,\"version\":";
  AppendInteger(out, version);
  out += ",\"slots\":[\n";
  return out;
}

std::string TailText(const std::string& trailing) {
  std::string out = "]";
  if (!trailing.empty()) out += ",\"trailing\":\"" + Hex(trailing) + "\"";
  out += "}\n";
  return out;
}

// ---------------------------------------------------------------------------
// The quick path for a document exactly as NodeImageJson writes it (the
// usual input): read in one pass, each piece (head, slot line, tail) proven
// by writing what was read from it again and comparing the texts, so it can
// only accept what the full reader would read the same way. Anything else goes to the full reader.

class CanonicalReader {
 public:
  explicit CanonicalReader(std::string_view text) : text_(text) {}

  std::optional<NodeImage> Read() {
    // Every byte is set below (the version word, then each record), so the
    // records are not first made unused.
    NodeImage image(std::string(NODE_FILE_BYTES, '\0'));
    int64_t version = 0;
    if (!Literal("{\"format\":\"nodetools-node-file\",\"format_version\":1,\"version\":") || !Integer(version) ||
        version < 0 || version > 0xFFFFFFFF || !Literal(",\"slots\":[\n")) {
      return std::nullopt;
    }
    image.SetVersion(static_cast<uint32_t>(version));
    if (!Proven(0, HeadText(image.Version()))) return std::nullopt;
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
      const std::size_t start = at_;
      NodeRecord node;
      if (!Slot(slot, node) || !Literal(slot + 1 < NODE_SLOTS ? ",\n" : "\n")) return std::nullopt;
      LineText line;
      PutSlotLine(line, slot, node);
      if (!Proven(start, line.View())) return std::nullopt;
      image.SetRecord(slot, node);
    }
    const std::size_t tail = at_;
    if (!Literal("]")) return std::nullopt;
    if (Literal(",\"trailing\":\"")) {
      const std::size_t end = text_.find('"', at_);
      if (end == std::string_view::npos) return std::nullopt;
      std::string bytes;
      for (std::size_t i = at_; i + 1 < end; i += 2) {
        unsigned value = 0;
        if (std::from_chars(text_.data() + i, text_.data() + i + 2, value, 16).ptr != text_.data() + i + 2)
          return std::nullopt;
        bytes += static_cast<char>(value);
      }
      image.SetTrailing(bytes);
      at_ = end + 1;
    }
    if (!Literal("}\n") || at_ != text_.size()) return std::nullopt;
    if (!Proven(tail, TailText(image.Trailing()))) return std::nullopt;
    return image;
  }

 private:
  // Whether the text from `start` to here is exactly `written`, what the
  // writer writes for what was read from it.
  bool Proven(std::size_t start, std::string_view written) const { return text_.substr(start, at_ - start) == written; }

  bool Literal(std::string_view literal) {
    if (text_.substr(at_, literal.size()) != literal) return false;
    at_ += literal.size();
    return true;
  }

  // Up to four digits are read here (slots, entries); longer numbers and
  // anything else by std::from_chars.
  bool Integer(int64_t& value) {
    const char* at = text_.data() + at_;
    const std::size_t left = text_.size() - at_;
    const bool negative = left > 0 && at[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    int64_t magnitude = 0;
    std::size_t n = first;
    for (; n < left && n < first + 4 && IsDigit(at[n]); n++) magnitude = magnitude * 10 + (at[n] - '0');
    if (n > first && (n == left || !IsDigit(at[n]))) {
      value = negative ? -magnitude : magnitude;
      at_ += n;
      return true;
    }
    const auto [end, error] = std::from_chars(at, text_.data() + text_.size(), value);
    if (error != std::errc()) return false;
    at_ = static_cast<std::size_t>(end - text_.data());
    return true;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // A coordinate of at most five digits and nothing else before the next
  // one ("-1286,"), which std::from_chars would read as the same double;
  // any other is left to it.
  bool WholeCoordinate(double& value) {
    const char* at = text_.data() + at_;
    const std::size_t left = text_.size() - at_;
    const std::size_t first = left > 0 && at[0] == '-' ? 1 : 0;
    int32_t magnitude = 0;
    std::size_t n = first;
    for (; n < left && n < first + 5 && IsDigit(at[n]); n++) magnitude = magnitude * 10 + (at[n] - '0');
    if (n == first || n == left || (at[n] != ',' && at[n] != ']')) return false;
    value = first == 1 ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    at_ += n;
    return true;
  }

  bool Int32(int32_t& value) {
    int64_t wide = 0;
    if (!Integer(wide) || wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
      return false;
    value = static_cast<int32_t>(wide);
    return true;
  }

  bool Coordinate(uint32_t& bits) {
    if (Literal("\"0x")) {
      const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), bits, 16);
      at_ = static_cast<std::size_t>(end - text_.data());
      return error == std::errc() && Literal("\"");
    }
    double value = 0;
    if (!WholeCoordinate(value)) {
      const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
      if (error != std::errc()) return false;
      at_ = static_cast<std::size_t>(end - text_.data());
    }
    const std::optional<uint32_t> rounded = NearestFloatBits(value);
    if (rounded) bits = *rounded;
    return rounded.has_value();
  }

  bool Slot(int32_t slot, NodeRecord& node) {
    int64_t number = 0;
    if (!Literal("{\"slot\":") || !Integer(number) || number != slot) return false;
    if (!Literal(",\"used\":true,\"position\":[") && !Literal(",\"used\":false,\"position\":[")) return false;
    for (std::size_t c = 0; c < 3; c++) {
      if ((c > 0 && !Literal(",")) || !Coordinate(node.origin[c])) return false;
    }
    if (!Literal("],\"entries\":[")) return false;
    for (std::size_t n = 0; n < NEIGHBOUR_SLOTS; n++) {
      if ((n > 0 && !Literal(",")) || !Int32(node.entries[n])) return false;
    }
    return Literal("],\"bits\":") && Int32(node.bits) && Literal("}");
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

void WriteNodeImageJson(const NodeImage& image, TextPieces& out) {
  out.Append(HeadText(image.Version()));
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    LineText line;
    PutSlotLine(line, slot, image.Record(slot));
    out.Append(line);
  }
  out.Append(TailText(image.Trailing()));
}

std::string NodeImageJson(const NodeImage& image) {
  return WholeText([&](TextPieces& out) { WriteNodeImageJson(image, out); });
}

std::variant<NodeImage, std::string> NodeImageFromJson(std::string_view text) {
  if (auto image = CanonicalReader(text).Read()) return *std::move(image);
  return StreamedNodeImage(text);
}

}  // namespace nodetools
