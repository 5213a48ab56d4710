// The demo map: nine halls joined by corridors, a crowded hall, a detached
// rooftop area and a few stray nodes, built from three tables (halls,
// corridors, strays) into a node file. Deterministic on every platform.
#pragma once

#include <cstdint>
#include <string>

#include "node_file.h"

struct DemoMap {
  NodeFile file;
  int32_t nodes = 0;    // slots 0 to nodes - 1 are used
  int32_t start_x = 0;  // a start position for Varkel: the hub of the
  int32_t start_y = 0;  // centre hall, within a unit of its node
  std::string error;    // why the tables could not be built, or empty
};

DemoMap MakeDemoMap();
