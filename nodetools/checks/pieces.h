// The problem pieces of a map and the links that mend them. Leaving aside
// the main area (the largest strongly connected part) and the nodes without
// any edge, what is left falls into weakly connected pieces. The mends are
// links a bot can walk (within its limits of length, climb and fall), chosen
// greedily over the whole map so that one link may mend several pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "checks/walk_limits.h"
#include "model/node_graph.h"

namespace nodetools {

// The mend of one finding: stacked copies to merge and walkable links to
// add, whether they join it, and otherwise the shortest link that would help.
struct Mend {
  std::vector<SuggestedMerge> merges;
  std::vector<SuggestedLink> links;
  bool joined = true;
  std::optional<LinkCandidate> nearest_candidate;
};

struct Piece {
  std::vector<int32_t> slots;  // increasing
  // Its nodes the main area reaches (and that cannot return), that reach the
  // main area (and cannot be reached from it), and neither.
  int32_t trapped = 0, unreached = 0, detached = 0;
  int32_t entries = 0;             // links from the main area into the piece
  int32_t exits = 0;               // links from the piece to the main area
  std::vector<int32_t> dead_ends;  // links in, none out
  Mend mend;                       // the suggested links that bring its nodes nearer the main area
};

// Every mend of a map: its pieces, its nodes without any edge, and the dead
// ends outside every piece (where the main area is that one node).
struct AreaMends {
  std::vector<Piece> pieces;                        // in order of the lowest slot
  std::vector<std::pair<int32_t, Mend>> isolated;   // by slot
  std::vector<std::pair<int32_t, Mend>> dead_ends;  // by slot
};

// `spacing`: nodes closer than this are stacked copies, merged rather than
// linked where that helps (0: none are).
AreaMends MendAreas(const NodeGraph& graph, const WalkLimits& limits, double spacing = 0);

}  // namespace nodetools
