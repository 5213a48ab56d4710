// The length of every route of a tree towards its root, summed in double
// from the route's far end, one addition per link in walking order: the
// bits of
//   length = 0; for (at = node; at != root; at = parent[at]) length += hop[at];
// for every node, without walking each route whole.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nodetools {

// `parent[v]` is the next node from v towards `root` (-1 where v is not in
// the tree), `hop[v]` the length of that link, finite and not negative.
// Per node the summed length: 0 at the root, infinity where v is not in the
// tree. At most 4096 nodes.
std::vector<double> WalkedLengths(std::span<const int32_t> parent, std::span<const double> hop, int32_t root);

}  // namespace nodetools
