// File names in text output. A name holding a control character is written
// in double quotes with C escapes, as git does ("a\nb.tzk"), so that a
// newline or an escape sequence in a name cannot forge or hide lines.
#pragma once

#include <string>
#include <string_view>

namespace nodetools {

// The name as it is, or quoted when it holds a control character (or
// begins with a double quote, so that a quoted name is never ambiguous).
std::string QuotedName(std::string_view name);

// `message` with every occurrence of `name` quoted, for messages built
// where names are not yet quoted ("Cannot open file a\nb.tzk").
std::string QuoteNameIn(std::string_view message, std::string_view name);

}  // namespace nodetools
