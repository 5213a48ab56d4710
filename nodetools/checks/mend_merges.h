// The stacked copies a mend merges: a node of a piece closer than the
// spacing to a node the piece does not share its reach with is a copy
// placed by mistake, and merging the two joins what a link each way would.
#pragma once

#include <vector>

#include "checks/link_mender.h"
#include "checks/walk_limits.h"
#include "model/node_graph.h"

namespace nodetools {

// The merges that bring nodes nearer the main area, nearest pair first, a
// node merged away or kept in one merge and kept in any more, none that
// `merge` would refuse (over 16 links); of each pair the node KeptOfPair
// names stays (its links as the map has them). None when `spacing` is not
// above 0.
std::vector<SuggestedMerge> StackedMerges(const NodeGraph& graph, const WalkLimits& limits, const MapParts& parts,
                                          double spacing);

}  // namespace nodetools
