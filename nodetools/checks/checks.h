// The individual checks behind `check`, each adding its findings to a list.
#pragma once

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
// A linked pair of nodes with finite positions, measured once for the
// checks; 16 bytes, as a dense map has 65,536.
struct MeasuredLink {
  uint16_t from, to;  // slots
  bool two_way;
  double length;
  double Rise(const NodeGraph& graph) const {
    return static_cast<double>(graph.Position(to).z) - static_cast<double>(graph.Position(from).z);
  }
};
// Every such pair, a two-way pair once.
std::vector<MeasuredLink> MeasureLinks(const NodeGraph& graph);
// The limits of the checks for one map: the options', else learned from
// its links, which it reorders (partly by length, for the median).
Thresholds MeasureThresholds(const NodeGraph& graph, std::vector<MeasuredLink>& links, const CheckOptions& options);
// One finding per piece outside the main area, per node without any edge and
// per dead end outside every piece, each with the walkable links that mend it.
void CheckAreas(const NodeGraph& graph, const Thresholds& thresholds, FindingList& findings);
// One finding per path of consecutive one-way links.
void CheckOneWayPaths(const NodeGraph& graph, FindingList& findings);
// One finding per group of nodes joined by too-close pairs.
void CheckSpacing(const NodeGraph& graph, double min_spacing, FindingList& findings);
// Links over the length limit.
void CheckLinkLengths(const NodeGraph& graph, const std::vector<MeasuredLink>& links, const Thresholds& thresholds,
                      FindingList& findings);
// Meredian cells at or over the bot's capacity.
void CheckCells(const NodeGraph& graph, FindingList& findings);

}  // namespace nodetools
