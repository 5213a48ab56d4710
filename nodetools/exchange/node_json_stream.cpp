// Reads a node file's JSON through nlohmann-json's SAX interface: each
// value is checked where it stands and goes straight into the image. An
// unknown field is skipped unread, whatever it holds, and a known one is
// refused as soon as it cannot be what it should (a 4097th slot, a 17th
// entry), so nothing of the document is built but the image.
#include "exchange/node_json_stream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace nodetools {

namespace {

using json = nlohmann::json;

constexpr const char* FORMAT = "nodetools-node-file";
constexpr int FORMAT_VERSION = 1;
// Far more than the document's own depth of 4: a deeper one is refused
// before it is parsed.
constexpr int DEEPEST = 16;

struct Refusal {
  std::string message;
};

// A value as a message shows it: short, so that a huge string does not
// fill the screen; an array or object (never read) as [...] or {...}.
std::string Shown(const json& value) {
  if (value.is_array()) return "[...]";
  if (value.is_object()) return "{...}";
  const bool long_string = value.is_string() && value.get_ref<const std::string&>().size() > 64;
  const json cut = long_string ? json(value.get_ref<const std::string&>().substr(0, 64)) : value;
  std::string text = cut.dump(-1, ' ', true, json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// An integer beyond 64 bits arrives from the parser as a double: it is
// refused for its range, not as "not an integer".
bool WholeBeyond64Bits(const json& value) {
  if (!value.is_number_float()) return false;
  const double number = value.get<double>();
  return std::isfinite(number) && std::trunc(number) == number && std::fabs(number) >= 0x1p63;
}

int64_t Integer(const json& value, int64_t lowest, int64_t highest, const std::string& where) {
  const std::string outside = " is outside " + std::to_string(lowest) + " to " + std::to_string(highest);
  if (WholeBeyond64Bits(value)) throw Refusal{where + ": " + Shown(value) + outside};
  if (!value.is_number_integer()) throw Refusal{where + ": " + Shown(value) + " is not an integer"};
  if (value.is_number_unsigned() ? value.get<uint64_t>() > static_cast<uint64_t>(highest)
                                 : value.get<int64_t>() < lowest || value.get<int64_t>() > highest) {
    throw Refusal{where + ": " + Shown(value) + outside};
  }
  return value.is_number_unsigned() ? static_cast<int64_t>(value.get<uint64_t>()) : value.get<int64_t>();
}

int32_t Int32(const json& value, const std::string& where) {
  return static_cast<int32_t>(
      Integer(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), where));
}

uint32_t Coordinate(const json& value, const std::string& where) {
  if (value.is_number()) {
    if (const auto bits = NearestFloatBits(value.get<double>())) return *bits;
    throw Refusal{where + ": " + Shown(value) + " is not finite as a float"};
  }
  const std::string* text = value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
  uint32_t bits = 0;
  if (text != nullptr && text->size() == 10 && text->compare(0, 2, "0x") == 0) {
    const auto [end, error] = std::from_chars(text->data() + 2, text->data() + 10, bits, 16);
    if (error == std::errc() && end == text->data() + 10) return bits;
  }
  throw Refusal{where + ": neither a number nor a bit pattern \"0x\" and 8 hex digits"};
}

// The bytes of "trailing" from its hex digit pairs (`hex` null: not a string).
std::string TrailingBytes(const std::string* hex) {
  std::string bytes;
  if (hex != nullptr) bytes.reserve(hex->size() / 2);
  for (std::size_t i = 0; hex != nullptr && i + 1 < hex->size(); i += 2) {
    unsigned byte = 0;
    const auto [end, error] = std::from_chars(hex->data() + i, hex->data() + i + 2, byte, 16);
    if (error != std::errc() || end != hex->data() + i + 2) break;
    bytes += static_cast<char>(byte);
  }
  if (hex == nullptr || bytes.size() * 2 != hex->size()) throw Refusal{".trailing: not a string of hex digit pairs"};
  return bytes;
}

// Deepest nesting of arrays and objects, strings skipped.
int Depth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); i++) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') i++;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      depth--;
    }
  }
  return deepest;
}

// A NUL byte ends the text for the parser, so that whatever follows it
// would go unread; JSON text never holds one.
std::optional<std::string> NulByte(std::string_view text) {
  const std::size_t at = text.find('\0');
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t line_start = text.rfind('\n', at) == std::string_view::npos ? 0 : text.rfind('\n', at) + 1;
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  return "not JSON: a NUL byte at line " + std::to_string(line) + ", column " + std::to_string(at - line_start + 1) +
         " (byte " + std::to_string(at) + ")";
}

// What a value is to the reader: where it stands decides how it is checked.
enum class Role { skipped, document, slots, slot, position, entries };
enum class Field { unknown, format, format_version, version, slots, trailing, slot, used, position, entries, bits };

struct FieldName {
  Field field;
  const char* name;
  bool of_document;  // else of a slot
};

constexpr FieldName FIELDS[] = {
    {Field::format, "format", true},     {Field::format_version, "format_version", true},
    {Field::version, "version", true},   {Field::slots, "slots", true},
    {Field::trailing, "trailing", true}, {Field::slot, "slot", false},
    {Field::used, "used", false},        {Field::position, "position", false},
    {Field::entries, "entries", false},  {Field::bits, "bits", false},
};

// An open array or object: its role, how many values it holds so far, and
// for an object the field whose value comes next and the fields seen.
struct Frame {
  Role role = Role::skipped;
  int32_t count = 0;
  Field field = Field::unknown;
  unsigned seen = 0;
};

unsigned Bit(Field field) { return 1u << static_cast<unsigned>(field); }

class ImageEvents {
 public:
  // The parser's events (nlohmann::json_sax); a refusal is thrown.
  bool null() { return Value(json(nullptr)); }
  bool boolean(bool value) { return Value(json(value)); }
  bool number_integer(json::number_integer_t value) { return Value(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return Value(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t&) { return Value(json(value)); }
  bool string(json::string_t& value) {
    if (Unread()) return true;
    if (!frames_.empty() && frames_.back().role == Role::document && frames_.back().field == Field::trailing) {
      image_.SetTrailing(TrailingBytes(&value));
      return true;
    }
    // No other field takes a string of more than 19 bytes: the first 65
    // are refused as the whole would be, and shown as far as a message shows them.
    return Value(json(value.size() > 65 ? value.substr(0, 65) : value));
  }
  bool binary(json::binary_t&) { return true; }  // not in JSON text
  bool start_object(std::size_t) { return Open(true); }
  bool start_array(std::size_t) { return Open(false); }
  bool key(json::string_t& name) {
    Frame& frame = frames_.back();
    if (frame.role != Role::document && frame.role != Role::slot) return true;
    frame.field = Field::unknown;
    for (const FieldName& known : FIELDS) {
      if (known.of_document == (frame.role == Role::document) && name == known.name) frame.field = known.field;
    }
    if (frame.field == Field::unknown) return true;
    if ((frame.seen & Bit(frame.field)) != 0) throw Refusal{Where() + "." + name + ": given more than once"};
    frame.seen |= Bit(frame.field);
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const json::exception& error) {
    // The parser quotes what it last read, which may be any bytes, and long.
    std::string message = error.what();
    if (message.size() > 200) message = message.substr(0, 197) + "...";
    for (char& c : message) {
      if (c < 0x20 || c > 0x7e) c = '?';
    }
    throw Refusal{"not JSON: " + message};
  }

  NodeImage Image() && { return std::move(image_); }

 private:
  // Whether the next value is skipped: in an unknown field, or within one.
  bool Unread() const {
    if (frames_.empty()) return false;
    const Frame& frame = frames_.back();
    const bool field_role = frame.role == Role::document || frame.role == Role::slot;
    return frame.role == Role::skipped || (field_role && frame.field == Field::unknown);
  }

  // The place of the open container as jq writes it (".slots[5]"), put
  // together piece by piece (GCC 12 at -O3 warns wrongly of an overlapping
  // copy in the concatenation of a temporary).
  std::string Where() const {
    std::string where;
    for (const Frame& frame : frames_) {
      if (frame.role == Role::slots) where += ".slots";
      if (frame.role != Role::slot) continue;
      where += '[';
      where += std::to_string(slot_);
      where += ']';
    }
    return where;
  }

  std::string FieldWhere(Field field) const {
    for (const FieldName& known : FIELDS) {
      if (known.field == field) return Where() + "." + known.name;
    }
    return Where();
  }

  [[noreturn]] void NotAnArrayOf(int32_t size, const char* what) const {
    throw Refusal{Where() + what + ": not an array of " + std::to_string(size)};
  }

  // The next element of an array of `size`; beyond it the array is refused.
  int32_t Element(int32_t size, const char* what) {
    Frame& frame = frames_.back();
    if (frame.count == size) NotAnArrayOf(size, what);
    return frame.count++;
  }

  // A value that is not an array or object: an array or object itself
  // arrives here as an empty one, so that it is refused by the same checks.
  bool Value(const json& value) {
    if (frames_.empty()) throw Refusal{"the document is not a JSON object"};
    const Frame& frame = frames_.back();
    switch (frame.role) {
      case Role::skipped: return true;
      case Role::document: return DocumentField(frame.field, value);
      case Role::slots: throw Refusal{".slots[" + std::to_string(Element(NODE_SLOTS, "")) + "]: not an object"};
      case Role::slot: return SlotField(frame.field, value);
      case Role::position: {
        const int32_t c = Element(3, ".position");
        node_.origin[static_cast<std::size_t>(c)] = Coordinate(value, Where() + ".position[" + std::to_string(c) + "]");
        return true;
      }
      case Role::entries: {
        const int32_t n = Element(NEIGHBOUR_SLOTS, ".entries");
        node_.entries[static_cast<std::size_t>(n)] = Int32(value, Where() + ".entries[" + std::to_string(n) + "]");
        return true;
      }
    }
    return true;
  }

  bool DocumentField(Field field, const json& value) {
    switch (field) {
      case Field::format:
        if (value != FORMAT) throw Refusal{".format: not \"" + std::string(FORMAT) + "\""};
        return true;
      case Field::format_version:
        if (Integer(value, 0, 1 << 30, ".format_version") != FORMAT_VERSION) {
          throw Refusal{".format_version: only version 1 is known"};
        }
        return true;
      case Field::version:
        image_.SetVersion(static_cast<uint32_t>(Integer(value, 0, 0xFFFFFFFF, ".version")));
        return true;
      case Field::slots: throw Refusal{".slots: not an array of " + std::to_string(NODE_SLOTS)};
      case Field::trailing: image_.SetTrailing(TrailingBytes(nullptr)); return true;  // refuses: not a string
      default: return true;
    }
  }

  bool SlotField(Field field, const json& value) {
    const std::string where = FieldWhere(field);
    switch (field) {
      case Field::slot:
        if (Integer(value, 0, NODE_SLOTS - 1, where) != slot_) {
          throw Refusal{where + ": not " + std::to_string(slot_) + " (slots are listed in order)"};
        }
        return true;
      case Field::used:
        if (!value.is_boolean()) throw Refusal{where + ": not true or false"};
        used_ = value.get<bool>();
        return true;
      case Field::bits: node_.bits = Int32(value, where); return true;
      case Field::position: throw Refusal{where + ": not an array of 3"};
      case Field::entries: throw Refusal{where + ": not an array of " + std::to_string(NEIGHBOUR_SLOTS)};
      default: return true;
    }
  }

  // The role of an array or object opening where the reader stands.
  Role Opened(bool object) {
    if (frames_.empty()) {
      if (!object) throw Refusal{"the document is not a JSON object"};
      return Role::document;
    }
    if (Unread()) return Role::skipped;
    const Frame& frame = frames_.back();
    if (frame.role == Role::document && frame.field == Field::slots && !object) return Role::slots;
    if (frame.role == Role::slots) {
      slot_ = Element(NODE_SLOTS, "");
      if (!object) throw Refusal{Where() + "[" + std::to_string(slot_) + "]: not an object"};
      node_ = NodeRecord();
      used_.reset();
      return Role::slot;
    }
    if (frame.role == Role::slot && frame.field == Field::position && !object) return Role::position;
    if (frame.role == Role::slot && frame.field == Field::entries && !object) return Role::entries;
    Value(object ? json::object() : json::array());  // refuses: no field takes an array or object here
    return Role::skipped;
  }

  bool Open(bool object) {
    const Role role = Opened(object);
    frames_.push_back({role});
    return true;
  }

  bool Close() {
    const Frame frame = frames_.back();
    if (frame.role == Role::slots && frame.count != NODE_SLOTS) NotAnArrayOf(NODE_SLOTS, "");
    if (frame.role == Role::position && frame.count != 3) NotAnArrayOf(3, ".position");
    if (frame.role == Role::entries && frame.count != NEIGHBOUR_SLOTS) NotAnArrayOf(NEIGHBOUR_SLOTS, ".entries");
    if (frame.role == Role::slot) EndSlot(frame.seen);
    if (frame.role == Role::document) EndDocument(frame.seen);
    frames_.pop_back();
    return true;
  }

  // Names the first of `fields` that `seen` lacks.
  void Require(unsigned seen, std::initializer_list<Field> fields, const std::string& where) const {
    for (const Field field : fields) {
      if ((seen & Bit(field)) != 0) continue;
      const auto* known =
          std::find_if(std::begin(FIELDS), std::end(FIELDS), [field](const FieldName& f) { return f.field == field; });
      throw Refusal{where + ": no \"" + known->name + "\""};
    }
  }

  void EndSlot(unsigned seen) {
    const std::string where = Where();
    Require(seen, {Field::slot, Field::position, Field::entries, Field::bits}, where);
    if (used_ && *used_ == node_.Unused()) {
      throw Refusal{where + ".used: " +
                    (node_.Unused() ? "true, but the position is the unused one (9999, 9999, 9999)"
                                    : "false, but the position is not the unused one")};
    }
    image_.SetRecord(slot_, node_);
  }

  void EndDocument(unsigned seen) const {
    Require(seen, {Field::format, Field::format_version, Field::version, Field::slots}, "the document");
  }

  std::vector<Frame> frames_;
  NodeImage image_;
  int32_t slot_ = 0;          // the slot being read
  NodeRecord node_;           // its record so far
  std::optional<bool> used_;  // its "used", when given
};

}  // namespace

std::variant<NodeImage, std::string> StreamedNodeImage(std::string_view text) {
  if (auto nul = NulByte(text)) return *nul;
  if (Depth(text) > DEEPEST) return "nested more than " + std::to_string(DEEPEST) + " deep";
  ImageEvents events;
  try {
    json::sax_parse(text.begin(), text.end(), &events);
  } catch (const Refusal& refusal) {
    return refusal.message;
  }
  return std::move(events).Image();
}

}  // namespace nodetools
