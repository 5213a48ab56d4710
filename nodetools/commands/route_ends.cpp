// Resolves the ends of a route and explains a missing one with the findings
// of the check.
#include "commands/route_ends.h"

#include <algorithm>

#include "checks/check_map.h"
#include "format/text_format.h"
#include "model/routes.h"

namespace nodetools {

namespace {

// Resolves what the user typed for a route's end and gathers the reasons when no route joins two
// ends. ResolveEnd leaves the work to ResolveStart and only rewords its refusals. NoRouteReasons
// goes from the plainest cause to the costlier ones: ends without a finite position, then the
// findings of a full check through AddAreaReasons, then a search for the reached node nearest to
// the goal.
std::string SlotAt(const NodeGraph& graph, int32_t slot) {
  return "slot " + std::to_string(slot) + " " + FormatPosition(graph.Position(slot));
}

bool Holds(const Finding& finding, int32_t slot) {
  return std::find(finding.slots.begin(), finding.slots.end(), slot) != finding.slots.end();
}

// The kinds that say where a bot cannot get to or away from: the areas
// outside the main one (whatever their kind's name says they are) and the
// nodes without any link.
bool IsAreaKind(Kind kind) { return InfoOf(kind).mark == Mark::area || kind == Kind::isolated; }

// "in an unreached-area", "in a trap-area", "as isolated".
std::string Placement(const std::string& kind) {
  if (!kind.ends_with("-area")) return "as " + kind;
  // Reading the first letter needs no test for an empty text, as the kind is known here to end in
  // "-area".
  return (std::string_view("aeiou").find(kind[0]) == std::string_view::npos ? "in a " : "in an ") + kind;
}

// What the area is, the first clause of check's message: its mend and
// measures are check's to show, and the line stays short. A long list of
// slots goes too.
std::string AreaClause(const std::string& message) {
  std::string clause = message.substr(0, message.find("; "));
  constexpr std::size_t LONGEST = 150;
  if (clause.size() <= LONGEST) return clause;
  const std::size_t open = clause.find(" (slot");
  const std::size_t close = open == std::string::npos ? open : clause.find(')', open);
  if (close != std::string::npos) clause.erase(open, close + 1 - open);
  if (clause.size() > LONGEST) clause = clause.substr(0, LONGEST - 3) + "...";
  return clause;
}

void AddAreaReasons(const NodeGraph& graph, int32_t from, int32_t to, std::vector<std::string>& reasons) {
  const MapReport report = CheckGraph(graph, CheckOptions{});
  for (const Finding& finding : report.findings) {
    if (!IsAreaKind(finding.kind)) continue;
    const std::string kind(KindName(finding.kind));
    for (const auto& [slot, role] : {std::pair{from, "FROM"}, std::pair{to, "TO"}}) {
      if (Holds(finding, slot))
        reasons.push_back("check reports " + std::string(role) + " slot " + std::to_string(slot) + " " +
                          Placement(kind) + ": " + AreaClause(finding.message) + " (check shows its mend)");
    }
  }
}

}  // namespace

std::variant<StartNode, std::string> ResolveEnd(const NodeGraph& graph, const std::string& text,
                                                std::string_view name) {
  auto end = ResolveStart(graph, text);
  if (auto* message = std::get_if<std::string>(&end)) {
    const std::string_view option = "--from ";
    // Replaces the option but not the space after it: with the name FROM, "--from 99" becomes
    // "FROM 99". Messages that start otherwise stay as they are.
    if (message->starts_with(option)) message->replace(0, option.size() - 1, name);
  }
  return end;
}

std::optional<std::pair<std::string, std::string>> SplitRouteEnds(const std::string& text) {
  // "3:17" gives "3" and "17", while "3" and "1:2:3" give nothing. An empty end, as in ":17", is
  // not refused here but passed on.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return std::nullopt;
  return std::pair{text.substr(0, colon), text.substr(colon + 1)};
}

std::vector<std::string> NoRouteReasons(const NodeGraph& graph, int32_t from, int32_t to) {
  std::vector<std::string> reasons;
  for (const auto& [slot, role] : {std::pair{from, "FROM"}, std::pair{to, "TO"}}) {
    if (HasBadPosition(graph.Position(slot)))
      reasons.push_back(std::string(role) + " slot " + std::to_string(slot) +
                        " has no finite position: no route passes through it");
  }
  if (!reasons.empty()) return reasons;
  AddAreaReasons(graph, from, to, reasons);
  const RouteTree reached = ShortestRoutes(graph, from, Direction::forward);
  if (const std::optional<NearestReached> nearest = NearestReachedNode(graph, reached, to)) {
    const double length = reached.length[static_cast<std::size_t>(nearest->slot)];
    if (nearest->slot == from) {
      reasons.push_back("slot " + std::to_string(from) + " reaches no node nearer to slot " + std::to_string(to) +
                        " than itself, " + FormatLength(nearest->distance) + " units from it");
      return reasons;
    }
    reasons.push_back("the node nearest to slot " + std::to_string(to) + " that slot " + std::to_string(from) +
                      " reaches is " + SlotAt(graph, nearest->slot) + ", " + FormatLength(nearest->distance) +
                      " units from it (route " + FormatLength(length) + " units)");
  }
  return reasons;
}

}  // namespace nodetools
