// Setup and registration of the stage benchmarks.
#include "stage_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "NodeMachine.h"
#include "bitmap.h"
#include "demo_map.h"
#include "layers.h"
#include "plot.h"

namespace {

// Puts the benchmark maps on disk, brings the tools' global state up to a chosen stage and
// registers a benchmark for each pair of stage and map. The directory name holds the process id,
// so simultaneous runs stay apart and RemoveBenchCases finds the directory by computing the name
// again. Registered benchmarks keep pointers into the vector of cases, which must therefore
// outlive their run and not be resized after registration.
std::filesystem::path BenchDirectory() {
  return std::filesystem::temp_directory_path() / ("nodetools-bench-" + std::to_string(getpid()));
}

void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::vector<BenchCase> MakeBenchCases() {
  const std::filesystem::path dir = BenchDirectory();
  std::filesystem::create_directories(dir);
  std::vector<BenchCase> cases;
  const DemoMap demo = MakeDemoMap();
  if (!demo.error.empty()) throw std::runtime_error("demo map: " + demo.error);
  const std::string demo_bytes = demo.file.Bytes();
  cases.push_back({"demo", {demo_bytes.begin(), demo_bytes.end()}, {demo.start_x, demo.start_y}, ""});
  for (const BenchMapInfo& info : BENCH_MAPS) {
    EncodedMap map = MakeBenchMap(info.kind);
    // Moving the bytes leaves map.start intact, as it is a separate member made of plain integers.
    cases.push_back({info.name, std::move(map.bytes), map.start, ""});
  }
  for (BenchCase& c : cases) {
    c.stem = (dir / c.name).string();
    WriteWholeFile(c.stem + ".tzk", c.bytes);
  }
  return cases;
}

void RemoveBenchCases() { std::filesystem::remove_all(BenchDirectory()); }

QuietStdout::QuietStdout() : saved_(dup(STDOUT_FILENO)) {
  // Sends text buffered so far to the real output before the redirection; saved_ already holds a
  // duplicate of that descriptor.
  std::fflush(stdout);
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
  }
}

QuietStdout::~QuietStdout() {
  // Flushes while the descriptor still points at /dev/null; otherwise buffered tool output would
  // appear on the restored stream.
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
}

// Each stage builds on the state left by the ones before it, so the order of calls is fixed.
// Decoding happens for every stage, which replaces the node table of the case prepared before.
void PrepareStage(const BenchCase& c, Stage last) {
  DecodeNodeTable(c.bytes.data());
  if (last == Stage::Decoded) return;
  FindMinMax();
  if (last == Stage::Framed) return;
  InitDebugBitmap();
  if (last == Stage::Canvas) return;
  MarkMeredians();
  MarkAxis();
  if (last == Stage::Shaded) return;
  PlotNodes();
}

// The benchmark maps hold no entry of NODE_SLOTS or more, so the skip
// message of PlotNodes never arises here.
void DrawAllLinks() {
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    for (int32_t j = 0; j < NEIGHBOUR_SLOTS; j++) {
      const int32_t n = Nodes[i].iNeighbour[j];
      // A negative entry ends the list, as it does in Tumbrin's neighbour count.
      if (n < 0) break;
      if (n < NODE_SLOTS) DrawLineInDebugBitmap(Nodes[i].origin, Nodes[n].origin, LINK_INDEX);
    }
  }
}

// A pass of its own, so that calling it after DrawAllLinks puts the marks on top of the lines.
void DrawAllMarks() {
  for (int32_t i = 0; i < iMaxUsedNodes; i++) DrawPoint(Nodes[i].origin, MARK_INDEX);
}

void RegisterStages(const StageBench* stages, std::size_t count, const std::vector<BenchCase>& cases) {
  for (std::size_t s = 0; s < count; s++) {
    for (const BenchCase& c : cases) {
      const std::string name = std::string(stages[s].name) + "/" + c.name;
      benchmark::RegisterBenchmark(name.c_str(), stages[s].run, &c)->Unit(benchmark::kMicrosecond);
    }
  }
}
