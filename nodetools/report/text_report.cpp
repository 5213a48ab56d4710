// Compiler-style finding lines and per-file summaries.
#include "report/text_report.h"

#include "format/quoted_name.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

std::string LimitsText(const Thresholds& t) {
  if (!t.max_link) return "no link to measure";
  std::string text = "long links over " + FormatLength(*t.max_link);
  if (t.median_link) text += " (median " + FormatLength(*t.median_link) + ")";
  return text;
}

}  // namespace

std::string FindingLine(const std::string& path, const Finding& f) {
  std::string line = QuotedName(path);
  line.append(": ");
  if (!f.slots.empty()) {
    line.append("slot ").append(std::to_string(f.slots[0])).append(" ").append(FormatPosition(f.positions[0]));
    line.append(": ");
  }
  line.append(SeverityName(f.severity)).append(": ").append(KindName(f.kind)).append(": ").append(QuoteNameIn(f.message, path));
  return line.append(" [").append(KindName(f.kind)).append("]\n");
}

std::string SummaryLine(const MapReport& r) {
  const std::string counts = Plural(r.Count(Severity::error), "error") + ", " +
                             Plural(r.Count(Severity::warning), "warning") + ", " +
                             Plural(r.Count(Severity::note), "note");
  const std::string name = QuotedName(r.path);
  if (r.damaged) return name + ": not checked: " + counts + "\n";
  return name + ": " + Plural(r.nodes, "node") + ", " + Plural(r.links, "link") + ": " + counts + "; " +
         LimitsText(r.thresholds) + "\n";
}

std::string TextReport(const MapReport& report, bool quiet) {
  std::string text;
  if (!quiet) {
    for (const Finding& finding : report.findings) text.append(FindingLine(report.path, finding));
  }
  return text.append(SummaryLine(report));
}

}  // namespace nodetools
