// Splits a finding's message into its summary and its details, and cuts
// long lists to the line limit.
#include "report/finding_text.h"

#include <algorithm>
#include <cmath>

#include "format/quoted_name.h"
#include "format/text_format.h"
#include "report/review.h"

namespace nodetools {

namespace {

constexpr std::string_view CLAUSE = "; ";
constexpr std::string_view INDENT = "  = ";

std::vector<std::string> Clauses(const std::string& message) {
  std::vector<std::string> clauses;
  std::size_t begin = 0;
  for (std::size_t at = message.find(CLAUSE); at != std::string::npos; at = message.find(CLAUSE, begin)) {
    clauses.push_back(message.substr(begin, at - begin));
    begin = at + CLAUSE.size();
  }
  clauses.push_back(message.substr(begin));
  return clauses;
}

// Takes " (slots 2-4)" naming exactly the finding's slots out of `text`.
bool TakeOutSlots(std::string& text, const std::vector<int32_t>& set) {
  if (set.empty()) return false;
  const std::string named = std::string(set.size() == 1 ? " (slot " : " (slots ") + FormatSlotRanges(set) + ")";
  const std::size_t at = text.find(named);
  if (at == std::string::npos) return false;
  text.erase(at, named.size());
  return true;
}

// "slots: 2-4", or a one-way path's "path: 1 → 2 → 3", cut with the count.
std::string SlotsDetail(const Finding& f, const std::vector<int32_t>& set) {
  const bool path = InfoOf(f.kind).identity == Identity::links;
  std::string list;
  if (path) {
    for (std::size_t i = 0; i < f.slots.size(); i++) list += (i == 0 ? "" : " → ") + std::to_string(f.slots[i]);
  } else {
    list = FormatSlotRanges(set);
  }
  const std::string label = path ? "path: " : "slots: ";
  const std::size_t width = LINE_LIMIT - INDENT.size() - label.size();
  if (list.size() <= width) return label + list;
  const std::string count =
      " (" + Plural(static_cast<int32_t>(path ? f.slots.size() : set.size()), "slot") + "; all in --json)";
  return label + Shortened(list, width - count.size(), path ? " → " : ", ") + count;
}

// The clause that lists the mend's merges and links ("to join it: add link
// ...", "to join part of it: merge ...", "to mend it: ..."): given as help
// lines instead.
bool IsMend(const std::string& clause) {
  const std::size_t colon = clause.find(": ");
  return clause.starts_with("to ") && colon != std::string::npos &&
         (clause.compare(colon + 2, 9, "add link ") == 0 || clause.compare(colon + 2, 6, "merge ") == 0);
}

// A clause that is only a height difference ("falls 3.9", a path's) stays
// with the summary it measures.
bool IsRise(const std::string& clause) {
  return clause.starts_with("rises ") || clause.starts_with("falls ") || clause == "level" ||
         clause == "height unknown";
}

// A note too long for its line goes on two at its first ": " (what, then
// its particulars: "no walkable link joins it", "the nearest, add link ...")
// before anything is cut.
void AddNote(std::vector<std::string>& details, const std::string& clause, std::size_t width) {
  const std::string note = "note: " + clause;
  const std::size_t colon = clause.find(": ");
  if (note.size() <= width || colon == std::string::npos) {
    details.push_back(Shortened(note, width));
    return;
  }
  details.push_back(Shortened("note: " + clause.substr(0, colon), width));
  details.push_back(Shortened("note: " + clause.substr(colon + 2), width));
}

}  // namespace

std::string Shortened(const std::string& text, std::size_t width, const std::string& separator) {
  if (text.size() <= width) return text;
  const std::string more = separator == ", " ? ", …" : separator + "…";
  const std::size_t room = width > more.size() + 1 ? width - more.size() - 1 : 0;
  std::size_t cut = room == 0 ? std::string::npos : text.rfind(separator, room);
  if (cut == std::string::npos || cut == 0) {
    cut = room;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;  // not inside a character
  }
  std::string kept = text.substr(0, cut);
  const bool open = std::count(kept.begin(), kept.end(), '(') > std::count(kept.begin(), kept.end(), ')');
  return kept + more + (open ? ")" : "");
}

std::string SuggestionText(const SuggestedLink& link) {
  const std::string length = std::isnan(link.length) ? "length unknown" : FormatLength(link.length) + " units";
  return "add link " + std::to_string(link.from) + " → " + std::to_string(link.to) + " (" + length + ", " +
         FormatRise(link.rise) + ")";
}

FindingText TextOf(const Finding& f) {
  // A finding of no slot (a damaged file) says one thing, a file's name in it.
  if (f.slots.empty()) return {f.message, {}};
  std::vector<std::string> clauses = Clauses(f.message);
  const std::vector<int32_t> set = SlotSet(f);
  FindingText text;
  text.summary = clauses.front();
  if (TakeOutSlots(text.summary, set) || set.size() > 2) text.details.push_back(SlotsDetail(f, set));
  const std::size_t width = LINE_LIMIT - INDENT.size();
  for (std::size_t i = 1; i < clauses.size(); i++) {
    if (IsMend(clauses[i]) && (!f.suggested_links.empty() || !f.suggested_merges.empty())) continue;
    if (i == 1 && IsRise(clauses[i])) {
      text.summary.append(CLAUSE).append(clauses[i]);
      continue;
    }
    AddNote(text.details, clauses[i], width);
  }
  for (const SuggestedMerge& merge : f.suggested_merges) text.details.push_back("help: " + MergeText(merge));
  for (const SuggestedLink& link : f.suggested_links) text.details.push_back("help: " + SuggestionText(link));
  return text;
}

namespace {

std::string Head(const std::string& path, const Finding& f, const std::string& summary_text) {
  std::string head = QuotedName(path);
  head.append(": ");
  if (!f.slots.empty()) {
    head.append("slot ").append(std::to_string(f.slots[0])).append(" ").append(FormatPosition(f.positions[0]));
    head.append(": ");
  }
  head.append(SeverityName(f.severity)).append(": ").append(KindName(f.kind)).append(": ");
  const std::string tag = " [" + std::string(KindName(f.kind)) + "]";
  const std::string summary = QuoteNameIn(summary_text, path);
  // A summary is cut only when there is room left for most of it.
  const std::size_t used = head.size() + tag.size();
  const bool cut = used + summary.size() > LINE_LIMIT && LINE_LIMIT > used + 60;
  return head + (cut ? Shortened(summary, LINE_LIMIT - used) : summary) + tag;
}

}  // namespace

std::string FindingHead(const std::string& path, const Finding& f) { return Head(path, f, TextOf(f).summary); }

std::string FindingBlock(const std::string& path, const Finding& f, const std::vector<std::string>& more) {
  const FindingText text = TextOf(f);
  std::string block = Head(path, f, text.summary) + "\n";
  for (const std::string& detail : text.details) block.append(INDENT).append(QuoteNameIn(detail, path)).append("\n");
  for (const std::string& detail : more) block.append(INDENT).append(detail).append("\n");
  return block;
}

std::string PlacedSummary(const Finding& f) {
  const FindingText text = TextOf(f);
  std::string placed = f.slots.empty() ? text.summary
                                       : "slot " + std::to_string(f.slots[0]) + " " + FormatPosition(f.positions[0]) +
                                             ": " + text.summary;
  for (const std::string& detail : text.details) placed.append("\n").append(detail);
  return placed;
}

}  // namespace nodetools
