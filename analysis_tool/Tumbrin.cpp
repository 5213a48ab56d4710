// Tumbrin, the node-analysis tool: prints link statistics, isolated and
// suspicious nodes and overfull meredian cells of <mapname>.tzk.
#include <cstdio>

#include "NodeMachine.h"
#include "build.h"
#include "fatal.h"
#include "meredian.h"
#include "neighbours.h"
#include "stdout_check.h"

int main(int argc, char* argv[]) {
  if (argc != 2) FatalStop("Usage is %s mapname\n", argc > 0 ? argv[0] : "Tumbrin");
  std::printf("Tumbrin Version %s\nBy %s\n", Version, Contact);
  load(argv[1], LOAD_FOR_ANALYSIS_TOOL);
  AnalyseNeighbours();
  AnalyseMeredians();
  return FinishOutput();
}
