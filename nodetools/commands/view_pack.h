// nodetools view over a pack of maps: OUTDIR/index.html with a row per map
// and one page per map beside it, which share the core's script file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "commands/threshold_options.h"

namespace nodetools {

struct PackSettings {
  std::vector<std::string> paths;  // node files and folders searched for them
  std::string output;              // the folder written
  std::string baseline;            // findings in it are left out of the counts and pictures
  std::size_t jobs = 1;
  ThresholdOverrides thresholds;
};

int RunViewPack(const PackSettings& settings);

}  // namespace nodetools
