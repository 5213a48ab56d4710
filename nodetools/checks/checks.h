// The individual checks behind `check`, each adding its findings to a list.
#pragma once

#include "checks/findings.h"
#include "model/node_graph.h"

namespace nodetools {

// link-out-of-table, link-to-empty-slot, self-link, duplicate-link, one-way-link.
void CheckLinks(const NodeGraph& graph, FindingList& findings);
// bad-position.
void CheckPositions(const NodeGraph& graph, FindingList& findings);
// isolated, dead-end.
void CheckIsolation(const NodeGraph& graph, FindingList& findings);
// consecutive-isolated, isolated-near-next: the suspicious pairs of slots
// created one after the other that the analysis report lists.
void CheckSuspiciousPairs(const NodeGraph& graph, FindingList& findings);
// unreachable-area: one finding per strongly connected component outside
// the main area.
void CheckAreas(const NodeGraph& graph, FindingList& findings);
// stacked-nodes: one finding per group of nodes joined by too-close pairs.
void CheckSpacing(const NodeGraph& graph, double min_spacing, FindingList& findings);
// long-link; fills in the median and the limit used.
void CheckLinkLengths(const NodeGraph& graph, std::optional<double> max_link, Thresholds& thresholds,
                      FindingList& findings);
// crowded-cell.
void CheckCells(const NodeGraph& graph, FindingList& findings);

}  // namespace nodetools
