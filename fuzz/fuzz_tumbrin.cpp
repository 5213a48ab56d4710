// Fuzz target: Tumbrin's whole run on an arbitrary node file: the loader,
// the neighbour report and the overfull-cell report.
#include <cstddef>
#include <cstdint>

#include "NodeMachine.h"
#include "fatal_stop.h"
#include "harness.h"
#include "meredian.h"
#include "neighbours.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QuietStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  try {
    LoadFromBytes("fuzz.tzk", data, size, LOAD_FOR_ANALYSIS_TOOL);
  } catch (const FuzzFatalStop&) {
    return 0;  // a refused node file
  }
  // The reports have no fatal path: a stop here is a finding.
  AnalyseNeighbours();
  AnalyseMeredians();
  return 0;
}
