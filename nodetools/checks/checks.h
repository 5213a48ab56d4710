// The individual checks behind `check`, each adding its findings to a list.
#pragma once

#include "checks/findings.h"
#include "model/node_graph.h"

namespace nodetools {

// Where each link entry leads, and repeated entries.
void CheckLinks(const NodeGraph& graph, FindingList& findings);
// Positions that are not finite.
void CheckPositions(const NodeGraph& graph, FindingList& findings);
// Nodes without any edge.
void CheckIsolation(const NodeGraph& graph, FindingList& findings);
// The suspicious pairs of slots created one after the other that the
// analysis report lists.
void CheckSuspiciousPairs(const NodeGraph& graph, FindingList& findings);
// One finding per piece outside the main area, with its mend; dead ends
// outside every piece.
void CheckAreas(const NodeGraph& graph, FindingList& findings);
// One finding per path of consecutive one-way links.
void CheckOneWayPaths(const NodeGraph& graph, FindingList& findings);
// One finding per group of nodes joined by too-close pairs.
void CheckSpacing(const NodeGraph& graph, double min_spacing, FindingList& findings);
// Links over the length limit; fills in the median and the limit used.
void CheckLinkLengths(const NodeGraph& graph, std::optional<double> max_link, Thresholds& thresholds,
                      FindingList& findings);
// Meredian cells at or over the bot's capacity.
void CheckCells(const NodeGraph& graph, FindingList& findings);

}  // namespace nodetools
