// The legend's text fitted to its panel: file names as Cairo can show them,
// and where a line too long for the panel breaks. Widths are estimated a
// little above what the sans-serif faces give, without measuring (the bands
// of a PNG lay the legend out at once, and must lay it out alike).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nodetools {

// Text as Cairo can show it: a byte that is not valid UTF-8 (or a control
// character) becomes "?".
std::string Printable(std::string_view text);

// Whether a key's text fits beside its symbol, out to the panel's margin.
bool KeyTextFits(std::string_view text);

// A title (valid UTF-8, as Printable gives it) as the lines it needs: broken
// after a '_', '-', '.' or space, and a piece longer than a line where the
// line is full.
std::vector<std::string> TitleLines(std::string_view title);

}  // namespace nodetools
