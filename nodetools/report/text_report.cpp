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
  const auto limit = [](const std::optional<double>& value) { return value ? FormatLength(*value) : std::string("any"); };
  return text + "; climbs up to " + limit(t.max_climb) + ", falls up to " + limit(t.max_fall);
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

std::string PlacedMessage(const Finding& f) {
  if (f.slots.empty()) return f.message;
  std::string text = "slot " + std::to_string(f.slots[0]) + " " + FormatPosition(f.positions[0]) + ": " + f.message;
  if (f.slots.size() > 1) text += " (slots " + FormatSlotRanges(f.slots) + ")";
  return text;
}

std::string SetAsideText(int32_t accepted, int32_t in_baseline) {
  std::string text;
  if (accepted > 0) text += std::to_string(accepted) + " accepted";
  if (in_baseline > 0) text += (text.empty() ? "" : ", ") + std::to_string(in_baseline) + " in the baseline";
  return text.empty() ? text : "; " + text;
}

std::string SummaryLine(const ReviewedMap& reviewed) {
  const MapReport& r = reviewed.report;
  const std::string counts = Plural(r.Count(Severity::error), "error") + ", " +
                             Plural(r.Count(Severity::warning), "warning") + ", " +
                             Plural(r.Count(Severity::note), "note") +
                             SetAsideText(reviewed.accepted_count, reviewed.baseline_count);
  const std::string name = QuotedName(r.path);
  if (r.damaged) return name + ": not checked: " + counts + "\n";
  return name + ": " + Plural(r.nodes, "node") + ", " + Plural(r.links, "link") + ": " + counts + "; " +
         LimitsText(r.thresholds) + "\n";
}

std::string TextReport(const ReviewedMap& reviewed, const TextOptions& options) {
  const MapReport& report = reviewed.report;
  std::string text;
  // A damaged file's one finding says why it was not checked: kept when quiet.
  if (!options.quiet || report.damaged) {
    for (const Finding& finding : report.findings) text.append(FindingLine(report.path, finding));
  }
  if (!options.quiet && options.show_accepted) {
    for (const Finding& finding : reviewed.accepted) {
      std::string line = FindingLine(report.path, finding);
      line.insert(line.size() - 1, " (accepted)");
      text.append(line);
    }
  }
  return text.append(SummaryLine(reviewed));
}

}  // namespace nodetools
