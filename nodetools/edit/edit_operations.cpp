// Reads one operation line: words, slot numbers and coordinates, with the
// checks that need no map (counts of words, the table's range, finite
// positions that are not the unused-slot position).
#include "edit/edit_operations.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <string>

#include "NodeMachine.h"
#include "bit_cast.h"
#include "format/text_format.h"
#include "node_image.h"

namespace nodetools {

namespace {

struct KindSyntax {
  EditKind kind;
  const char* name;
  int slots;
  bool position;
};

constexpr KindSyntax SYNTAX[] = {
    {EditKind::link, "link", 2, false},          {EditKind::link_both, "link-both", 2, false},
    {EditKind::unlink, "unlink", 2, false},      {EditKind::unlink_both, "unlink-both", 2, false},
    {EditKind::delete_node, "delete", 1, false}, {EditKind::add, "add", 0, true},
    {EditKind::move, "move", 1, true},           {EditKind::merge, "merge", 2, false},
};

// The first words of a line (as many as the longest operation, move N X Y
// Z, has) and how many there are: a line of millions of words costs no list
// of them.
struct LineWords {
  static constexpr std::size_t KEPT = 5;
  std::array<std::string_view, KEPT> first{};
  std::size_t count = 0;
};

LineWords Words(std::string_view line) {
  line = line.substr(0, line.find('#'));
  LineWords words;
  std::size_t at = 0;
  constexpr std::string_view SEPARATORS = " \t\r";
  while ((at = line.find_first_not_of(SEPARATORS, at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(SEPARATORS, at), line.size());
    if (words.count < LineWords::KEPT) words.first[words.count] = line.substr(at, end - at);
    words.count++;
    at = end;
  }
  return words;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A word as a message shows it: its first 64 bytes, and then its length.
constexpr std::size_t SHOWN_BYTES = 64;

std::string LengthAfterCut(std::string_view word) {
  return word.size() > SHOWN_BYTES ? " (" + std::to_string(word.size()) + " bytes)" : "";
}

// "'WORD' is not ...", appended piece by piece (GCC 12 at -O3 warns wrongly
// of an overlapping copy in the concatenation of a temporary). A byte of the
// word that is not printable ASCII is shown as \xHH: an escape sequence
// cannot reach the terminal, a NUL cannot cut the message short, and an
// invisible byte order mark is seen. A long word is cut: "'abc...' (16777216 bytes)".
std::string Quoted(std::string_view before, std::string_view word, std::string_view after) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text(before);
  text += '\'';
  for (const char c : word.substr(0, SHOWN_BYTES)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      text += c;
    } else {
      text += "\\x";
      text += DIGITS[byte >> 4];
      text += DIGITS[byte & 15];
    }
  }
  if (word.size() > SHOWN_BYTES) text += "...";
  text += '\'';
  text += LengthAfterCut(word);
  text += after;
  return text;
}

// Digits only; beyond 4095 (however long) is outside the table.
std::variant<int32_t, std::string> ParseSlot(std::string_view word) {
  for (char c : word) {
    if (!IsDigit(c)) return Quoted("", word, " is not a slot number");
  }
  const std::size_t first = std::min(word.find_first_not_of('0'), word.size());
  const std::string_view digits = word.substr(first);
  int32_t value = 0;
  if (digits.size() <= 4) {
    for (char c : digits) value = value * 10 + (c - '0');
  }
  if (digits.size() > 4 || value >= NODE_SLOTS) {
    const std::string shown =
        digits.size() > SHOWN_BYTES ? std::string(digits.substr(0, SHOWN_BYTES)) + "..." : std::string(digits);
    return "slot " + shown + LengthAfterCut(digits) + " is outside the table (0-" + std::to_string(NODE_SLOTS - 1) +
           ")";
  }
  return value;
}

// Sign, digits with an optional fraction (at least one digit), exponent.
bool IsDecimal(std::string_view w) {
  std::size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) i++;
  std::size_t digits = 0;
  while (i < w.size() && IsDigit(w[i])) i++, digits++;
  if (i < w.size() && w[i] == '.') {
    i++;
    while (i < w.size() && IsDigit(w[i])) i++, digits++;
  }
  if (digits == 0) return false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    i++;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) i++;
    const std::size_t exponent_begin = i;
    while (i < w.size() && IsDigit(w[i])) i++;
    if (i == exponent_begin) return false;
  }
  return i == w.size();
}

// The nearest double, then the nearest float, as JavaScript's Math.fround.
std::variant<uint32_t, std::string> ParseCoordinate(std::string_view word) {
  if (!IsDecimal(word)) return Quoted("", word, " is not a coordinate");
  const std::optional<uint32_t> bits = NearestFloatBits(std::strtod(std::string(word).c_str(), nullptr));
  if (!bits) return Quoted("coordinate ", word, " is not finite as a float");
  return *bits;
}

std::string WordCount(const KindSyntax& syntax) {
  const int count = syntax.slots + (syntax.position ? 3 : 0);
  return std::string(syntax.name) + " takes " + std::to_string(count) + (count == 1 ? " argument" : " arguments");
}

}  // namespace

std::string OperationLine(const EditOperation& operation) {
  const KindSyntax* syntax = std::find_if(std::begin(SYNTAX), std::end(SYNTAX),
                                          [&](const KindSyntax& row) { return row.kind == operation.kind; });
  std::string text = syntax->name;
  // Appended piece by piece: GCC 12 at -O3 warns wrongly of an overlapping
  // copy in the concatenation of a temporary.
  for (std::size_t k = 0; k < static_cast<std::size_t>(syntax->slots); k++) {
    text.append(" ").append(std::to_string(operation.slots[k]));
  }
  if (syntax->position) {
    for (uint32_t bits : operation.position) text.append(" ").append(FormatFloat(BitCast<float>(bits)));
  }
  return text;
}

std::vector<std::string_view> EditKindNames() {
  std::vector<std::string_view> names;
  for (const KindSyntax& syntax : SYNTAX) names.emplace_back(syntax.name);
  return names;
}

namespace {
const KindSyntax& SyntaxOf(EditKind kind) {
  return *std::find_if(std::begin(SYNTAX), std::end(SYNTAX), [&](const KindSyntax& row) { return row.kind == kind; });
}
}  // namespace

std::string_view EditKindName(EditKind kind) { return SyntaxOf(kind).name; }
int EditKindSlots(EditKind kind) { return SyntaxOf(kind).slots; }
bool EditKindTakesPosition(EditKind kind) { return SyntaxOf(kind).position; }

bool IsEditKindName(std::string_view word) {
  for (const KindSyntax& syntax : SYNTAX) {
    if (word == syntax.name) return true;
  }
  return false;
}

ParsedLine ParseEditLine(std::string_view line) {
  const LineWords words_of_line = Words(line);
  const auto& words = words_of_line.first;
  if (words_of_line.count == 0) return std::optional<EditOperation>();
  const KindSyntax* syntax = nullptr;
  for (const KindSyntax& candidate : SYNTAX) {
    if (words[0] == candidate.name) syntax = &candidate;
  }
  if (syntax == nullptr) return Quoted("unknown operation ", words[0], "");
  if (words_of_line.count != 1 + static_cast<std::size_t>(syntax->slots) + (syntax->position ? 3 : 0)) {
    return WordCount(*syntax);
  }
  EditOperation operation;
  operation.kind = syntax->kind;
  for (int s = 0; s < syntax->slots; s++) {
    auto slot = ParseSlot(words[1 + static_cast<std::size_t>(s)]);
    if (auto* message = std::get_if<std::string>(&slot)) return *message;
    operation.slots[static_cast<std::size_t>(s)] = std::get<int32_t>(slot);
  }
  if (!syntax->position) return operation;
  for (std::size_t c = 0; c < 3; c++) {
    auto coordinate = ParseCoordinate(words[1 + static_cast<std::size_t>(syntax->slots) + c]);
    if (auto* message = std::get_if<std::string>(&coordinate)) return *message;
    operation.position[c] = std::get<uint32_t>(coordinate);
  }
  NodeRecord probe;
  probe.origin = operation.position;
  if (probe.Unused()) return std::string("(9999, 9999, 9999) is the position of an unused slot");
  return operation;
}

}  // namespace nodetools
