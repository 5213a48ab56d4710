// Baseline files (JSON, one finding per line, so that they diff well) and
// the matching of findings against them.
#include "report/baseline.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "build.h"
#include "format/quoted_name.h"
#include "platform/regular_file.h"
#include "report/json_report.h"

namespace nodetools {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// A baseline lists each finding once: far below this for any map.
constexpr std::size_t LARGEST_BASELINE = std::size_t{1} << 30;

// Counts repeats instead of storing them twice. The slot vector is part of the key, so it must
// already be sorted and without repeats: {3, 5} and {5, 3} would count as different findings.
void Baseline::Add(BaselineEntry entry) {
  maps_[std::move(entry.map)][{std::move(entry.kind), std::move(entry.slots)}]++;
}

MapBaseline Baseline::ForMap(const std::string& map) const {
  const auto found = maps_.find(map);
  // A map without entries gives an empty result, which LeaveOutBaseline takes as nothing to match.
  return found == maps_.end() ? MapBaseline() : found->second;
}

std::string Baseline::Text() const {
  const json head = {{"program", "nodetools check"}, {"version", std::string(Version)}};
  std::string text = JsonText(head);
  // Drops the closing brace so that the findings can be appended to the same object; the return
  // line closes it again.
  text.pop_back();
  text += ",\"findings\":[";
  bool first = true;
  for (const auto& [map, findings] : maps_) {
    for (const auto& [key, count] : findings) {
      const json entry = {{"map", map}, {"kind", std::get<0>(key)}, {"slots", std::get<1>(key)}};
      // An entry counted twice is written twice, so reading the file back restores the count.
      for (int32_t i = 0; i < count; i++) {
        text += first ? "\n" : ",\n";
        text += JsonText(entry);
        first = false;
      }
    }
  }
  return text + "\n]}\n";
}

std::string BaselineMapName(const std::string& map_path, const std::string& baseline_path) {
  // Standard input has no place on disk; made absolute, its name would depend on the current
  // folder.
  if (map_path == "<stdin>") return map_path;
  std::error_code error;
  const fs::path map = fs::absolute(map_path, error).lexically_normal();
  const fs::path folder = fs::absolute(baseline_path, error).lexically_normal().parent_path();
  // A map /work/maps/a.tzk with a baseline in /work/ci is named ../maps/a.tzk. The comparison is
  // by text alone, so links are not resolved. The result is empty when no relative path exists, as
  // between two drives, and then the absolute path is used.
  const fs::path relative = map.lexically_relative(folder);
  return relative.empty() ? map.generic_string() : relative.generic_string();
}

std::vector<BaselineEntry> BaselineEntries(const MapReport& report, const std::string& map_name) {
  std::vector<BaselineEntry> entries;
  if (report.damaged) return entries;
  for (const Finding& finding : report.findings) entries.push_back({map_name, std::string(KindName(finding.kind)), SlotSet(finding)});
  return entries;
}

namespace {

// A slot as --write-baseline writes it: a whole number within the table
// (not converted from a fraction or a number past every integer).
int32_t ReadSlot(const json& item) {
  // The type is tested first because get would turn 4.5 into 4. An unsigned number beyond int64_t
  // comes out negative and is refused too.
  if (!item.is_number_integer() || item.get<int64_t>() < 0 || item.get<int64_t>() >= NODE_SLOTS)
    throw json::other_error::create(501, "not a slot", &item);
  return static_cast<int32_t>(item.get<int64_t>());
}

// One entry of the file; throws json errors on a wrong shape.
BaselineEntry ReadEntry(const json& item) {
  BaselineEntry entry{item.at("map").get<std::string>(), item.at("kind").get<std::string>(), {}};
  // get_ref throws unless "slots" is an array; iterating over a plain number would yield it as if
  // it were a list of one.
  for (const json& slot : item.at("slots").get_ref<const json::array_t&>()) entry.slots.push_back(ReadSlot(slot));
  // Sorting must come first, as unique drops only neighbouring repeats: [7, 3, 7] becomes [3, 7].
  std::sort(entry.slots.begin(), entry.slots.end());
  entry.slots.erase(std::unique(entry.slots.begin(), entry.slots.end()), entry.slots.end());
  return entry;
}

}  // namespace

std::variant<Baseline, std::string> ReadBaseline(const std::string& path) {
  const std::string name = QuotedName(path);
  auto read = ReadRegularFile(path, LARGEST_BASELINE);
  if (auto* refusal = std::get_if<FileRefusal>(&read)) {
    if (refusal->reason == FileRefusal::Reason::not_regular) return "the baseline " + name + " is not a regular file";
    if (refusal->reason == FileRefusal::Reason::too_large) return "the baseline " + name + " is too large";
    return "cannot read the baseline " + name;
  }
  // With exceptions turned off, a syntax error gives a discarded value, which is tested below.
  const json document = json::parse(std::get<FileContents>(read).bytes, nullptr, false);
  const std::string wrong = "the baseline " + name + " is not a baseline written by --write-baseline";
  // The order matters: only an object can be searched for "findings", and indexing a constant
  // object needs the key to exist.
  if (document.is_discarded() || !document.is_object() || !document.contains("findings") ||
      !document["findings"].is_array())
    return wrong;
  Baseline baseline;
  // One malformed entry rejects the whole file, including the entries already added. The catch
  // also covers the error thrown by ReadSlot.
  try {
    for (const json& item : document["findings"]) baseline.Add(ReadEntry(item));
  } catch (const json::exception&) {
    return wrong;
  }
  return baseline;
}

void LeaveOutBaseline(ReviewedMap& reviewed, MapBaseline baseline) {
  MapReport& report = reviewed.report;
  if (report.damaged || baseline.empty()) return;
  std::vector<Finding> reported;
  for (Finding& finding : report.findings) {
    const auto found = baseline.find({std::string(KindName(finding.kind)), SlotSet(finding)});
    // Each match uses up one count: with a count of 1 and two equal findings, the first is left
    // out and the second is still reported. The counts belong to this call's own copy of the
    // baseline.
    if (found != baseline.end() && found->second > 0) {
      found->second--;
      reviewed.baseline_count++;
    } else {
      reported.push_back(std::move(finding));
    }
  }
  // The loop has moved findings out of the report's list, so that list must be set again from the
  // kept ones, which are still in their order.
  report.SetFindings(std::move(reported));
}

}  // namespace nodetools
