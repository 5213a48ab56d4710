// The individual checks behind `check`, each adding its findings to a list.
#pragma once

#include <algorithm>
#include <cmath>

#include "checks/findings.h"
#include "model/node_graph.h"

namespace nodetools {

// Where each link entry leads, and repeated entries.
void CheckLinks(const NodeGraph& graph, FindingList& findings);
// Positions that are not finite.
void CheckPositions(const NodeGraph& graph, FindingList& findings);
// The suspicious pairs of slots created one after the other that the
// analysis report lists.
void CheckSuspiciousPairs(const NodeGraph& graph, FindingList& findings);
// The largest rise of a two-way pair and fall of a one-way pair.
struct RiseMaxima {
  double climb = 0, fall = 0;
  bool climbs = false, falls = false;  // whether any pair of the kind counted
  void Add(bool two_way, double rise) {
    if (two_way) {
      climb = std::max(climb, std::abs(rise));
      climbs = true;
    } else {
      fall = std::max(fall, -rise);
      falls = true;
    }
  }
};
// The lengths of the linked pairs of nodes with finite positions, measured
// once for the checks, in the order ForEachMeasuredPair visits the pairs;
// 8 bytes each, as a dense map has 65,536. What the limits need of all of
// them is kept beside: a map without long links is not walked again.
struct LinkLengths {
  std::vector<double> lengths;
  bool all_finite = true;  // no node has a bad position: every pair is measured
  double shortest = 0, longest = 0;
  RiseMaxima rises;  // over every measured pair
};
LinkLengths MeasureLinks(const NodeGraph& graph);
// Calls visit(from, to, two_way, length) for each measured pair.
template <typename Visit>
void ForEachMeasuredPair(const NodeGraph& graph, const LinkLengths& links, Visit&& visit) {
  std::size_t next = 0;
  ForEachLinkedPair(graph, [&](int32_t from, int32_t to, bool two_way) {
    if (!links.all_finite && (HasBadPosition(graph.Position(from)) || HasBadPosition(graph.Position(to)))) return;
    visit(from, to, two_way, links.lengths[next++]);
  });
}
// The limits of the checks for one map: the options', else learned from
// its links.
Thresholds MeasureThresholds(const NodeGraph& graph, const LinkLengths& links, const CheckOptions& options);
// One finding per piece outside the main area, per node without any edge and
// per dead end outside every piece, each with the walkable links that mend it.
void CheckAreas(const NodeGraph& graph, const Thresholds& thresholds, FindingList& findings);
// One finding per path of consecutive one-way links.
void CheckOneWayPaths(const NodeGraph& graph, FindingList& findings);
// One finding per group of nodes joined by too-close pairs.
void CheckSpacing(const NodeGraph& graph, double min_spacing, FindingList& findings);
// Links over the length limit.
void CheckLinkLengths(const NodeGraph& graph, const LinkLengths& links, const Thresholds& thresholds,
                      FindingList& findings);
// Meredian cells at or over the bot's capacity.
void CheckCells(const NodeGraph& graph, FindingList& findings);

}  // namespace nodetools
