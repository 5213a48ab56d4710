// The listing of one file: findings in full, notes folded, the summary.
#include "report/text_report.h"

#include <algorithm>
#include <unordered_map>

#include "format/quoted_name.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

std::string LimitsText(const Thresholds& t) {
  if (!t.max_link) return "no link to measure";
  std::string text = "long links over " + FormatLength(*t.max_link);
  if (t.median_link) text += " (median " + FormatLength(*t.median_link) + ")";
  const auto limit = [](const std::optional<double>& value) {
    return value ? FormatLength(*value) : std::string("any");
  };
  return text + "; climbs up to " + limit(t.max_climb) + ", falls up to " + limit(t.max_fall);
}

// A note that repeats what another finding names: an isolated-near-next
// note whose lone slot is a node of a piece (one of its dead ends) or an
// isolated node. Returns, per finding, the notes folded into it.
std::unordered_map<std::size_t, std::vector<std::size_t>> FoldedInto(const std::vector<Finding>& findings,
                                                                     std::vector<char>& folded) {
  std::unordered_map<int32_t, std::size_t> host_at;  // slot -> the finding naming it
  for (std::size_t i = 0; i < findings.size(); i++) {
    const Finding& f = findings[i];
    if (f.severity == Severity::note) continue;
    if (InfoOf(f.kind).identity == Identity::area)
      for (int32_t slot : f.slots) host_at.emplace(slot, i);
    if ((f.kind == Kind::isolated || f.kind == Kind::dead_end) && !f.slots.empty()) host_at.emplace(f.slots[0], i);
  }
  std::unordered_map<std::size_t, std::vector<std::size_t>> hosts;
  for (std::size_t i = 0; i < findings.size(); i++) {
    const Finding& f = findings[i];
    if (f.kind != Kind::isolated_near_next || f.severity != Severity::note || f.slots.empty()) continue;
    const auto host = host_at.find(f.slots[0]);
    if (host == host_at.end()) continue;
    hosts[host->second].push_back(i);
    folded[i] = 1;
  }
  return hosts;
}

// The notes of one kind shown as one line: how many, and where.
struct FoldedNotes {
  int32_t count = 0;
  std::vector<int32_t> slots;  // each slot a note is reported at, once (a node may start several paths)

  void Add(const Finding& note) {
    count++;
    if (!note.slots.empty() && (slots.empty() || slots.back() != note.slots[0])) slots.push_back(note.slots[0]);
  }
};

// "path: note: one-way-path: 5 notes, at slots 3, 9, … (--notes lists them) [one-way-path]".
std::string FoldedNotesLine(const std::string& path, Kind kind, const FoldedNotes& notes, const std::string& suffix) {
  const std::string head = QuotedName(path) + ": note: " + std::string(KindName(kind)) + ": ";
  const std::string tag = " [" + std::string(KindName(kind)) + "]" + suffix;
  const std::string lists = notes.count == 1 ? " (--notes lists it)" : " (--notes lists them)";
  std::string at = notes.slots.size() == 1 ? ", at slot " : ", at slots ";
  // Shortened keeps less than LINE_LIMIT characters of a longer list: the rest is never made.
  for (std::size_t i = 0; i < notes.slots.size() && at.size() <= LINE_LIMIT + 1; i++)
    at += (i == 0 ? "" : ", ") + std::to_string(notes.slots[i]);
  std::string text = Plural(notes.count, "note");
  const std::size_t used = head.size() + text.size() + lists.size() + tag.size();
  if (!notes.slots.empty() && used < LINE_LIMIT) text += Shortened(at, LINE_LIMIT - used);
  return head + text + lists + tag + "\n";
}

// Merges the notes of the kinds only counted into the folded ones, in the order of the kinds.
void AddCounted(const std::vector<CountedFindings>& counted, std::vector<std::pair<Kind, FoldedNotes>>& folded_notes) {
  for (const CountedFindings& c : counted) {
    if (c.severity != Severity::note) continue;
    const auto after = std::find_if(folded_notes.begin(), folded_notes.end(),
                                    [&](const auto& entry) { return NameRank(entry.first) > NameRank(c.kind); });
    folded_notes.insert(after, {c.kind, FoldedNotes{c.count, c.first_slots}});
  }
}

// Findings in full, but notes one line per kind (unless `notes`), each
// first line ending in `suffix`; notes folded into other findings go with
// them. `counted`: the kinds whose notes were only counted.
std::string Listing(const std::string& path, const std::vector<Finding>& findings, bool notes,
                    const std::string& suffix, const std::vector<CountedFindings>& counted = {}) {
  std::vector<char> folded(findings.size(), 0);
  const auto hosts = FoldedInto(findings, folded);
  std::vector<std::pair<Kind, FoldedNotes>> folded_notes;  // in the order of the kinds
  std::string text;
  for (std::size_t i = 0; i < findings.size(); i++) {
    const Finding& f = findings[i];
    if (folded[i]) continue;
    if (f.severity == Severity::note && !notes) {
      const auto same_kind = [&](const auto& entry) { return entry.first == f.kind; };
      auto at = std::find_if(folded_notes.begin(), folded_notes.end(), same_kind);
      if (at == folded_notes.end()) at = folded_notes.insert(at, {f.kind, {}});
      at->second.Add(f);
      continue;
    }
    std::vector<std::string> more;
    if (const auto host = hosts.find(i); host != hosts.end())
      for (std::size_t n : host->second)
        more.push_back(Shortened("note: " + findings[n].message + " (isolated-near-next)", LINE_LIMIT - 4));
    std::string block = FindingBlock(path, f, more);
    block.insert(block.find('\n'), suffix);
    text += block;
  }
  AddCounted(counted, folded_notes);
  for (const auto& [kind, kind_notes] : folded_notes) text += FoldedNotesLine(path, kind, kind_notes, suffix);
  return text;
}

}  // namespace

std::string PlacedMessage(const Finding& f) {
  if (f.slots.empty()) return f.message;
  // The place is that of the first slot as stored, which need not be the lowest.
  std::string text = "slot " + std::to_string(f.slots[0]) + " " + FormatPosition(f.positions[0]) + ": " + f.message;
  if (f.slots.size() > 1) text += " (slots " + FormatSlotRanges(f.slots) + ")";
  return text;
}

std::string SetAsideText(int32_t accepted, int32_t in_baseline) {
  std::string text;
  if (accepted > 0) text += std::to_string(accepted) + " accepted";
  // The comma is needed only after an accepted part: 0 and 2 give "; 2 in the baseline".
  if (in_baseline > 0) text += (text.empty() ? "" : ", ") + std::to_string(in_baseline) + " in the baseline";
  return text.empty() ? text : "; " + text;
}

std::string TotalsLine(const RunTotals& t) {
  return "total: " + Plural(t.files, "file") + " (" + std::to_string(t.damaged) +
         " not checked): " + Plural(t.errors, "error") + ", " + Plural(t.warnings, "warning") + ", " +
         Plural(t.notes, "note") + SetAsideText(t.accepted, t.in_baseline) + "\n";
}

std::string SummaryLine(const ReviewedMap& reviewed) {
  const MapReport& r = reviewed.report;
  const std::string counts =
      Plural(r.Count(Severity::error), "error") + ", " + Plural(r.Count(Severity::warning), "warning") + ", " +
      Plural(r.Count(Severity::note), "note") + SetAsideText(reviewed.accepted_count, reviewed.baseline_count);
  const std::string name = QuotedName(r.path);
  if (r.damaged) return name + ": not checked: " + counts + "\n";
  return name + ": " + Plural(r.nodes, "node") + ", " + Plural(r.links, "link") + ": " + counts + "; " +
         LimitsText(r.thresholds) + "\n";
}

namespace {

// Whether the listing shows findings of `kind` only as a count and the
// slots of one folded line, or not at all.
bool ListedCompactly(const FindingRules& rules, Kind kind, const TextOptions& options) {
  if (options.quiet) return true;
  // Isolated-near-next notes are printed whole beside the finding they repeat.
  return !options.notes && kind != Kind::isolated_near_next && RuledSeverity(rules, kind) == Severity::note;
}

}  // namespace

FindingDemand TextDemand(const FindingRules& rules, const std::string& path, const TextOptions& options) {
  FindingDemand demand = KeptDemand(rules);
  for (const KindInfo& info : FindingKinds()) {
    Need& need = demand.per_kind[static_cast<std::size_t>(info.kind)];
    if (need == Need::full && !AcceptsKind(rules, info.kind, path) && ListedCompactly(rules, info.kind, options))
      need = Need::first_slots;
  }
  return demand;
}

std::string TextReport(const ReviewedMap& reviewed, const TextOptions& options) {
  const MapReport& report = reviewed.report;
  std::string text;
  // A damaged file's one finding says why it was not checked: kept when quiet.
  if (!options.quiet || report.damaged)
    text += Listing(report.path, report.findings, options.notes, "", report.counted);
  if (!options.quiet && options.show_accepted)
    text += Listing(report.path, reviewed.accepted, options.notes, " (accepted)");
  return text.append(SummaryLine(reviewed));
}

}  // namespace nodetools
