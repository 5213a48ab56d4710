// The limits a map is checked with, learned from its own links unless given:
// a long link is four times the median length; a bot climbs what a two-way
// link climbs and falls what a one-way link falls. Links over the length
// limit teach nothing: they are the suspects.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "checks/checks.h"
#include "format/text_format.h"
#include "model/geometry.h"

namespace nodetools {

namespace {

// A length's bits: lengths are never negative, and the bits of doubles
// from +0 up order as their values.
uint64_t LengthBits(const MeasuredLink& link) {
  uint64_t bits = 0;
  std::memcpy(&bits, &link.length, sizeof bits);
  return bits;
}

// The median length. The lengths are counted into at most 4096 ranges of
// their bits, and only those in the range holding the middle are put in
// order: a selection over all of them mispredicts most of its branches.
std::optional<double> Median(const std::vector<MeasuredLink>& links) {
  if (links.empty()) return std::nullopt;
  uint64_t least = LengthBits(links.front()), most = least;
  for (const MeasuredLink& link : links) {
    least = std::min(least, LengthBits(link));
    most = std::max(most, LengthBits(link));
  }
  const int shift = std::max(0, static_cast<int>(std::bit_width(most - least)) - 12);
  const auto range = [&](const MeasuredLink& link) {
    return static_cast<std::size_t>((LengthBits(link) - least) >> shift);
  };
  std::vector<int32_t> count(4096, 0);
  for (const MeasuredLink& link : links) count[range(link)]++;
  const std::size_t half = links.size() / 2;
  std::size_t middle = 0, before = 0;
  while (before + static_cast<std::size_t>(count[middle]) <= half) before += static_cast<std::size_t>(count[middle++]);
  std::vector<double> lengths;  // those in the middle range
  lengths.reserve(static_cast<std::size_t>(count[middle]));
  double below = 0;  // the longest in a range before it
  for (const MeasuredLink& link : links) {
    const std::size_t r = range(link);
    if (r == middle) lengths.push_back(link.length);
    else if (r < middle) below = std::max(below, link.length);
  }
  const auto at = static_cast<std::ptrdiff_t>(half - before);
  std::nth_element(lengths.begin(), lengths.begin() + at, lengths.end());
  const double upper = lengths[static_cast<std::size_t>(at)];
  if (links.size() % 2 == 1) return upper;
  const double lower = at > 0 ? *std::max_element(lengths.begin(), lengths.begin() + at) : below;
  return (lower + upper) / 2;
}

// The largest climb of a two-way link and fall of a one-way link within the
// length limit; the fall at least the climb.
void LearnWalkLimits(const NodeGraph& graph, const std::vector<MeasuredLink>& links, const CheckOptions& options,
                     Thresholds& thresholds) {
  std::optional<double> climb, fall;
  for (const MeasuredLink& link : links) {
    if (thresholds.max_link && !(link.length <= *thresholds.max_link)) continue;
    if (link.two_way) climb = std::max(climb.value_or(0.0), std::abs(link.Rise(graph)));
    else fall = std::max(fall.value_or(0.0), -link.Rise(graph));
  }
  thresholds.max_climb = options.max_climb ? options.max_climb : climb;
  thresholds.max_fall = options.max_fall;
  if (!thresholds.max_fall && (fall || thresholds.max_climb))
    thresholds.max_fall = std::max(fall.value_or(0.0), thresholds.max_climb.value_or(0.0));
}

}  // namespace

std::vector<MeasuredLink> MeasureLinks(const NodeGraph& graph) {
  std::vector<MeasuredLink> links;
  links.reserve(static_cast<std::size_t>(graph.EdgeCount()));
  ForEachLinkedPair(graph, [&](int32_t from, int32_t to, bool two_way) {
    if (HasBadPosition(graph.Position(from)) || HasBadPosition(graph.Position(to))) return;
    links.push_back({static_cast<uint16_t>(from), static_cast<uint16_t>(to), two_way,
                     Distance(graph.Position(from), graph.Position(to))});
  });
  return links;
}

Thresholds MeasureThresholds(const NodeGraph& graph, std::vector<MeasuredLink>& links, const CheckOptions& options) {
  Thresholds thresholds;
  thresholds.min_spacing = options.min_spacing;
  thresholds.median_link = Median(links);
  thresholds.max_link = options.max_link;
  if (!options.max_link && thresholds.median_link) thresholds.max_link = 4 * *thresholds.median_link;
  LearnWalkLimits(graph, links, options, thresholds);
  return thresholds;
}

void CheckLinkLengths(const NodeGraph& graph, const std::vector<MeasuredLink>& links, const Thresholds& thresholds,
                      FindingList& findings) {
  if (!thresholds.max_link) return;
  const double limit = *thresholds.max_link;
  for (const MeasuredLink& link : links) {
    if (!(link.length > limit)) continue;
    findings.Add(Kind::long_link, {link.from, link.to},
                 std::string(link.two_way ? "two-way" : "one-way") + " link to slot " + std::to_string(link.to) + " " +
                     FormatPosition(graph.Position(link.to)) + " is " + FormatLength(link.length) +
                     " units long (limit " + FormatLength(limit) + ")");
  }
}

}  // namespace nodetools
