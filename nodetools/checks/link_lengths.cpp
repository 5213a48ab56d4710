// The limits a map is checked with, learned from its own links unless given:
// a long link is four times the median length; a bot climbs what a two-way
// link climbs and falls what a one-way link falls. Links over the length
// limit teach nothing: they are the suspects.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "checks/checks.h"
#include "format/text_format.h"
#include "model/geometry.h"

namespace nodetools {

namespace {

// A length's bits: lengths are never negative, and the bits of doubles
// from +0 up order as their values.
uint64_t LengthBits(double length) {
  uint64_t bits = 0;
  std::memcpy(&bits, &length, sizeof bits);
  return bits;
}

// The median length. The lengths are counted into at most 4096 ranges of
// their bits, and only those in the range holding the middle are put in
// order: a selection over all of them mispredicts most of its branches.
std::optional<double> Median(const LinkLengths& links) {
  const std::vector<double>& all = links.lengths;
  if (all.empty()) return std::nullopt;
  const uint64_t least = LengthBits(links.shortest), most = LengthBits(links.longest);
  const int shift = std::max(0, static_cast<int>(std::bit_width(most - least)) - 12);
  const auto range = [&](double length) { return static_cast<std::size_t>((LengthBits(length) - least) >> shift); };
  std::vector<int32_t> count(4096, 0);
  for (const double length : all) count[range(length)]++;
  const std::size_t half = all.size() / 2;
  std::size_t middle = 0, before = 0;
  while (before + static_cast<std::size_t>(count[middle]) <= half) before += static_cast<std::size_t>(count[middle++]);
  std::vector<double> lengths;  // those in the middle range
  lengths.reserve(static_cast<std::size_t>(count[middle]));
  for (const double length : all) {
    if (range(length) == middle) lengths.push_back(length);
  }
  const auto at = static_cast<std::ptrdiff_t>(half - before);
  std::nth_element(lengths.begin(), lengths.begin() + at, lengths.end());
  const double upper = lengths[static_cast<std::size_t>(at)];
  if (all.size() % 2 == 1) return upper;
  if (at > 0) return (*std::max_element(lengths.begin(), lengths.begin() + at) + upper) / 2;
  double below = 0;  // the longest in a range before the middle one
  for (const double length : all) {
    if (range(length) < middle) below = std::max(below, length);
  }
  return (below + upper) / 2;
}

double Rise(const NodeGraph& graph, int32_t from, int32_t to) {
  return static_cast<double>(graph.Position(to).z) - static_cast<double>(graph.Position(from).z);
}

// The largest climb of a two-way link and fall of a one-way link within the
// length limit; the fall at least the climb.
void LearnWalkLimits(const NodeGraph& graph, const LinkLengths& links, const CheckOptions& options,
                     Thresholds& thresholds) {
  RiseMaxima rises = links.rises;
  if (thresholds.max_link && !(links.longest <= *thresholds.max_link)) {
    const double limit = *thresholds.max_link;
    rises = {};
    ForEachMeasuredPair(graph, links, [&](int32_t from, int32_t to, bool two_way, double length) {
      if (length <= limit) rises.Add(two_way, Rise(graph, from, to));
    });
  }
  const std::optional<double> learned_climb = rises.climbs ? std::optional<double>(rises.climb) : std::nullopt;
  const std::optional<double> learned_fall = rises.falls ? std::optional<double>(rises.fall) : std::nullopt;
  thresholds.max_climb = options.max_climb ? options.max_climb : learned_climb;
  thresholds.max_fall = options.max_fall;
  if (!thresholds.max_fall && (learned_fall || thresholds.max_climb))
    thresholds.max_fall = std::max(learned_fall.value_or(0.0), thresholds.max_climb.value_or(0.0));
}

}  // namespace

LinkLengths MeasureLinks(const NodeGraph& graph) {
  LinkLengths links;
  for (int32_t slot : graph.Nodes()) {
    if (HasBadPosition(graph.Position(slot))) links.all_finite = false;
  }
  const bool all_finite = links.all_finite;
  // Written through a pointer, and the extremes kept in locals, so that the
  // loop over every pair keeps them in registers.
  links.lengths.resize(static_cast<std::size_t>(graph.EdgeCount()));
  double* next = links.lengths.data();
  double shortest = std::numeric_limits<double>::infinity(), longest = 0;
  double climb = 0, fall = 0;
  int32_t two_way_pairs = 0, one_way_pairs = 0;
  ForEachLinkedPair(graph, [&](int32_t from, int32_t to, bool two_way) {
    const Vector& a = graph.Position(from);
    const Vector& b = graph.Position(to);
    if (!all_finite && (HasBadPosition(a) || HasBadPosition(b))) return;
    const double length = Distance(a, b);
    *next++ = length;
    shortest = std::min(shortest, length);
    longest = std::max(longest, length);
    const double rise = static_cast<double>(b.z) - static_cast<double>(a.z);
    climb = two_way ? std::max(climb, std::abs(rise)) : climb;
    fall = two_way ? fall : std::max(fall, -rise);
    two_way_pairs += two_way ? 1 : 0;
    one_way_pairs += two_way ? 0 : 1;
  });
  links.lengths.resize(static_cast<std::size_t>(next - links.lengths.data()));
  if (!links.lengths.empty()) {
    links.shortest = shortest;
    links.longest = longest;
  }
  links.rises = {climb, fall, two_way_pairs > 0, one_way_pairs > 0};
  return links;
}

Thresholds MeasureThresholds(const NodeGraph& graph, const LinkLengths& links, const CheckOptions& options) {
  Thresholds thresholds;
  thresholds.min_spacing = options.min_spacing;
  thresholds.median_link = Median(links);
  thresholds.max_link = options.max_link;
  if (!options.max_link && thresholds.median_link) thresholds.max_link = 4 * *thresholds.median_link;
  LearnWalkLimits(graph, links, options, thresholds);
  return thresholds;
}

void CheckLinkLengths(const NodeGraph& graph, const LinkLengths& links, const Thresholds& thresholds,
                      FindingList& findings) {
  if (!thresholds.max_link || links.longest <= *thresholds.max_link) return;
  const double limit = *thresholds.max_link;
  ForEachMeasuredPair(graph, links, [&](int32_t from, int32_t to, bool two_way, double length) {
    if (!(length > limit)) return;
    findings.Add(Kind::long_link, {from, to},
                 std::string(two_way ? "two-way" : "one-way") + " link to slot " + std::to_string(to) + " " +
                     FormatPosition(graph.Position(to)) + " is " + FormatLength(length) + " units long (limit " +
                     FormatLength(limit) + ")");
  });
}

}  // namespace nodetools
