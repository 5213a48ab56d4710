// Whether a bot walks a link, and what a link measures.
#include "checks/walk_limits.h"

#include <limits>

#include "format/text_format.h"
#include "model/geometry.h"

namespace nodetools {

bool Walkable(const Vector& from, const Vector& to, const WalkLimits& limits) {
  // Checked first because a missing limit passes whatever it is given: with no limits set, a link
  // to a non-finite position would otherwise count as walkable.
  if (HasBadPosition(from) || HasBadPosition(to)) return false;
  const double rise = static_cast<double>(to.z) - static_cast<double>(from.z);
  // Limits are inclusive, and climb and fall share one signed rise: going from z 0 down to z -100
  // gives a rise of -100, which passes a max_climb of 40 but fails a max_fall of 80.
  return (!limits.max_link || Distance(from, to) <= *limits.max_link) &&
         (!limits.max_climb || rise <= *limits.max_climb) && (!limits.max_fall || -rise <= *limits.max_fall);
}

std::vector<std::string> BrokenLimits(const Vector& from, const Vector& to, const WalkLimits& limits) {
  const double length = Distance(from, to);
  const double rise = static_cast<double>(to.z) - static_cast<double>(from.z);
  std::vector<std::string> broken;
  // The negated <= makes a NaN count as breaking the limit, where a plain > would let it through;
  // positions are not checked here as Walkable does.
  if (limits.max_link && !(length <= *limits.max_link)) broken.emplace_back("max_link");
  if (limits.max_climb && !(rise <= *limits.max_climb)) broken.emplace_back("max_climb");
  if (limits.max_fall && !(-rise <= *limits.max_fall)) broken.emplace_back("max_fall");
  return broken;
}

std::string MergeText(const SuggestedMerge& merge) {
  return "merge " + std::to_string(merge.kept) + " " + std::to_string(merge.merged) + " (" +
         (merge.distance == 0 ? std::string("same position")
                              : "stacked, " + FormatLength(merge.distance) + " units apart") +
         ")";
}

SuggestedLink Measured(const NodeGraph& graph, int32_t from, int32_t to) {
  const Vector& a = graph.Position(from);
  const Vector& b = graph.Position(to);
  // An infinite coordinate could give an infinite length, so both measures are set to NaN whenever
  // either end is bad.
  if (HasBadPosition(a) || HasBadPosition(b)) {
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    return {from, to, unknown, unknown};
  }
  return {from, to, Distance(a, b), static_cast<double>(b.z) - static_cast<double>(a.z)};
}

}  // namespace nodetools
