// The analysis report's second and third scans: pairs of slots created one
// after the other (slot and slot + 1) where a slot has no link entries, both
// of them (consecutive-isolated), or one close to the other
// (isolated-near-next).
#include "checks/checks.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

// As the analysis report counts it: the node's list holds no entry at all.
bool HasNoEntries(const NodeGraph& graph, int32_t slot) { return graph.IsUsed(slot) && graph.Entries(slot).empty(); }

// The analysis report's limit for an isolated node near its neighbour slot.
constexpr float CLOSE_LIMIT = 90.0f;

float Apart(const NodeGraph& graph, int32_t slot, int32_t next) {
  return (graph.Position(next) - graph.Position(slot)).Length();
}

// Calls `visit(slot, next)` for each pair of used slots one after the
// other where at least one has no entries, as both scans want.
template <class Visit>
void ForEachNeighbourPair(const NodeGraph& graph, Visit visit) {
  for (int32_t slot : graph.Nodes()) {
    if (slot + 1 >= NODE_SLOTS || !graph.IsUsed(slot + 1)) continue;
    if (graph.Entries(slot).empty() || graph.Entries(slot + 1).empty()) visit(slot, slot + 1);
  }
}

void CheckConsecutiveIsolated(const NodeGraph& graph, FindingList& findings) {
  ForEachNeighbourPair(graph, [&](int32_t slot, int32_t next) {
    if (!HasNoEntries(graph, slot) || !HasNoEntries(graph, next)) return;
    const bool linked_to = !graph.In(slot).empty() || !graph.In(next).empty();
    findings.Add(Kind::consecutive_isolated, {slot, next},
                 "slots " + std::to_string(slot) + " and " + std::to_string(next) + " have no links" +
                     (linked_to ? " out" : "") + " and were created one after the other, " +
                     FormatLength(Apart(graph, slot, next)) + " units apart");
  });
}

void CheckIsolatedNearNext(const NodeGraph& graph, FindingList& findings) {
  ForEachNeighbourPair(graph, [&](int32_t slot, int32_t next) {
    const bool first = HasNoEntries(graph, slot);
    if (!first && !HasNoEntries(graph, next)) return;
    const float distance = Apart(graph, slot, next);
    if (distance > CLOSE_LIMIT) return;  // a NaN distance counts as close, as in the report
    const int32_t lone = first ? slot : next;
    const int32_t other = first ? next : slot;
    findings.Add(Kind::isolated_near_next, {lone, other},
                 "slot " + std::to_string(lone) + (graph.In(lone).empty() ? " has no links" : " has no link out") +
                     " and lies " + FormatLength(distance) + " units from slot " + std::to_string(other) +
                     ", created just " + (other > lone ? "after" : "before") + " it");
  });
}

}  // namespace

void CheckSuspiciousPairs(const NodeGraph& graph, FindingList& findings) {
  CheckConsecutiveIsolated(graph, findings);
  CheckIsolatedNearNext(graph, findings);
}

}  // namespace nodetools
