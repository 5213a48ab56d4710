// The text form of `check`: each error and warning in full (its first line
// in the form compilers use, "file: slot N (x, y, z): severity: kind:
// summary [kind]", its details on indented lines), the notes of each kind
// folded into one line unless asked for, then the file's summary line.
#pragma once

#include <string>

#include "checks/findings.h"
#include "report/finding_text.h"
#include "report/json_report.h"
#include "report/review.h"

namespace nodetools {

struct TextOptions {
  bool quiet = false;          // the summary only (and why a damaged file was not checked)
  bool show_accepted = false;  // accepted findings too, after the others
  bool notes = false;          // every note in full, not one line per kind
};

// The message with its place, "slot 4 (-80, 180, 32): ...", and every slot
// of a finding of several ("... (slots 2, 4-9)"); the message alone for none.
std::string PlacedMessage(const Finding& finding);
std::string SummaryLine(const ReviewedMap& reviewed);
// The whole text of one file: its findings and its summary.
std::string TextReport(const ReviewedMap& reviewed, const TextOptions& options);
// What the text of the map at `path` uses of each kind of finding under
// `rules` (no baseline): only the counts and reported slots of the kinds it
// lists as a folded line or not at all, unless an accept entry names them.
FindingDemand TextDemand(const FindingRules& rules, const std::string& path, const TextOptions& options);
// "; 3 accepted, 2 in the baseline", or nothing when both are 0.
std::string SetAsideText(int32_t accepted, int32_t in_baseline);
// The run's total line, "total: 3 files (1 not checked): 2 errors, ...".
std::string TotalsLine(const RunTotals& totals);

}  // namespace nodetools
