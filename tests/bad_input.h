// The bad-input matrix: damaged and hostile node files run through both
// built programs. Each row gives the node file (or its absence), the map
// name and Varkel's start position, and what each program must print, its
// exit status and whether Varkel leaves an image. The rows live in three
// files (damaged files and names, odd origins, odd neighbour entries) that
// compile side by side.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

struct ExpectedRun {
  std::string out;  // after the banner
  std::string err;
  int status;
};

struct ImagePixel {
  int column;
  int row;
  int index;
};

struct BadInputRow {
  std::string name;
  std::string map;                 // the map-name argument of both programs
  std::optional<NodeFile> file;    // written to <map>.tzk when present
  std::vector<std::string> dirs;   // directories made before the runs
  std::vector<std::string> start;  // Varkel's x and y, or nothing
  ExpectedRun tumbrin;
  ExpectedRun varkel;
  bool image = false;                   // Varkel leaves <map>.bmp
  std::vector<ImagePixel> pixels = {};  // palette indices the image must hold there
  bool no_links = false;                // no pixel of the image holds the link index 0
};

std::vector<BadInputRow> DamagedFileRows();
std::vector<BadInputRow> OddOriginRows();
std::vector<BadInputRow> OddEntryRows();
