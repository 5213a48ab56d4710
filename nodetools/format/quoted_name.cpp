// Quoting of file names with control characters for text output.
#include "format/quoted_name.h"

#include <algorithm>

namespace nodetools {

namespace {

// Keeps a file name on one line of output: QuotedName escapes a name byte by byte when it needs
// quotes, and QuoteNameIn puts that form into a finished message. Bytes from 0x80 up do not count
// as control characters, so UTF-8 letters stay readable.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The escape of one byte inside the quotes: \n, \", \\ or three octal digits.
std::string Escaped(unsigned char c) {
  switch (c) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: break;
  }
  if (!IsControl(c)) return std::string(1, static_cast<char>(c));
  // Three digits even for small values, so that a digit following in the name is not read as part
  // of the escape: 0x1b becomes \033.
  return {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
          static_cast<char>('0' + (c & 7))};
}

}  // namespace

std::string QuotedName(std::string_view name) {
  const bool plain =
      std::none_of(name.begin(), name.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); });
  if (plain && (name.empty() || name.front() != '"')) return std::string(name);
  std::string quoted = "\"";
  for (const char c : name) quoted += Escaped(static_cast<unsigned char>(c));
  return quoted + "\"";
}

std::string QuoteNameIn(std::string_view message, std::string_view name) {
  const std::string quoted = QuotedName(name);
  // An empty name would be found at every position without moving at forward, and the loop would
  // not end.
  if (name.empty() || quoted == name) return std::string(message);
  std::string text;
  for (std::size_t at = 0;;) {
    const std::size_t found = message.find(name, at);
    text.append(message.substr(at, found - at));
    if (found == std::string_view::npos) return text;
    text.append(quoted);
    at = found + name.size();
  }
}

}  // namespace nodetools
