// Small text helpers shared by the checks, the reports, the pictures and the
// page: numbers, positions, slot ranges.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vector.h"

namespace nodetools {

// The shortest text that reads back as the same float ("812", "-0.5", "nan").
std::string FormatFloat(float value);
// The shortest text that reads back as the same double ("1e-300").
std::string FormatDouble(double value);
// The same shortest decimal as a double (148.1, not 148.10000610351562),
// for JSON, which then prints it as the text form does.
double ShortestDecimal(float value);
// A whole number of at most five digits, not minus zero (most map
// coordinates): its shortest spelling is its integer's digits.
bool IsShortWhole(float value);
// A whole number, not minus zero: its one-decimal spelling is its
// integer's digits and ".0".
bool IsWhole(double value);
// "(812, -330, 96)".
std::string FormatPosition(const Vector& position);
// One decimal ("203.1"); from 1e15 on the shortest decimal of the float
// ("2e+37").
std::string FormatLength(double value);
// A height difference: "rises 32.0", "falls 8.5", "level", "height unknown" (NaN).
std::string FormatRise(double rise);
// "1 error", "2 errors".
std::string Plural(int32_t count, const std::string& word);
// Sorted slots as ranges: "300-351, 400, 402-405".
std::string FormatSlotRanges(std::span<const int32_t> sorted_slots);

}  // namespace nodetools
