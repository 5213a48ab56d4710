// The problem pieces of a map and the links that mend them. Leaving aside
// the main area (the largest strongly connected part) and the nodes without
// any edge, what is left falls into weakly connected pieces. The mends are
// links a bot can walk (within its limits of length, climb and fall), chosen
// greedily over the whole map so that one link may mend several pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/node_graph.h"

namespace nodetools {

// A link to add: 3-D length and rise (z of `to` minus z of `from`), NaN
// where a position is not finite.
struct SuggestedLink {
  int32_t from, to;
  double length, rise;
};

// What a bot walks: no limit where one is missing.
struct WalkLimits {
  std::optional<double> max_link, max_climb, max_fall;
};

// A link that would mend but that the bot cannot walk, with the limits it
// breaks ("max_link", "max_climb", "max_fall").
struct LinkCandidate {
  SuggestedLink link;
  std::vector<std::string> breaks;
};

bool Walkable(const Vector& from, const Vector& to, const WalkLimits& limits);
// The limits a link between two finite positions breaks; none: walkable.
std::vector<std::string> BrokenLimits(const Vector& from, const Vector& to, const WalkLimits& limits);
// The link from `from` to `to` with its length and rise.
SuggestedLink Measured(const NodeGraph& graph, int32_t from, int32_t to);

// The mend of one finding: walkable links to add, whether they join it, and
// otherwise the shortest link that would help.
struct Mend {
  std::vector<SuggestedLink> links;
  bool joined = true;
  std::optional<LinkCandidate> nearest_candidate;
};

struct Piece {
  std::vector<int32_t> slots;  // increasing
  // Its nodes the main area reaches (and that cannot return), that reach the
  // main area (and cannot be reached from it), and neither.
  int32_t trapped = 0, unreached = 0, detached = 0;
  int32_t entries = 0;  // links from the main area into the piece
  int32_t exits = 0;    // links from the piece to the main area
  std::vector<int32_t> dead_ends;  // links in, none out
  Mend mend;                       // the suggested links that bring its nodes nearer the main area
};

// Every mend of a map: its pieces, its nodes without any edge, and the dead
// ends outside every piece (where the main area is that one node).
struct AreaMends {
  std::vector<Piece> pieces;                          // in order of the lowest slot
  std::vector<std::pair<int32_t, Mend>> isolated;     // by slot
  std::vector<std::pair<int32_t, Mend>> dead_ends;    // by slot
};

AreaMends MendAreas(const NodeGraph& graph, const WalkLimits& limits);

// Every suggested link of the map once, in order of (from, to): adding them
// all joins every piece, isolated node and dead end that walkable links can join.
std::vector<SuggestedLink> SuggestedLinks(const AreaMends& mends);

}  // namespace nodetools
