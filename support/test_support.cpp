// The shared test helpers: texts, capture, child processes, temporary directories.
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

// Builds the texts the programs are expected to print and collects what code or a program really
// printed. CaptureOutput stays in this process, RunInChild forks and reads two pipes, and
// RunProgram forks, executes a file and reads the output back from temporary files. All three
// return a RunResult. TempDir gives a test a directory that is removed along with the object.
std::string BadIndex(const std::string& index) {
  return "DrawLineInDebugBitmap(): bad BMP buffer index " + index + " (range 0 - 4194304)\n";
}

std::string BadIndex(int64_t index) { return BadIndex(std::to_string(index)); }

std::string Loaded(int count) { return std::to_string(count) + " nodes loaded out of 4096.\n"; }

std::string Truncated(std::size_t bytes, const std::string& file) {
  return "Node file " + file + " is truncated: " + std::to_string(bytes) + " bytes, expected 327684\n";
}

// Counts missing from the histogram print as 0, so {{16, 2}} gives sixteen lines with 0 and a last
// line with 2. If a count is listed twice, the later pair wins.
std::string Statistics(int count, const std::string& average, const std::vector<std::pair<int, int>>& histogram) {
  std::string text = "There are " + std::to_string(count) + " neighbours (i.e. " + average +
                     " neighbour(s) per node out of 16)\nNeighbours distribution\n";
  for (int k = 0; k <= 16; k++) {
    int nodes = 0;
    for (const auto& [neighbours, n] : histogram) {
      if (neighbours == k) nodes = n;
    }
    text += "Nodes with " + std::to_string(k) + " neighbours: " + std::to_string(nodes) + "\n";
  }
  return text;
}

std::string WalkReport(const std::string& at, int longest, int unreachable) {
  return "All nodes connected to (" + at + ",*) have been drawn in colors.\n   The longest path has " +
         std::to_string(longest) + " nodes. There are " + std::to_string(unreachable) +
         " nodes unreachable from this node.\n";
}

// The status is a plain 0 because `run` has to return to get here; code that may end the process
// belongs in RunInChild.
RunResult CaptureOutput(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run();
  RunResult result;
  result.out = testing::internal::GetCapturedStdout();
  result.err = testing::internal::GetCapturedStderr();
  result.status = 0;
  return result;
}

namespace {

// A fresh empty file outside the program's directory, so that the capture
// files never show among the files a run created.
std::string MakeCaptureFile() {
  // mkstemp replaces the X characters in place, so it needs a writable string. The file stays on
  // disk until the caller removes it.
  std::string pattern = (fs::temp_directory_path() / "nodetools-capture-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  return pattern;
}

// Reads until end of file or an error, then closes `fd`, which the caller must not use again. A
// pipe reaches its end only when every write end is closed.
std::string Drain(int fd) {
  std::string text;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
  close(fd);
  return text;
}

// Blocks until the child ends and reaps it. A child stopped by a signal, as after abort, gives -1.
int ExitStatus(pid_t pid) {
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

}  // namespace

RunResult RunInChild(const std::function<void()>& run) {
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) std::abort();
  // Text still buffered at the fork would be copied into the child and show up in its captured
  // output.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (const int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    run();
    std::fflush(stdout);
    std::fflush(stderr);
    // Skips the exit handlers and static destructors inherited from the test program. It does not
    // flush stdio either, hence the two flushes before it.
    _exit(0);
  }
  // While the parent holds its own write ends, the pipes never report end of file and Drain would
  // wait forever.
  close(out[1]);
  close(err[1]);
  RunResult result;
  // Both pipes are read to their end before waiting; the walks print little.
  result.out = Drain(out[0]);
  result.err = Drain(err[0]);
  result.status = ExitStatus(pid);
  return result;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
                     const std::string& out_path) {
  const std::string captured_out = MakeCaptureFile();
  const std::string captured_err = MakeCaptureFile();
  const std::string& out_file = out_path.empty() ? captured_out : out_path;

  std::vector<char*> argv;
  // The pointers refer to the caller's strings, which outlive the call; execv needs the closing
  // null pointer.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Opened before chdir, so a relative `out_path` is taken from the caller's directory, whereas
    // a relative `program` is looked up from `directory`.
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(captured_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. The caller sees status 127, the same as for a failed open or
    // chdir.
    _exit(127);
  }
  RunResult result;
  result.status = ExitStatus(pid);
  if (out_path.empty()) result.out = ReadFile(captured_out);
  result.err = ReadFile(captured_err);
  fs::remove(captured_out);
  fs::remove(captured_err);
  return result;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "nodetools-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, remove_all does not throw on a file system error, which would end the
  // program if it left a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so tests can compare the list only once it is sorted.
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
