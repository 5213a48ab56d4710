// Writes the JSON of a node image by hand (one slot a line, numbers in
// their shortest form) and reads it back through nlohmann-json, checking
// every field, since the text may come from anywhere.
#include "exchange/node_json.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

namespace nodetools {

namespace {

constexpr const char* FORMAT = "nodetools-node-file";
constexpr int FORMAT_VERSION = 1;
// Far more than the document's own depth of 4: a deeper one is refused
// before it is parsed.
constexpr int DEEPEST = 16;

void AppendInteger(std::string& out, int64_t value) {
  char text[24];
  out.append(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
}

// The shortest decimal when it reads back (as a double, then a float) to
// the same bits; otherwise, and for NaN, infinities and -0, the bits as
// "0x7fc00001".
void AppendCoordinate(std::string& out, uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  if (std::isfinite(value) && bits != 0x80000000u) {
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    double back = 0;
    std::from_chars(text, end, back);
    if (std::bit_cast<uint32_t>(static_cast<float>(back)) == bits) {
      out.append(text, static_cast<std::size_t>(end - text));
      return;
    }
  }
  char text[16];
  std::snprintf(text, sizeof text, "\"0x%08x\"", static_cast<unsigned>(bits));
  out += text;
}

void AppendSlot(std::string& out, int32_t slot, const NodeRecord& node) {
  out += "{\"slot\":";
  AppendInteger(out, slot);
  out += node.Unused() ? ",\"used\":false,\"position\":[" : ",\"used\":true,\"position\":[";
  for (std::size_t c = 0; c < 3; c++) {
    if (c > 0) out += ',';
    AppendCoordinate(out, node.origin[c]);
  }
  out += "],\"entries\":[";
  for (std::size_t n = 0; n < NEIGHBOUR_SLOTS; n++) {
    if (n > 0) out += ',';
    AppendInteger(out, node.entries[n]);
  }
  out += "],\"bits\":";
  AppendInteger(out, node.bits);
  out += '}';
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

// ---------------------------------------------------------------------------
// Reading: each failure is a message naming where in the document it is.

struct Refusal {
  std::string message;
};

// A value as the message shows it: short, so a huge string does not fill the screen.
std::string Shown(const nlohmann::json& value) {
  std::string text = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

const nlohmann::json& Field(const nlohmann::json& object, const char* name, const std::string& where) {
  const auto found = object.find(name);
  if (found == object.end()) throw Refusal{where + ": no \"" + name + "\""};
  return *found;
}

int64_t Integer(const nlohmann::json& value, int64_t lowest, int64_t highest, const std::string& where) {
  if (!value.is_number_integer()) throw Refusal{where + ": " + Shown(value) + " is not an integer"};
  if (value.is_number_unsigned() ? value.get<uint64_t>() > static_cast<uint64_t>(highest)
                                 : value.get<int64_t>() < lowest || value.get<int64_t>() > highest) {
    throw Refusal{where + ": " + Shown(value) + " is outside " + std::to_string(lowest) + " to " + std::to_string(highest)};
  }
  return value.is_number_unsigned() ? static_cast<int64_t>(value.get<uint64_t>()) : value.get<int64_t>();
}

int32_t Int32(const nlohmann::json& value, const std::string& where) {
  return static_cast<int32_t>(
      Integer(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), where));
}

const nlohmann::json& Array(const nlohmann::json& value, std::size_t size, const std::string& where) {
  if (!value.is_array() || value.size() != size) {
    throw Refusal{where + ": not an array of " + std::to_string(size)};
  }
  return value;
}

uint32_t Coordinate(const nlohmann::json& value, const std::string& where) {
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

NodeRecord Slot(const nlohmann::json& value, int32_t slot) {
  const std::string where = ".slots[" + std::to_string(slot) + "]";
  if (!value.is_object()) throw Refusal{where + ": not an object"};
  if (Integer(Field(value, "slot", where), 0, NODE_SLOTS - 1, where + ".slot") != slot) {
    throw Refusal{where + ".slot: not " + std::to_string(slot) + " (slots are listed in order)"};
  }
  NodeRecord node;
  const nlohmann::json& position = Array(Field(value, "position", where), 3, where + ".position");
  for (std::size_t c = 0; c < 3; c++) {
    node.origin[c] = Coordinate(position[c], where + ".position[" + std::to_string(c) + "]");
  }
  const nlohmann::json& entries = Array(Field(value, "entries", where), NEIGHBOUR_SLOTS, where + ".entries");
  for (std::size_t n = 0; n < NEIGHBOUR_SLOTS; n++) {
    node.entries[n] = Int32(entries[n], where + ".entries[" + std::to_string(n) + "]");
  }
  node.bits = Int32(Field(value, "bits", where), where + ".bits");
  if (const auto used = value.find("used"); used != value.end()) {
    if (!used->is_boolean()) throw Refusal{where + ".used: not true or false"};
    if (used->get<bool>() == node.Unused()) {
      throw Refusal{where + ".used: " + (node.Unused() ? "true, but the position is the unused one (9999, 9999, 9999)"
                                                       : "false, but the position is not the unused one")};
    }
  }
  return node;
}

std::string Trailing(const nlohmann::json& document) {
  const auto found = document.find("trailing");
  if (found == document.end()) return "";
  const std::string* hex = found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
  std::string bytes;
  for (std::size_t i = 0; hex != nullptr && i + 1 < hex->size(); i += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(hex->data() + i, hex->data() + i + 2, value, 16);
    if (error != std::errc() || end != hex->data() + i + 2) break;
    bytes += static_cast<char>(value);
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

NodeImage Decode(const nlohmann::json& document) {
  if (!document.is_object()) throw Refusal{"the document is not a JSON object"};
  const nlohmann::json& format = Field(document, "format", "the document");
  if (format != FORMAT) throw Refusal{".format: not \"" + std::string(FORMAT) + "\""};
  if (Integer(Field(document, "format_version", "the document"), 0, 1 << 30, ".format_version") != FORMAT_VERSION) {
    throw Refusal{".format_version: only version 1 is known"};
  }
  NodeImage image;
  image.SetVersion(static_cast<uint32_t>(Integer(Field(document, "version", "the document"), 0, 0xFFFFFFFF, ".version")));
  const nlohmann::json& slots = Array(Field(document, "slots", "the document"), NODE_SLOTS, ".slots");
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) image.SetRecord(slot, Slot(slots[static_cast<std::size_t>(slot)], slot));
  image.SetTrailing(Trailing(document));
  return image;
}

}  // namespace

std::string NodeImageJson(const NodeImage& image) {
  std::string out = "{\"format\":\"";
  out += FORMAT;
  out += "\",\"format_version\":1,\"version\":";
  AppendInteger(out, image.Version());
  out += ",\"slots\":[\n";
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    AppendSlot(out, slot, image.Record(slot));
    out += slot + 1 < NODE_SLOTS ? ",\n" : "\n";
  }
  out += ']';
  const std::string trailing = image.Trailing();
  if (!trailing.empty()) out += ",\"trailing\":\"" + Hex(trailing) + "\"";
  out += "}\n";
  return out;
}

std::variant<NodeImage, std::string> NodeImageFromJson(std::string_view text) {
  if (Depth(text) > DEEPEST) return "nested more than " + std::to_string(DEEPEST) + " deep";
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    // The parser quotes what it last read, which may be any bytes, and long.
    std::string message = error.what();
    if (message.size() > 200) message = message.substr(0, 197) + "...";
    for (char& c : message) {
      if (c < 0x20 || c > 0x7e) c = '?';
    }
    return "not JSON: " + message;
  }
  try {
    return Decode(document);
  } catch (const Refusal& refusal) {
    return refusal.message;
  }
}

}  // namespace nodetools
