// Links much longer than the map's usual link: a limit of four times the
// median length unless one is given.
#include <algorithm>

#include "checks/checks.h"
#include "format/text_format.h"
#include "model/geometry.h"

namespace nodetools {

namespace {

// Measures each linked pair once, takes the median length, settles the limit and reports the links
// beyond it. The limit and median are also left in `thresholds`, so the report can show what the
// map was checked with. All links have to be measured before any can be judged, hence the two
// passes.
struct MeasuredLink {
  int32_t from, to;
  bool two_way;
  double length;
};

// Every linked pair of nodes with finite positions, a two-way pair once.
std::vector<MeasuredLink> MeasureLinks(const NodeGraph& graph) {
  std::vector<MeasuredLink> links;
  ForEachLinkedPair(graph, [&](int32_t from, int32_t to, bool two_way) {
    // A NaN length would break the ordering that the median's selection relies on.
    if (HasBadPosition(graph.Position(from)) || HasBadPosition(graph.Position(to))) return;
    links.push_back({from, to, two_way, Distance(graph.Position(from), graph.Position(to))});
  });
  return links;
}

// Takes a copy because nth_element reorders it.
std::optional<double> Median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  const std::size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half), values.end());
  const double upper = values[half];
  if (values.size() % 2 == 1) return upper;
  // Everything before `half` is now no larger than `upper`, so the largest there is the other
  // middle value: 2, 10, 4, 6 gives upper 6, lower 4 and median 5.
  const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half));
  return (lower + upper) / 2;
}

}  // namespace

void CheckLinkLengths(const NodeGraph& graph, std::optional<double> max_link, Thresholds& thresholds,
                      FindingList& findings) {
  const std::vector<MeasuredLink> links = MeasureLinks(graph);
  std::vector<double> lengths;
  lengths.reserve(links.size());
  for (const MeasuredLink& link : links) lengths.push_back(link.length);
  thresholds.median_link = Median(std::move(lengths));
  thresholds.max_link = max_link;
  // A given limit wins; otherwise a median of 5 gives 20.
  if (!max_link && thresholds.median_link) thresholds.max_link = 4 * *thresholds.median_link;
  if (!thresholds.max_link) return;
  const double limit = *thresholds.max_link;
  for (const MeasuredLink& link : links) {
    // A link exactly at the limit passes.
    if (!(link.length > limit)) continue;
    findings.Add(Kind::long_link, {link.from, link.to},
                 std::string(link.two_way ? "two-way" : "one-way") + " link to slot " + std::to_string(link.to) + " " +
                     FormatPosition(graph.Position(link.to)) + " is " + FormatLength(link.length) +
                     " units long (limit " + FormatLength(limit) + ")");
  }
}

}  // namespace nodetools
