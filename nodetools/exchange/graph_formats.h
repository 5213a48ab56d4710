// The graph of a node file for other tools: GraphML (NetworkX, Gephi), DOT
// with positions (Graphviz's `neato -n`) and CSV tables of nodes and links.
// Nodes are the used slots (id = slot number), edges the links between
// distinct used slots, each once.
#pragma once

#include <string>

#include "exchange/text_pieces.h"
#include "model/node_graph.h"

namespace nodetools {

// GraphML handed on in pieces, or whole.
void WriteGraphMl(const NodeGraph& graph, TextPieces& out);
std::string GraphMl(const NodeGraph& graph);
std::string Dot(const NodeGraph& graph);
// "slot,x,y,z,bits" and a line per used slot.
std::string NodesCsv(const NodeGraph& graph);
// "from,to" and a line per link.
std::string LinksCsv(const NodeGraph& graph);

}  // namespace nodetools
