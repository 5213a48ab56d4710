// Counts what the literal reachability walk does on the loaded map: the
// reference walk run with counting steps instead of drawing ones.
#pragma once

#include <cstdint>

struct WalkCensus {
  uint64_t calls = 0;           // calls of the recursion, the first included
  uint64_t walks = 0;           // calls that recorded a new, smaller depth
  uint64_t records = 0;         // link drawings of the literal recursion
  uint64_t links = 0;           // distinct directed links among them
  uint64_t literal_pixels = 0;  // pixel writes of the literal recursion
  uint64_t drawn_pixels = 0;    // pixel writes when each link is drawn once
};

// Needs the node table and the frame (FindMinMax) in place; the walk
// starts at the reference's start node for (x, y). All zero when there is none.
WalkCensus CountWalk(float x, float y);
