// How the page marks each finding of a check, by the rules `draw --mark`
// follows: a ring of its severity at the node it is reported at (at every
// node of a note), a tint under all the nodes of an area, the outline of
// the meredian cell of its first node, a wide line under its link; a kind
// marked otherwise has no mark here.
#pragma once

#include <cstdint>
#include <vector>

#include "checks/findings.h"

namespace nodetools {

// The shape of a finding's mark, as the page's tables number it.
enum class MarkShape : int32_t { none, ring, tint, cell, link };

// One row per finding, in the report's order: its shape and the slots it
// marks (slots[slot_begin[f]..slot_begin[f + 1])); for each finding marked
// with a cell, in order, that cell's box (left, bottom, right, top).
struct FindingMarks {
  std::vector<int32_t> shape;
  std::vector<int32_t> slot_begin{0};
  std::vector<int32_t> slots;
  std::vector<float> cell_boxes;
};

FindingMarks MarksOf(const MapReport& report);

}  // namespace nodetools
