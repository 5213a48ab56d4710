// Writes `check`'s JSON document with nlohmann-json.
#include "report/json_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "build.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

using json = nlohmann::ordered_json;

// A coordinate as the shortest decimal that reads back as the same float;
// JSON has no NaN or infinity, so those become null.
json Coordinate(float value) {
  if (!std::isfinite(value)) return nullptr;
  return ShortestDecimal(value);
}

json OptionalNumber(const std::optional<double>& value) {
  // Both a missing value and a non-finite one become null, so the key is still present.
  if (!value || !std::isfinite(*value)) return nullptr;
  return *value;
}

bool IsValidUtf8(const std::string& text) {
  // dump checks the encoding and by default throws a type_error on invalid UTF-8, so the text
  // itself is discarded and only the outcome counts.
  try {
    (void)json(text).dump();
    return true;
  } catch (const json::type_error&) {
    return false;
  }
}

// A length to one decimal, as the text prints it; null when unknown.
json Tenths(double value) {
  if (!std::isfinite(value)) return nullptr;
  // 12.34 becomes 123.4, then 123, then 12.3; halves round away from zero.
  return std::round(value * 10) / 10;
}

json LinkJson(const SuggestedLink& link) {
  return {{"from", link.from}, {"to", link.to}, {"length", Tenths(link.length)}, {"rise", Tenths(link.rise)}};
}

// A merge of stacked copies: the slot kept, the slot that goes, how far apart.
json MergeJson(const SuggestedMerge& merge) {
  return {{"kept", merge.kept}, {"merged", merge.merged}, {"distance", Tenths(merge.distance)}};
}

json SuggestedLinksJson(const std::vector<SuggestedLink>& links) {
  json list = json::array();
  for (const SuggestedLink& link : links) list.push_back(LinkJson(link));
  return list;
}

// The mend of a kind that links mend: every suggested link is walkable;
// one that none can join names the nearest link and the limits it breaks.
void AddMend(const Finding& f, json& finding) {
  // Only a mend that merges says so: the other findings keep their form.
  if (!f.suggested_merges.empty()) {
    json merges = json::array();
    for (const SuggestedMerge& merge : f.suggested_merges) merges.push_back(MergeJson(merge));
    finding["suggested_merges"] = std::move(merges);
  }
  finding["suggested_links"] = SuggestedLinksJson(f.suggested_links);
  finding["joined"] = f.joined;
  if (f.joined) return;
  json nearest = nullptr;
  if (f.nearest_candidate) {
    nearest = LinkJson(f.nearest_candidate->link);
    nearest["breaks"] = f.nearest_candidate->breaks;
  }
  finding["nearest_candidate"] = nearest;
}

}  // namespace

json FindingJson(const Finding& f) {
  json positions = json::array();
  for (const Vector& p : f.positions) positions.push_back({Coordinate(p.x), Coordinate(p.y), Coordinate(p.z)});
  json finding = {{"kind", KindName(f.kind)},
                  {"severity", SeverityName(f.severity)},
                  {"slots", f.slots},
                  {"positions", positions},
                  {"message", f.message}};
  if (f.mendable) AddMend(f, finding);
  else if (!f.suggested_links.empty()) finding["suggested_links"] = SuggestedLinksJson(f.suggested_links);
  return finding;
}

namespace {

// A string as JSON: printable ASCII without quote or backslash as it is,
// anything else through the library, which escapes it.
void AppendString(std::string_view value, std::string& text) {
  const bool plain = std::all_of(value.begin(), value.end(),
                                 [](unsigned char c) { return c >= 0x20 && c <= 0x7f && c != '"' && c != '\\'; });
  if (!plain) {
    text += JsonText(std::string(value));
    return;
  }
  text += '"';
  text += value;
  text += '"';
}

// A coordinate's number as the library writes it.
void AppendCoordinate(float value, std::string& text) {
  if (!std::isfinite(value)) {
    text += "null";
    return;
  }
  // A whole number of at most five digits (most map coordinates): its
  // digits and ".0", as the library writes a whole double.
  if (IsShortWhole(value)) {
    text.append(std::to_string(static_cast<int32_t>(value))).append(".0");
    return;
  }
  std::array<char, 64> digits{};
  const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), ShortestDecimal(value));
  text.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

}  // namespace

void AppendFindingText(const Finding& f, std::string& text) {
  // A finding with suggested links or a mend has more members: the library writes it.
  if (f.mendable || !f.suggested_links.empty()) {
    text += JsonText(FindingJson(f));
    return;
  }
  text += "{\"kind\":";
  AppendString(KindName(f.kind), text);
  text += ",\"severity\":";
  AppendString(SeverityName(f.severity), text);
  text += ",\"slots\":[";
  for (std::size_t i = 0; i < f.slots.size(); i++) {
    if (i > 0) text += ',';
    text += std::to_string(f.slots[i]);
  }
  text += "],\"positions\":[";
  for (std::size_t i = 0; i < f.positions.size(); i++) {
    const Vector& p = f.positions[i];
    text += i > 0 ? ",[" : "[";
    AppendCoordinate(p.x, text);
    text += ',';
    AppendCoordinate(p.y, text);
    text += ',';
    AppendCoordinate(p.z, text);
    text += ']';
  }
  text += "],\"message\":";
  AppendString(f.message, text);
  text += '}';
}

namespace {

// A file's object without its findings.
json FileHead(const MapReport& r, int32_t accepted, int32_t in_baseline) {
  json file = {{"path", r.path}, {"status", r.damaged ? "damaged" : "checked"}};
  if (!IsValidUtf8(r.path)) file["path_bytes"] = std::vector<unsigned char>(r.path.begin(), r.path.end());
  file["nodes"] = r.nodes;
  file["links"] = r.links;
  file["errors"] = r.Count(Severity::error);
  file["warnings"] = r.Count(Severity::warning);
  file["notes"] = r.Count(Severity::note);
  file["accepted"] = accepted;
  file["in_baseline"] = in_baseline;
  file["thresholds"] = {
      {"min_spacing", r.thresholds.min_spacing},           {"median_link", OptionalNumber(r.thresholds.median_link)},
      {"max_link", OptionalNumber(r.thresholds.max_link)}, {"max_climb", OptionalNumber(r.thresholds.max_climb)},
      {"max_fall", OptionalNumber(r.thresholds.max_fall)}, {"cell_capacity", r.thresholds.cell_capacity}};
  return file;
}

}  // namespace

namespace {

json FindingsJson(const std::vector<Finding>& findings) {
  json array = json::array();
  for (const Finding& f : findings) array.push_back(FindingJson(f));
  return array;
}

void AppendFindingsText(const std::vector<Finding>& findings, std::string& text) {
  text += '[';
  for (std::size_t i = 0; i < findings.size(); i++) {
    if (i > 0) text += ',';
    AppendFindingText(findings[i], text);
  }
  text += ']';
}

}  // namespace

json FileJson(const MapReport& report) {
  // A plain report has no review behind it, so both counts are zero.
  json file = FileHead(report, 0, 0);
  file["findings"] = FindingsJson(report.findings);
  return file;
}

json FileJson(const ReviewedMap& reviewed, bool show_accepted) {
  json file = FileHead(reviewed.report, reviewed.accepted_count, reviewed.baseline_count);
  // The JSON type keeps insertion order, so the findings come after the head's fields, as in
  // FileJsonText.
  file["findings"] = FindingsJson(reviewed.report.findings);
  if (show_accepted) file["accepted_findings"] = FindingsJson(reviewed.accepted);
  return file;
}

std::string FileJsonText(const ReviewedMap& reviewed, bool show_accepted) {
  std::string text = JsonText(FileHead(reviewed.report, reviewed.accepted_count, reviewed.baseline_count));
  text.pop_back();  // reopen the object: the findings come last
  text += ",\"findings\":";
  AppendFindingsText(reviewed.report.findings, text);
  if (show_accepted) {
    text += ",\"accepted_findings\":";
    AppendFindingsText(reviewed.accepted, text);
  }
  text += '}';
  return text;
}

// An indent of -1 puts everything on one line without a trailing newline, so the last character of
// an object is its brace; the callers that reopen an object with pop_back rely on this. Invalid
// UTF-8 is replaced instead of throwing.
std::string JsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Sums plain counters, so nothing of the file needs to be kept for the totals.
void RunTotals::Add(const ReviewedMap& reviewed) {
  const MapReport& r = reviewed.report;
  files++;
  accepted += reviewed.accepted_count;
  in_baseline += reviewed.baseline_count;
  damaged += r.damaged ? 1 : 0;
  errors += r.Count(Severity::error);
  warnings += r.Count(Severity::warning);
  notes += r.Count(Severity::note);
}

// Starts a document that is written in pieces: this head, the file objects with JsonSeparator
// between them, then JsonTail. The pieces form valid JSON only in that order, though there may be
// no files at all.
std::string JsonHead(const std::string& fail_on) {
  const json head = {{"program", "nodetools check"}, {"version", std::string(Version)}, {"fail_on", fail_on}};
  std::string text = JsonText(head);
  text.pop_back();  // reopen the object to stream the files into it
  return text + ",\"files\":[\n";
}

std::string JsonSeparator() { return ",\n"; }

std::string JsonTail(const RunTotals& t) {
  const json totals = {
      {"files", t.files}, {"damaged", t.damaged},   {"errors", t.errors},          {"warnings", t.warnings},
      {"notes", t.notes}, {"accepted", t.accepted}, {"in_baseline", t.in_baseline}};
  return "\n],\"totals\":" + JsonText(totals) + "}\n";
}

}  // namespace nodetools
