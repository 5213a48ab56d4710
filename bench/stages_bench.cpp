// Google Benchmark cases for each stage of Varkel (load, frame, canvas,
// shading, links, marks, walk, write) on the demo map and the generated
// maps; Tumbrin's cases are registered from tumbrin_bench.cpp.
#include <benchmark/benchmark.h>

#include <bitset>
#include <iterator>
#include <vector>

#include "NodeMachine.h"
#include "bitmap.h"
#include "layers.h"
#include "map_image.h"
#include "plot.h"
#include "stage_fixture.h"
#include "walk.h"
#include "walk_census.h"

namespace {

void BM_Load(benchmark::State& state, BenchCasePtr c) {
  QuietStdout quiet;
  for (auto _ : state) load(c->stem.c_str(), LOAD_FOR_IMAGE_TOOL);
}

void BM_Decode(benchmark::State& state, BenchCasePtr c) {
  for (auto _ : state) DecodeNodeTable(c->bytes.data());
}

void BM_Frame(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Decoded);
  for (auto _ : state) FindMinMax();
}

void BM_Canvas(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Framed);
  for (auto _ : state) InitDebugBitmap();
}

void BM_Shading(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Canvas);
  for (auto _ : state) {
    MarkMeredians();
    MarkAxis();
  }
}

// Every link in black, as a run without a start position draws them.
void BM_Links(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Shaded);
  for (auto _ : state) DrawAllLinks();
}

void BM_Marks(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Shaded);
  for (auto _ : state) DrawAllMarks();
}

// PlotNodes of a run without a start position: all links, then the marks.
void BM_PlotNodes(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Shaded);
  for (auto _ : state) PlotNodes();
}

// PlotNodes of a run with a start position: the walk is planned first.
void BM_PlotNodesPlanned(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Shaded);
  static tWalkPlan plan;
  PlanConnectedNodes(c->start_x(), c->start_y(), plan);
  const std::bitset<NODE_SLOTS> redrawn = plan.RedrawnSlots();
  for (auto _ : state) PlotNodes(redrawn);
}

// The walk without drawing: the recursion that orders the drawings.
void BM_Plan(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Plotted);
  static tWalkPlan plan;
  for (auto _ : state) PlanConnectedNodes(c->start_x(), c->start_y(), plan);
}

// Drawing a planned walk and printing its report.
void BM_WalkDraw(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Plotted);
  QuietStdout quiet;
  static tWalkPlan plan;
  PlanConnectedNodes(c->start_x(), c->start_y(), plan);
  for (auto _ : state) PlotConnectedNodes(c->start_x(), c->start_y(), plan);
}

void SetWalkCounters(benchmark::State& state, BenchCasePtr c) {
  const WalkCensus w = CountWalk(c->start_x(), c->start_y());
  state.counters["calls"] = static_cast<double>(w.calls);
  state.counters["walks"] = static_cast<double>(w.walks);
  state.counters["records"] = static_cast<double>(w.records);
  state.counters["links"] = static_cast<double>(w.links);
  state.counters["literal_px"] = static_cast<double>(w.literal_pixels);
  state.counters["drawn_px"] = static_cast<double>(w.drawn_pixels);
}

// The whole colouring, planning included, with what the recursion does.
void BM_Walk(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Plotted);
  {
    QuietStdout quiet;
    for (auto _ : state) PlotConnectedNodes(c->start_x(), c->start_y());
  }
  SetWalkCounters(state, c);
}

void BM_Write(benchmark::State& state, BenchCasePtr c) {
  PrepareStage(*c, Stage::Framed);
  for (auto _ : state) {
    state.PauseTiming();
    InitDebugBitmap();
    state.ResumeTiming();
    WriteDebugBitmap(c->stem.c_str());
  }
}

// The steps of `Varkel map x y` in one process, the banner excepted.
void BM_Varkel(benchmark::State& state, BenchCasePtr c) {
  QuietStdout quiet;
  for (auto _ : state) {
    load(c->stem.c_str(), LOAD_FOR_IMAGE_TOOL);
    DrawMapImage(tStartPosition{c->start_x(), c->start_y()});
    WriteDebugBitmap(c->stem.c_str());
  }
}

constexpr StageBench VARKEL_STAGES[] = {
    {"Load", BM_Load},     {"Decode", BM_Decode},       {"Frame", BM_Frame},
    {"Canvas", BM_Canvas}, {"Shading", BM_Shading},     {"Links", BM_Links},
    {"Marks", BM_Marks},   {"PlotNodes", BM_PlotNodes}, {"PlotNodesPlanned", BM_PlotNodesPlanned},
    {"Plan", BM_Plan},     {"WalkDraw", BM_WalkDraw},   {"Walk", BM_Walk},
    {"Write", BM_Write},   {"Varkel", BM_Varkel},
};

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<BenchCase> cases = MakeBenchCases();
  RegisterStages(VARKEL_STAGES, std::size(VARKEL_STAGES), cases);
  RegisterTumbrinBenchmarks(cases);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveBenchCases();
  return 0;
}
