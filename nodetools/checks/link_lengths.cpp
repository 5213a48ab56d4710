// The limits a map is checked with, learned from its own links unless given:
// a long link is four times the median length; a bot climbs what a two-way
// link climbs and falls what a one-way link falls. Links over the length
// limit teach nothing: they are the suspects.
#include <algorithm>
#include <cmath>

#include "checks/checks.h"
#include "format/text_format.h"
#include "model/geometry.h"

namespace nodetools {

namespace {

// The median length; reorders the links.
std::optional<double> Median(std::vector<MeasuredLink>& links) {
  if (links.empty()) return std::nullopt;
  const auto shorter = [](const MeasuredLink& a, const MeasuredLink& b) { return a.length < b.length; };
  const std::size_t half = links.size() / 2;
  std::nth_element(links.begin(), links.begin() + static_cast<std::ptrdiff_t>(half), links.end(), shorter);
  const double upper = links[half].length;
  if (links.size() % 2 == 1) return upper;
  const double lower = std::max_element(links.begin(), links.begin() + static_cast<std::ptrdiff_t>(half), shorter)->length;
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
