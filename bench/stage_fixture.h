// Shared setup of the stage benchmarks: the maps on disk, a quiet standard
// output, bringing the tools' global state up to a given stage, and the
// registration of one benchmark per stage and map.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench_maps.h"

struct BenchCase {
  std::string name;                  // demo, grid8, ...
  std::vector<unsigned char> bytes;  // the node file
  BenchStart start;                  // a start position on a node
  std::string stem;                  // path of the node file without ".tzk"

  float start_x() const { return static_cast<float>(start.x); }
  float start_y() const { return static_cast<float>(start.y); }
};
using BenchCasePtr = const BenchCase*;

// Writes the demo map (from its start position) and the generated maps
// into a fresh temporary directory; RemoveBenchCases deletes it.
std::vector<BenchCase> MakeBenchCases();
void RemoveBenchCases();

// Points standard output at /dev/null while it lives, so that the
// benchmarks time the tools' work and not a terminal.
class QuietStdout {
 public:
  QuietStdout();
  ~QuietStdout();
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

// The steps of a Varkel run, in order.
enum class Stage { Decoded, Framed, Canvas, Shaded, Plotted };

// Runs the steps of a Varkel run on `c` up to and including `last`.
void PrepareStage(const BenchCase& c, Stage last);

// The two halves of PlotNodes in a run without a start position: every
// link in black, then every node mark.
void DrawAllLinks();
void DrawAllMarks();

// One benchmark function run on each map as "<name>/<map>".
struct StageBench {
  const char* name;
  void (*run)(benchmark::State&, BenchCasePtr);
};

void RegisterStages(const StageBench* stages, std::size_t count, const std::vector<BenchCase>& cases);
void RegisterTumbrinBenchmarks(const std::vector<BenchCase>& cases);
