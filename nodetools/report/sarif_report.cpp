// Writes the SARIF log with nlohmann-json.
#include "report/sarif_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "build.h"
#include "report/json_report.h"
#include "report/text_report.h"

namespace nodetools {

namespace {

using json = nlohmann::ordered_json;

// Writes the SARIF log as pieces of text that only form valid JSON together: SarifHead once,
// SarifResults for each file with separators from the caller, then SarifTail. Each result combines
// its rule, message, location and fingerprint with what is left of the finding's JSON object. The
// rule list and RuleIndex both follow the order of FindingKinds(), which is what makes a result's
// ruleIndex point at its own rule.
std::string_view Level(Severity severity) { return SeverityName(severity); }  // the same three words

// The level here is the registry's default; a severity changed by the run's rules shows in the
// level of each result.
json Rule(const KindInfo& kind) {
  // No "name": SARIF wants it apart from the id, and the kind's name is both.
  return {{"id", kind.name},
          {"shortDescription", {{"text", kind.summary}}},
          {"fullDescription", {{"text", kind.explanation}}},
          {"help", {{"text", kind.explanation}}},
          {"defaultConfiguration", {{"level", Level(kind.severity)}}}};
}

// The kind's place among the rules.
std::size_t RuleIndex(Kind kind) {
  const std::span<const KindInfo> kinds = FindingKinds();
  return static_cast<std::size_t>(
      std::find_if(kinds.begin(), kinds.end(), [kind](const KindInfo& info) { return info.kind == kind; }) -
      kinds.begin());
}

// The node record of the first slot; none for a damaged file.
json Location(const Finding& f, const std::string& path) {
  json physical = {{"artifactLocation", {{"uri", FileUri(path)}}}};
  if (!f.slots.empty()) {
    // The slot is widened before the multiplication so that a large one cannot overflow 32 bits.
    // Slot 0 gives offset 4, slot 2 gives 4 plus two records.
    const uint64_t offset = 4 + static_cast<uint64_t>(f.slots[0]) * NODE_RECORD_BYTES;
    physical["region"] = {{"byteOffset", offset}, {"byteLength", NODE_RECORD_BYTES}};
  }
  return json::array({{{"physicalLocation", physical}}});
}

// FNV-1a of the kind and slot set: the same finding keeps its fingerprint
// from run to run whatever its message says.
std::string Fingerprint(const Finding& f) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 1099511628211ull; };
  for (char c : KindName(f.kind)) mix(static_cast<unsigned char>(c));
  // SlotSet sorts and removes repeats, so the order in which a check lists the slots does not
  // change the hash.
  for (int32_t slot : SlotSet(f)) {
    // The comma keeps slot sets apart whose digits run together alike: 1, 23 and 12, 3.
    mix(',');
    for (char c : std::to_string(slot)) mix(static_cast<unsigned char>(c));
  }
  // Sixteen hex digits and the closing null; the zero padding keeps the length fixed.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

json Result(const Finding& f, const std::string& path) {
  json result = {{"ruleId", KindName(f.kind)}, {"ruleIndex", RuleIndex(f.kind)}};
  result["level"] = Level(f.severity);
  result["message"] = {{"text", PlacedMessage(f)}};
  result["locations"] = Location(f, path);
  result["partialFingerprints"] = {{"kindAndSlots/v1", Fingerprint(f)}};
  json properties = FindingJson(f);
  // These three are already in the result as ruleId, level and message, so only the other fields
  // stay as properties.
  properties.erase("kind");
  properties.erase("severity");
  properties.erase("message");
  result["properties"] = std::move(properties);
  return result;
}

void Append(std::string& text, const json& result) {
  if (!text.empty()) text += ",\n";
  text += JsonText(result);
}

}  // namespace

std::string FileUri(const std::string& path) {
  std::string uri = !path.empty() && path[0] == '/' ? "file://" : "";
  static constexpr char HEX[] = "0123456789ABCDEF";
  // The bytes must be unsigned, or one above 127 could be negative and index outside HEX. A space
  // becomes %20, and a colon is escaped too, so a relative path cannot read as a scheme.
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += HEX[c >> 4];
      uri += HEX[c & 15];
    }
  }
  return uri;
}

std::string SarifHead() {
  json rule_list = json::array();
  for (const KindInfo& kind : FindingKinds()) rule_list.push_back(Rule(kind));
  const json driver = {{"name", "nodetools check"}, {"version", std::string(Version)}, {"rules", rule_list}};
  const json head = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                     {"version", "2.1.0"},
                     {"runs", json::array({{{"tool", {{"driver", driver}}}}})}};
  std::string text = JsonText(head);
  // The text ends in "}]}", closing the run, the runs array and the log. This needs "runs" to stay
  // the last key and JsonText to add no spaces or newline there; SarifTail writes the same three
  // characters back.
  text.resize(text.size() - 3);  // reopen the run: its results follow
  return text + ",\"results\":[\n";
}

std::string SarifResults(const ReviewedMap& reviewed, bool show_accepted, bool against_baseline) {
  const MapReport& report = reviewed.report;
  std::string text;
  for (const Finding& f : report.findings) {
    json result = Result(f, report.path);
    // Findings already in the baseline were left out earlier, so the remaining ones are new. A
    // damaged file's finding gets no such state.
    if (against_baseline && !report.damaged) result["baselineState"] = "new";
    Append(text, result);
  }
  if (!show_accepted) return text;
  for (const Finding& f : reviewed.accepted) {
    json result = Result(f, report.path);
    result["suppressions"] = json::array({{{"kind", "external"}, {"status", "accepted"}}});
    Append(text, result);
  }
  return text;
}

std::string SarifTail(bool successful) {
  const json invocations = json::array({{{"executionSuccessful", successful}}});
  // The first bracket closes the results array that SarifHead opened, so the tail is needed even
  // when no file had results.
  return "\n],\"invocations\":" + JsonText(invocations) + "}]}\n";
}

}  // namespace nodetools
