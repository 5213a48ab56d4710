// The start node of `draw` and `view` (--from SLOT | X,Y[,Z]): parsed from
// the option's text and resolved on the graph.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "model/node_graph.h"
#include "model/start_node.h"

namespace nodetools {

// Parses "SLOT" or "X,Y" or "X,Y,Z" and resolves it on the graph: a slot must
// be used and inside the table; a position takes the nearest node with a
// finite position (2D distance for X,Y; 3D for X,Y,Z), ties to the lower
// slot. On failure: the one-line message.
std::variant<StartNode, std::string> ResolveStart(const NodeGraph& graph, const std::string& text);

// The line that says which node a position chose:
// "nearest node to 148,118 is slot 791 at (148, 118, 0)".
std::string NearestNodeNote(const NodeGraph& graph, const std::string& text, const StartNode& start);

}  // namespace nodetools
