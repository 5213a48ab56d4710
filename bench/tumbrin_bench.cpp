// Google Benchmark cases for Tumbrin: its load (which also counts the
// nodes per meredian cell) and its two reports.
#include <benchmark/benchmark.h>

#include <iterator>

#include "NodeMachine.h"
#include "meredian.h"
#include "neighbours.h"
#include "stage_fixture.h"

namespace {

// Times the analysis tool's load and reports. Setup runs before each timing loop, so a report case
// measures the report alone over a node table that is already decoded. Output is silenced because
// the timed functions print.
void BM_TumbrinLoad(benchmark::State& state, BenchCasePtr c) {
  QuietStdout quiet;
  for (auto _ : state) load(c->stem.c_str(), LOAD_FOR_ANALYSIS_TOOL);
}

void BM_AnalyseNeighbours(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Decoded);
  QuietStdout quiet;
  for (auto _ : state) AnalyseNeighbours();
}

void BM_AnalyseMeredians(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Decoded);
  // AnalyseMeredians only reads the counts in Meredians, so they are filled here, outside the
  // timed loop.
  CountMeredians();
  QuietStdout quiet;
  for (auto _ : state) AnalyseMeredians();
}

constexpr StageBench TUMBRIN_STAGES[] = {
    {"TumbrinLoad", BM_TumbrinLoad},
    {"AnalyseNeighbours", BM_AnalyseNeighbours},
    {"AnalyseMeredians", BM_AnalyseMeredians},
};

}  // namespace

void RegisterTumbrinBenchmarks(const std::vector<BenchCase>& cases) {
  RegisterStages(TUMBRIN_STAGES, std::size(TUMBRIN_STAGES), cases);
}
