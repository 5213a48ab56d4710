// The problem pieces of a map and the links that mend them. Leaving aside
// the main area (the largest strongly connected part) and the nodes without
// any edge, what is left falls into weakly connected pieces; each is joined
// to the main area both ways by the fewest new links.
#pragma once

#include <cstdint>
#include <vector>

#include "model/node_graph.h"

namespace nodetools {

// A link to add: 3-D length and rise (z of `to` minus z of `from`), NaN
// where a position is not finite.
struct SuggestedLink {
  int32_t from, to;
  double length, rise;
};

struct Piece {
  std::vector<int32_t> slots;  // increasing
  // Its nodes the main area reaches (and that cannot return), that reach the
  // main area (and cannot be reached from it), and neither.
  int32_t trapped = 0, unreached = 0, detached = 0;
  int32_t entries = 0;  // links from the main area into the piece
  int32_t exits = 0;    // links from the piece to the main area
  std::vector<int32_t> dead_ends;     // links in, none out
  std::vector<SuggestedLink> mend;    // the fewest links that join it to the main area both ways
};

// Every piece, in order of its lowest slot.
std::vector<Piece> ProblemPieces(const NodeGraph& graph);

// Every piece's mend: adding them all leaves the map with no piece.
std::vector<SuggestedLink> SuggestedLinks(const NodeGraph& graph);

}  // namespace nodetools
