// The numbers of route's and reach's thousands of lines, appended in place:
// the text FormatLength, FormatPosition and FormatDouble give, through
// std::to_chars instead of a formatted string each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vector.h"

namespace nodetools {

void AppendLength(std::string& text, double length);
void AppendPosition(std::string& text, const Vector& position);
void AppendDouble(std::string& text, double value);
void AppendNumber(std::string& text, int64_t number);

// `piece` right-aligned in `width` columns (never cut).
void AppendColumn(std::string& text, std::string_view piece, std::size_t width);

// AppendLength's text on its own, for a column.
std::string_view LengthText(double length, char (&buffer)[64]);

}  // namespace nodetools
