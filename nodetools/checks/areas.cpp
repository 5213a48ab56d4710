// Parts of the graph a bot cannot travel both ways with the main area.
#include "checks/checks.h"
#include "format/text_format.h"
#include "model/strong_components.h"

namespace nodetools {

namespace {

std::string Relation(bool reached, bool reaches) {
  if (reached) return "can be reached from the main area but cannot return to it";
  if (reaches) return "can reach the main area but cannot be reached from it";
  return "neither reaches nor can be reached from the main area";
}

}  // namespace

void CheckAreas(const NodeGraph& graph, FindingList& findings) {
  const Components components = StrongComponents(graph);
  const int32_t main = MainComponent(components);
  if (main < 0) return;
  const std::vector<int32_t>& main_members = components.members[static_cast<std::size_t>(main)];
  const std::vector<char> reached = Reachable(graph, main_members, true);
  const std::vector<char> reaches = Reachable(graph, main_members, false);
  for (std::size_t c = 0; c < components.members.size(); c++) {
    const std::vector<int32_t>& members = components.members[c];
    if (static_cast<int32_t>(c) == main) continue;
    const int32_t first = members.front();
    // A lone node without any link is already reported as isolated.
    if (members.size() == 1 && graph.Out(first).empty() && graph.In(first).empty()) continue;
    const auto f = static_cast<std::size_t>(first);
    const std::string size = std::to_string(members.size()) + (members.size() == 1 ? " node" : " nodes");
    findings.Add(Kind::unreachable_area, members,
                 "area of " + size + " (slots " + FormatSlotRanges(members) + ") " + Relation(reached[f] != 0, reaches[f] != 0));
  }
}

}  // namespace nodetools
