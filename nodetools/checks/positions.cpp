// Nodes without a place in the world: a coordinate NaN or infinite.
#include "checks/checks.h"

namespace nodetools {

void CheckPositions(const NodeGraph& graph, FindingList& findings) {
  for (int32_t slot : graph.Nodes()) {
    if (HasBadPosition(graph.Position(slot))) {
      findings.Add(Kind::bad_position, {slot}, "a coordinate is not a finite number");
    }
  }
}

}  // namespace nodetools
