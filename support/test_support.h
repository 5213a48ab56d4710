// What the test programs share: the tools' banners and report texts, the
// image size, output capture, child processes (a built program or a
// function of the test), temporary directories, and loading a test node file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "NodeMachine.h"
#include "node_file.h"

// ---------------------------------------------------------------------------
// Texts the tools print.

inline const std::string TUMBRIN_BANNER =
    "Tumbrin Version 0.9.10 of $Date$\nBy nodetools maintainers <nodetools@example.org>\n";
inline const std::string VARKEL_BANNER =
    "Varkel Version 0.9.10 of $Date$\nBy nodetools maintainers <nodetools@example.org>\n";

// Bytes of a Varkel image: headers and palette, then the 2048 x 2048 canvas.
constexpr std::size_t IMAGE_HEADER_BYTES = 1078;
constexpr std::size_t IMAGE_BYTES = IMAGE_HEADER_BYTES + std::size_t{2048} * 2048;

// The message of a pixel index off the canvas, with its newline.
std::string BadIndex(const std::string& index);
std::string BadIndex(int64_t index);

// The loaded-count line.
std::string Loaded(int count);
// "Node file map.tzk is truncated: ..." for a file of `bytes` bytes.
std::string Truncated(std::size_t bytes, const std::string& file = "map.tzk");
// Tumbrin's totals and 17-line distribution; `histogram` gives the nonzero
// counts as (neighbours, nodes).
std::string Statistics(int count, const std::string& average, const std::vector<std::pair<int, int>>& histogram = {});
// Varkel's two report lines of a walk from `at` ("x,y").
std::string WalkReport(const std::string& at, int longest, int unreachable);

inline const std::string FIRST_PAIRS_HEADING =
    "Two consecutive isolated nodes that were created one after the other (HIGHLY suspicious):\n";
inline const std::string SECOND_PAIRS_HEADING = "Isolated nodes that are close to the next one (HIGHLY suspicious):\n";

// ---------------------------------------------------------------------------
// Running code and programs.

struct RunResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or -1 when the process did not exit normally
};

// What `run` prints on standard output and standard error in this process.
RunResult CaptureOutput(const std::function<void()>& run);

// Runs `run` in a child process (so that a fatal stop ends only the child)
// and collects what it printed and how it ended; the status is 0 when it returns.
RunResult RunInChild(const std::function<void()>& run);

// Runs `program` with `args` (argv[1]...) in `directory`. With `out_path`
// set, standard output goes to that file instead of being captured.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
                     const std::string& out_path = "");

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the directory, sorted.
  std::vector<std::string> List() const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

// The lines of `text`, without their line feeds.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = text.find('\n', begin);
    lines.push_back(text.substr(begin, end - begin));
    begin = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Fills the node table from a test node file, as the loader does after
// reading a complete file. Inline, so that only tests that call it need
// the node data module's code.
inline void LoadNodeTable(const NodeFile& file) {
  const std::string bytes = file.Bytes();
  DecodeNodeTable(reinterpret_cast<const unsigned char*>(bytes.data()));
}
