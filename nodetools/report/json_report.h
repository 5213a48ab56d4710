// The JSON form of `check`: one document for the whole run, written file by
// file so that memory does not grow with the number of files.
#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "checks/findings.h"
#include "report/review.h"

namespace nodetools {

// One file's object: path, status, counts, thresholds and findings (and,
// with `show_accepted`, the accepted ones as "accepted_findings").
nlohmann::ordered_json FileJson(const ReviewedMap& reviewed, bool show_accepted);
// The same for a report as the checks made it (nothing accepted or left out).
nlohmann::ordered_json FileJson(const MapReport& report);
// JsonText(FileJson(...)), made one finding at a time: a map's tens of
// thousands of findings are never one document in memory.
std::string FileJsonText(const ReviewedMap& reviewed, bool show_accepted);
// One finding's object.
nlohmann::ordered_json FindingJson(const Finding& finding);
// JsonText(FindingJson(finding)) appended to `text`, most findings without
// building the object.
void AppendFindingText(const Finding& finding, std::string& text);
// Text of any JSON value; names that are not valid UTF-8 get U+FFFD in place
// of each bad byte (their bytes are kept in "path_bytes").
std::string JsonText(const nlohmann::ordered_json& value);

// Per-run counts for the document's "totals".
struct RunTotals {
  int32_t files = 0;
  int32_t damaged = 0;
  int32_t errors = 0;
  int32_t warnings = 0;
  int32_t notes = 0;
  int32_t accepted = 0;
  int32_t in_baseline = 0;
  void Add(const ReviewedMap& reviewed);
};

std::string JsonHead(const std::string& fail_on);
std::string JsonSeparator();
std::string JsonTail(const RunTotals& totals);

}  // namespace nodetools
