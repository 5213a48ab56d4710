// Writes what `diff` found as text or JSON.
#include "commands/diff_report.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "format/quoted_name.h"
#include "model/geometry.h"
#include "format/text_format.h"
#include "report/json_report.h"
#include "report/text_report.h"

namespace nodetools {

namespace {

using json = nlohmann::ordered_json;

std::string Arrow(const Link& link) { return std::to_string(link.from) + " → " + std::to_string(link.to); }

// "2 nodes added, 1 removed, 1 moved"; the parts with a count of zero left out.
std::string Counts(const std::string& noun, const std::vector<std::pair<std::size_t, std::string>>& parts) {
  std::string text;
  for (const auto& [count, what] : parts) {
    if (count == 0) continue;
    text += text.empty() ? Plural(static_cast<int32_t>(count), noun) + " " + what
                         : ", " + std::to_string(count) + " " + what;
  }
  return text;
}

std::string SummaryLine(const DiffReport& r) {
  const MapDiff& d = r.changes;
  const std::vector<std::string> groups = {
      Counts("node", {{d.nodes_added.size(), "added"},
                      {d.nodes_removed.size(), "removed"},
                      {d.nodes_moved.size(), "moved"},
                      {d.bits_changed.size(), "with other bits"},
                      {d.renumbered.size(), "renumbered"}}),
      Counts("link", {{d.links_added.size(), "added (+)"}, {d.links_removed.size(), "removed (-)"}}),
      Counts("finding", {{r.findings.fixed.size(), "fixed"},
                         {r.findings.changed.size(), "changed"},
                         {r.findings.introduced.size(), "new"}})};
  std::string line = " " + QuotedName(r.old_map.Path()) + " → " + QuotedName(r.new_map.Path()) + ":";
  bool first = true;
  for (const std::string& group : groups) {
    if (group.empty()) continue;
    line += (first ? " " : "; ") + group;
    first = false;
  }
  return line + "\n";
}

std::string NodeLines(const DiffReport& r) {
  std::string text;
  for (int32_t slot : r.changes.nodes_added)
    text += "+ node " + std::to_string(slot) + " " + FormatPosition(r.new_map.Position(slot)) + "\n";
  for (int32_t slot : r.changes.nodes_removed)
    text += "- node " + std::to_string(slot) + " " + FormatPosition(r.old_map.Position(slot)) + "\n";
  for (const MovedNode& m : r.changes.nodes_moved) {
    const std::string distance = std::isfinite(m.distance) ? FormatLength(m.distance) + " units" : "an unknown distance";
    text += "~ node " + std::to_string(m.slot) + " moved " + distance + ": " + FormatPosition(m.from) + " → " +
            FormatPosition(m.to) + "\n";
  }
  for (const BitsChange& b : r.changes.bits_changed)
    text +=
        "~ node " + std::to_string(b.slot) + " bits " + std::to_string(b.from) + " → " + std::to_string(b.to) + "\n";
  return text;
}

bool Contains(const std::vector<Link>& links, const Link& link) {
  return std::binary_search(links.begin(), links.end(), link);
}

// "(25.3 units, falls 19.8" of a link between two positions, left open for more.
std::string Measure(const Vector& from, const Vector& to) {
  const double length = Distance(from, to);
  const double rise = static_cast<double>(to.z) - static_cast<double>(from.z);
  return " (" + (std::isfinite(length) ? FormatLength(length) + " units" : std::string("length unknown")) + ", " +
         FormatRise(rise);
}

std::string LinkLines(const DiffReport& r) {
  const MapDiff& d = r.changes;
  std::string text;
  for (const Link& link : d.links_added) {
    text += "+ link " + Arrow(link) + Measure(r.new_map.Position(link.from), r.new_map.Position(link.to));
    const Link reverse{link.to, link.from};
    if (Contains(d.now_two_way, reverse)) text += "; " + Arrow(reverse) + " is two-way now";
    text += ")\n";
  }
  for (const Link& link : d.links_removed) {
    text += "- link " + Arrow(link) + Measure(r.old_map.Position(link.from), r.old_map.Position(link.to));
    const Link reverse{d.matching.NewOf(link.to), d.matching.NewOf(link.from)};
    if (reverse.from >= 0 && reverse.to >= 0 && Contains(d.now_one_way, reverse))
      text += "; " + Arrow(reverse) + " is one-way now";
    text += ")\n";
  }
  return text;
}

std::string FindingLines(const DiffReport& r) {
  const std::string& old_path = r.old_map.Path();
  const std::string& new_path = r.new_map.Path();
  std::string text;
  for (const Finding& f : r.findings.fixed) text += "fixed: " + FindingHead(old_path, f) + "\n";
  for (const ChangedFinding& c : r.findings.changed)
    text += FindingBlock(new_path, c.after) + "  was: " + FindingHead(old_path, c.before) + "\n";
  for (const Finding& f : r.findings.introduced) text += FindingBlock(new_path, f);
  return text;
}

json Position(const Vector& p) {
  const auto coordinate = [](float v) -> json { return std::isfinite(v) ? json(ShortestDecimal(v)) : json(nullptr); };
  return {coordinate(p.x), coordinate(p.y), coordinate(p.z)};
}

json Links(const std::vector<Link>& links) {
  json list = json::array();
  for (const Link& link : links) list.push_back({link.from, link.to});
  return list;
}

// A finding's object as `check --json` writes it.
std::string FindingJsonText(const Finding& finding) { return JsonText(FindingJson(finding)); }

// The findings as a JSON array, written one at a time: tens of thousands of
// them are never one document.
std::string FindingsText(const std::vector<Finding>& findings) {
  std::string text = "[";
  for (std::size_t i = 0; i < findings.size(); i++) {
    if (i > 0) text += ',';
    text += FindingJsonText(findings[i]);
  }
  return text + "]";
}

json NodeChanges(const MapDiff& d) {
  json moved = json::array(), bits = json::array();
  for (const MovedNode& m : d.nodes_moved) {
    moved.push_back({{"slot", m.slot},
                     {"old_slot", m.old_slot},
                     {"from", Position(m.from)},
                     {"to", Position(m.to)},
                     {"distance", std::isfinite(m.distance) ? json(m.distance) : json(nullptr)}});
  }
  for (const BitsChange& b : d.bits_changed)
    bits.push_back({{"slot", b.slot}, {"old_slot", b.old_slot}, {"from", b.from}, {"to", b.to}});
  return {{"nodes_added", d.nodes_added},
          {"nodes_removed", d.nodes_removed},
          {"nodes_moved", moved},
          {"bits_changed", bits}};
}

}  // namespace

std::string DiffText(const DiffReport& r) {
  const std::string details = NodeLines(r) + LinkLines(r) + FindingLines(r);
  return details.empty() && r.changes.renumbered.empty() ? "" : SummaryLine(r) + details;
}

std::string DiffJson(const DiffReport& r) {
  const MapDiff& d = r.changes;
  json document = {{"old", r.old_map.Path()}, {"new", r.new_map.Path()}};
  document.update(NodeChanges(d));
  document["links_added"] = Links(d.links_added);
  document["links_removed"] = Links(d.links_removed);
  document["links_now_two_way"] = Links(d.now_two_way);
  document["links_now_one_way"] = Links(d.now_one_way);
  document["renumbered"] = Links(d.renumbered);
  std::string text = JsonText(document);
  text.pop_back();  // reopen the object: the findings come last, written as text
  text += ",\"findings_fixed\":" + FindingsText(r.findings.fixed);
  text += ",\"findings_new\":" + FindingsText(r.findings.introduced);
  text += ",\"findings_changed\":[";
  for (std::size_t i = 0; i < r.findings.changed.size(); i++) {
    const ChangedFinding& c = r.findings.changed[i];
    text +=
        (i > 0 ? ",{\"before\":" : "{\"before\":") + FindingJsonText(c.before) + ",\"after\":" + FindingJsonText(c.after) + "}";
  }
  return text + "]}\n";
}

}  // namespace nodetools
