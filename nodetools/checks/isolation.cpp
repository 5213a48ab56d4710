// The analysis report's suspicious pairs of slots without link entries
// created one after the other.
#include "checks/checks.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

// As the analysis report counts it: the node's list holds no entry at all.
bool HasNoEntries(const NodeGraph& graph, int32_t slot) { return graph.IsUsed(slot) && graph.Entries(slot).empty(); }

// The analysis report's limit for an isolated node near its neighbour slot.
constexpr float CLOSE_LIMIT = 90.0f;

}  // namespace

void CheckSuspiciousPairs(const NodeGraph& graph, FindingList& findings) {
  for (int32_t slot = 0; slot + 1 < NODE_SLOTS; slot++) {
    const int32_t next = slot + 1;
    if (!graph.IsUsed(slot) || !graph.IsUsed(next)) continue;
    const bool first = HasNoEntries(graph, slot);
    const bool second = HasNoEntries(graph, next);
    if (!first && !second) continue;
    const float distance = (graph.Position(next) - graph.Position(slot)).Length();
    const std::string apart = FormatLength(distance) + " units apart";
    if (first && second) {
      const bool linked_to = !graph.In(slot).empty() || !graph.In(next).empty();
      findings.Add(Kind::consecutive_isolated, {slot, next},
                   "slots " + std::to_string(slot) + " and " + std::to_string(next) + " have no links" +
                       (linked_to ? " out" : "") + " and were created one after the other, " + apart);
    }
    if (!(distance > CLOSE_LIMIT)) {
      const int32_t lone = first ? slot : next;
      const int32_t other = first ? next : slot;
      findings.Add(Kind::isolated_near_next, {lone, other},
                   "slot " + std::to_string(lone) + (graph.In(lone).empty() ? " has no links" : " has no link out") +
                       " and lies " + FormatLength(distance) +
                       " units from slot " + std::to_string(other) + ", created just " +
                       (other > lone ? "after" : "before") + " it");
    }
  }
}

}  // namespace nodetools
