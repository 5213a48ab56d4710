// The base layers of every image: shaded meredian bands, world axes, links
// and node marks.
#pragma once

#include <bitset>

#include "NodeMachine.h"

// Palette indices of the black links and the blue node marks.
constexpr unsigned char LINK_INDEX = 0;
constexpr unsigned char MARK_INDEX = 5;

// Adds 1 to every column, then every row, whose 256-unit band is odd.
void MarkMeredians();
// Adds 2 along the world lines x = 0 and y = 0 when the frame spans them.
void MarkAxis();
// Draws every link of the slots below iMaxUsedNodes, then their marks,
// but for the links of the slots in `redrawn_later`: a walk that follows
// draws over all their pixels (it still stops at their first index off the
// canvas, in link order).
void PlotNodes(const std::bitset<NODE_SLOTS>& redrawn_later = {});
