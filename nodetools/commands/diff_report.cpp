// Writes what `diff` found as text.
#include "commands/diff_report.h"

#include <algorithm>
#include <cmath>

#include "format/quoted_name.h"
#include "format/text_format.h"
#include "model/geometry.h"
#include "report/text_report.h"

namespace nodetools {

namespace {

// Builds the text report from one DiffReport: DiffText joins the node, link and finding lines and
// puts the summary line in front when there is something to tell. The helpers only return strings,
// and every line they give ends with its own newline. Removed nodes and links are numbered and
// measured in the old map, added ones in the new, so a slot number must be looked up in the map it
// came from.
std::string Arrow(const Link& link) { return std::to_string(link.from) + " → " + std::to_string(link.to); }

// "2 nodes added, 1 removed, 1 moved"; the parts with a count of zero left out.
std::string Counts(const std::string& noun, const std::vector<std::pair<std::size_t, std::string>>& parts) {
  std::string text;
  for (const auto& [count, what] : parts) {
    // The first part that is not zero carries the noun, wherever it stands in the list: 0 added
    // and 3 removed gives "3 nodes removed".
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
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) of a literal
  // added to a returned string, a false alarm.
  std::string line = " ";
  line.append(QuotedName(r.old_map.Path())).append(" → ").append(QuotedName(r.new_map.Path())).append(":");
  bool first = true;
  for (const std::string& group : groups) {
    // A group whose counts are all zero is an empty string; skipping it before `first` is cleared
    // keeps a stray "; " from opening the list.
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
    // The distance is not finite when a coordinate is not, so words stand in for the number.
    const std::string distance =
        std::isfinite(m.distance) ? FormatLength(m.distance) + " units" : "an unknown distance";
    text += "~ node " + std::to_string(m.slot) + " moved " + distance + ": " + FormatPosition(m.from) + " → " +
            FormatPosition(m.to) + "\n";
  }
  for (const BitsChange& b : r.changes.bits_changed)
    text +=
        "~ node " + std::to_string(b.slot) + " bits " + std::to_string(b.from) + " → " + std::to_string(b.to) + "\n";
  return text;
}

bool Contains(const std::vector<Link>& links, const Link& link) {
  // The search relies on the list being sorted by Link's own order; in an unsorted list it could
  // miss a link that is there.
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
    // Both ends are slots of the new map, so the reverse needs no translation: with 5 → 7 added
    // and 7 → 5 in now_two_way, the line ends "; 7 → 5 is two-way now)". The closing parenthesis
    // is the one Measure left open.
    const Link reverse{link.to, link.from};
    if (Contains(d.now_two_way, reverse)) text += "; " + Arrow(reverse) + " is two-way now";
    text += ")\n";
  }
  for (const Link& link : d.links_removed) {
    text += "- link " + Arrow(link) + Measure(r.old_map.Position(link.from), r.old_map.Position(link.to));
    // The removed link has old slots, but the reverse that remains is looked up and printed in new
    // ones. If old 5 is now 4 and old 7 is now 6, removing 5 → 7 asks for 6 → 4. A negative slot
    // means that an end has no match in the new map, so there is no reverse to name.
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
  // A fixed finding exists only in the old map, so it is printed under the old path and as its
  // head alone.
  for (const Finding& f : r.findings.fixed) text += "fixed: " + FindingHead(old_path, f) + "\n";
  for (const ChangedFinding& c : r.findings.changed)
    text += FindingBlock(new_path, c.after) + "  was: " + FindingHead(old_path, c.before) + "\n";
  for (const Finding& f : r.findings.introduced) text += FindingBlock(new_path, f);
  return text;
}

}  // namespace

std::string DiffText(const DiffReport& r) {
  const std::string details = NodeLines(r) + LinkLines(r) + FindingLines(r);
  // Renumbered nodes get no detail lines, only a count in the summary. They are tested separately
  // because a diff that only renumbers would otherwise print nothing.
  return details.empty() && r.changes.renumbered.empty() ? "" : SummaryLine(r) + details;
}

}  // namespace nodetools
