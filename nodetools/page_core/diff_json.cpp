// Writes what a change did to a map as one JSON document.
#include "page_core/diff_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "format/text_format.h"
#include "report/json_report.h"

namespace nodetools {

namespace {

using json = nlohmann::ordered_json;

json Position(const Vector& p) {
  // JSON has no NaN or infinity, so such a coordinate becomes null and the array still has three
  // places.
  const auto coordinate = [](float v) -> json { return std::isfinite(v) ? json(ShortestDecimal(v)) : json(nullptr); };
  return {coordinate(p.x), coordinate(p.y), coordinate(p.z)};
}

json Links(const std::vector<Link>& links) {
  // Starting from an explicit array makes an empty list come out as [] and not as null. A link
  // from 3 to 7 is written [3,7].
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
    // A braced list of pairs that each begin with a string becomes an object in this library,
    // while the plain number pairs in Links become arrays.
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

std::string ChangesJson(const NodeGraph& old_map, const NodeGraph& new_map, const MapDiff& changes) {
  json document = {{"old", old_map.Path()}, {"new", new_map.Path()}};
  // ordered_json keeps the order of insertion, so the two paths come first, then the node changes,
  // then the link lists set below.
  document.update(NodeChanges(changes));
  document["links_added"] = Links(changes.links_added);
  document["links_removed"] = Links(changes.links_removed);
  document["links_now_two_way"] = Links(changes.now_two_way);
  document["links_now_one_way"] = Links(changes.now_one_way);
  document["renumbered"] = Links(changes.renumbered);
  return JsonText(document);
}

std::string FindingChangesJson(const FindingChanges& findings) {
  // The outer object is put together as text as well, so that the three lists of findings are
  // never held as one JSON tree.
  std::string text = "{\"findings_fixed\":" + FindingsText(findings.fixed);
  text += ",\"findings_new\":" + FindingsText(findings.introduced);
  text += ",\"findings_changed\":[";
  for (std::size_t i = 0; i < findings.changed.size(); i++) {
    const ChangedFinding& c = findings.changed[i];
    text += (i > 0 ? ",{\"before\":" : "{\"before\":") + FindingJsonText(c.before) +
            ",\"after\":" + FindingJsonText(c.after) + "}";
  }
  return text + "]}";
}

std::string DiffJson(const DiffReport& r) {
  // Both parts are whole objects, joined by turning the last brace of the first into a comma and
  // dropping the first brace of the second: {"a":1} and {"b":2} give {"a":1,"b":2}. This counts on
  // the first text ending in its closing brace, with no newline after it, and on neither object
  // being empty.
  std::string text = ChangesJson(r.old_map, r.new_map, r.changes);
  text.back() = ',';  // one object: the findings last
  return text.append(FindingChangesJson(r.findings).substr(1)) + "\n";
}

}  // namespace nodetools
