// A finding as people read it: a short first line in the form compilers use
// ("file: slot N (x, y, z): severity: kind: summary [kind]") and what else
// it says on indented lines under it, as compilers give their notes
// ("  = slots: ...", "  = note: ...", "  = help: add link 3 → 1 (...)").
// A message is clauses joined by "; ": the first is the summary (with a
// height difference that follows it), the others notes, and the mend ("to
// join it: add link ...") becomes one help line per suggested link.
// No line is longer than LINE_LIMIT: long lists of slots are cut, and given
// whole in the JSON.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "checks/findings.h"

namespace nodetools {

inline constexpr std::size_t LINE_LIMIT = 200;

struct FindingText {
  std::string summary;               // the message's first clause, its list of slots taken out
  std::vector<std::string> details;  // "slots: 2-4", "note: no dead end", "help: add link 3 → 1 (...)"
};

FindingText TextOf(const Finding& finding);

// "file: slot N (x, y, z): severity: kind: summary [kind]", without a newline.
std::string FindingHead(const std::string& path, const Finding& finding);
// The head and its details, each line ending in a newline; `more` are
// details added at the end (notes folded into the finding).
std::string FindingBlock(const std::string& path, const Finding& finding, const std::vector<std::string>& more = {});
// "slot 4 (-80, 180, 32): summary", then the details, one a line.
std::string PlacedSummary(const Finding& finding);
// `text` cut at a ", " (or `separator`) and ended with ", …" so that it is
// at most `width` bytes, closing a parenthesis the cut leaves open.
std::string Shortened(const std::string& text, std::size_t width, const std::string& separator = ", ");
// "add link 3 → 1 (206.2 units, rises 50.0)".
std::string SuggestionText(const SuggestedLink& link);

}  // namespace nodetools
