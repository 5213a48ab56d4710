// What a bot walks: the limits of a link's length, climb and fall, and the
// links that mends suggest, measured.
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

// A merge of two stacked copies, as `merge KEPT MERGED` of edit does it:
// `merged` goes, its links taken over by `kept`.
struct SuggestedMerge {
  int32_t kept, merged;
  double distance;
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

// Within every limit, both positions finite.
bool Walkable(const Vector& from, const Vector& to, const WalkLimits& limits);
// The limits a link between two finite positions breaks; none: walkable.
std::vector<std::string> BrokenLimits(const Vector& from, const Vector& to, const WalkLimits& limits);
// Of two stacked copies, the one a merge keeps: the one with more links
// (out and in), where the map's links were drawn to and with fewer to move;
// on a tie the lower slot. The rule of `fix --merge-stacked` too.
inline int32_t KeptOfPair(int32_t a, int32_t links_a, int32_t b, int32_t links_b) {
  if (links_a != links_b) return links_a > links_b ? a : b;
  return a < b ? a : b;
}
// "merge 2 1 (stacked, 4.0 units apart)", or "(same position)": the edit
// line, and how far apart the two were.
std::string MergeText(const SuggestedMerge& merge);
// The link from `from` to `to` with its length and rise.
SuggestedLink Measured(const NodeGraph& graph, int32_t from, int32_t to);

}  // namespace nodetools
