// The run of every check over one map, from its graph, its file or its bytes.
#pragma once

#include <cstddef>
#include <string>

#include "checks/findings.h"
#include "model/node_graph.h"

namespace nodetools {

// Runs every check on a map, keeping of each kind what `demand` needs.
MapReport CheckGraph(const NodeGraph& graph, const CheckOptions& options, const FindingDemand& demand = {});
// Reads and checks one node file; a file that cannot be read or is refused
// gives a damaged report.
MapReport CheckFile(const std::string& path, const CheckOptions& options, const FindingDemand& demand = {});
MapReport CheckBytes(const std::string& path, const unsigned char* bytes, std::size_t size, const CheckOptions& options,
                     const FindingDemand& demand = {});
// The damaged report of a file whose reading failed part way (standard input).
// "cannot read PATH: REASON".
MapReport UnreadableReport(const std::string& path, const std::string& reason, const CheckOptions& options);

}  // namespace nodetools
