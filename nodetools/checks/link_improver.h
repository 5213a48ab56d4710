// The pass after the greedy choice of mends: it drops each link that the
// others make needless and swaps a link for a shorter walkable one that
// keeps the same nodes reaching and reached from the main area.
#pragma once

#include <cstdint>
#include <vector>

#include "checks/link_mender.h"
#include "checks/walk_limits.h"
#include "model/node_graph.h"

namespace nodetools {

// `links` improved, in their order, beside the `fixed` ones (the links
// each way of the merges, kept as they are): no node that reaches the main
// area or is reached from it with them loses that, none of them is
// needless, and none has a shorter single replacement among the links
// between `ends`.
std::vector<SuggestedLink> ImproveLinks(const NodeGraph& graph, const WalkLimits& limits, const MapParts& parts,
                                        const std::vector<int32_t>& ends, const std::vector<SuggestedLink>& fixed,
                                        std::vector<SuggestedLink> links);

}  // namespace nodetools
