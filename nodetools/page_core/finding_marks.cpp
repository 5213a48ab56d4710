// The page's marks of the findings, as draw --mark draws them.
#include "page_core/finding_marks.h"

#include "meredian.h"
#include "model/meredian_cells.h"

namespace nodetools {
namespace {

// The slots a mark covers and its shape.
MarkShape AddMark(const Finding& finding, FindingMarks& marks) {
  const std::vector<int32_t>& slots = finding.slots;
  // A finding without slots has no mark whatever its kind; past this point the cases may take the
  // first slot without asking.
  if (slots.empty()) return MarkShape::none;
  switch (InfoOf(finding.kind).mark) {
    case Mark::node: {
      const std::size_t count = finding.severity == Severity::note ? slots.size() : 1;
      marks.slots.insert(marks.slots.end(), slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(count));
      return MarkShape::ring;
    }
    case Mark::area: marks.slots.insert(marks.slots.end(), slots.begin(), slots.end()); return MarkShape::tint;
    case Mark::cell: {
      if (finding.positions.empty()) return MarkShape::none;
      int32_t x = 0, y = 0;
      VectorToMeredian(finding.positions.front(), x, y);
      // The far edges are the starts of the next cell in each direction. A box carries no finding
      // number: the n-th finding of shape cell, counted from 0, owns the floats from 4n to 4n + 3,
      // so a box may be added only when the shape returned is cell.
      for (const double edge :
           {MeredianCellStart(x), MeredianCellStart(y), MeredianCellStart(x + 1), MeredianCellStart(y + 1)}) {
        marks.cell_boxes.push_back(static_cast<float>(edge));
      }
      marks.slots.push_back(slots.front());
      return MarkShape::cell;
    }
    case Mark::link:
      if (slots.size() != 2) return MarkShape::none;
      marks.slots.insert(marks.slots.end(), slots.begin(), slots.end());
      return MarkShape::link;
    case Mark::none: return MarkShape::none;
  }
  return MarkShape::none;
}

}  // namespace

FindingMarks MarksOf(const MapReport& report) {
  FindingMarks marks;
  marks.shape.reserve(report.findings.size());
  marks.slot_begin.reserve(report.findings.size() + 1);
  for (const Finding& finding : report.findings) {
    const std::size_t before = marks.slots.size();
    const MarkShape shape = AddMark(finding, marks);
    if (shape == MarkShape::none) marks.slots.resize(before);
    marks.shape.push_back(static_cast<int32_t>(shape));
    // The end is written for an unmarked finding too, which keeps the rows in step with the
    // report. A ring on one slot, a finding without a mark and a link give slot_begin 0, 1, 1, 3.
    marks.slot_begin.push_back(static_cast<int32_t>(marks.slots.size()));
  }
  return marks;
}

}  // namespace nodetools
