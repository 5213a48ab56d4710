// bench_timer: runs two commands alternately, many times each, and prints
// the median wall time of each, their ratio and the children's peak
// resident sizes, next to the targets given on the command line.
//   bench_timer [--runs N] [--label TEXT] [--ratio-target R]
//               [--time-target-ms T] [--memory-target-mib M]
//               -- COMMAND_A ... -- COMMAND_B ...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Options and commands are parsed first, then both commands run as child processes, one at a time,
// and the collected samples are reduced to medians and peaks for the report. Index 0 is COMMAND_A
// and index 1 is COMMAND_B in both the command and the sample arrays. A missed target only changes
// the printed text: the exit status is 2 for bad usage or a failed system call, 1 when a child
// fails, otherwise 0.
constexpr int WARM_UP_RUNS = 2;

struct TimerOptions {
  int runs = 21;
  std::string label;
  double ratio_target = 0;       // 0: none
  double time_target_ms = 0;     // 0: none; for COMMAND_A
  double memory_target_mib = 0;  // 0: none
  // The pointers are borrowed from argv; each list ends with a null pointer once parsed.
  std::vector<char*> command[2];
};

struct TimerSamples {
  std::vector<double> ms;
  long max_rss_kib = 0;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_timer: %s\n", what);
  std::exit(2);
}

TimerOptions ParseOptions(int argc, char* argv[]) {
  TimerOptions o;
  int i = 1;
  // Options come in name and value pairs, so a "--" in the value position is taken as a value, not
  // as the separator.
  for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
    if (i + 1 >= argc) Fail("option without a value");
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--runs") o.runs = std::atoi(value);
    else if (name == "--label") o.label = value;
    else if (name == "--ratio-target") o.ratio_target = std::atof(value);
    else if (name == "--time-target-ms") o.time_target_ms = std::atof(value);
    else if (name == "--memory-target-mib") o.memory_target_mib = std::atof(value);
    else Fail("unknown option");
  }
  for (int c = 0; c < 2; c++) {
    if (i >= argc || std::strcmp(argv[i], "--") != 0) Fail("expected -- COMMAND_A ... -- COMMAND_B ...");
    // Stops on the next "--" without consuming it, because the second pass expects to find it
    // there: "-- a x -- b" gives {a, x} and {b}.
    for (i++; i < argc && std::strcmp(argv[i], "--") != 0; i++) o.command[c].push_back(argv[i]);
    if (o.command[c].empty()) Fail("empty command");
    // execvp needs the terminating null; it is added after the empty check, which must count real
    // words only.
    o.command[c].push_back(nullptr);
  }
  if (o.runs < 1) Fail("--runs must be at least 1");
  return o;
}

// Child side: standard output goes to /dev/null, so that printing to a
// terminal is not timed; standard error stays visible.
[[noreturn]] void ExecQuietly(const std::vector<char*>& command) {
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
  execvp(command[0], command.data());
  std::perror(command[0]);
  // Reached only if execvp fails. _exit skips the stdio buffers and exit handlers inherited from
  // the parent, and the non-zero status makes RunOnce stop the program.
  _exit(127);
}

// One run of `command`: its wall time in milliseconds, from fork to reaping.
double RunOnce(const std::vector<char*>& command, TimerSamples& samples) {
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) ExecQuietly(command);
  int status = 0;
  rusage usage{};
  // wait4 reaps this child and returns its own resource usage, so the two commands' peaks stay
  // separate.
  if (wait4(pid, &status, 0, &usage) != pid) Fail("wait4 failed");
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_timer: %s did not exit with status 0\n", command[0]);
    std::exit(1);
  }
  samples.max_rss_kib = std::max(samples.max_rss_kib, static_cast<long>(usage.ru_maxrss));
  return std::chrono::duration<double, std::milli>(end - begin).count();
}

// Alternates the two commands, swapping which goes first every round.
void Measure(const TimerOptions& o, TimerSamples (&samples)[2]) {
  for (int r = 0; r < WARM_UP_RUNS; r++) {
    // The returned times are dropped, but RunOnce still records the peak memory of these runs.
    for (int c = 0; c < 2; c++) RunOnce(o.command[c], samples[c]);
  }
  for (int r = 0; r < o.runs; r++) {
    for (int k = 0; k < 2; k++) {
      // Even rounds run A then B, odd rounds B then A, so neither always profits from following
      // the other.
      const int c = (r % 2 == 0) ? k : 1 - k;
      samples[c].ms.push_back(RunOnce(o.command[c], samples[c]));
    }
  }
}

// Takes a copy because it sorts. The list must not be empty, which runs >= 1 ensures; {4, 1, 2, 3}
// gives 2.5.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string NameOf(const std::vector<char*>& command) {
  const std::string path = command[0];
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The size includes the final null, so more than 2 means a real first argument: "/x/io_floor
  // --copy map" becomes "io_floor --copy".
  if (command.size() > 2 && std::strncmp(command[1], "--", 2) == 0) name += std::string(" ") + command[1];
  return name;
}

const char* Verdict(double value, double target) { return value <= target ? "met" : "MISSED"; }

void Report(const TimerOptions& o, const TimerSamples (&samples)[2]) {
  const std::string a = NameOf(o.command[0]);
  const std::string b = NameOf(o.command[1]);
  const double ma = Median(samples[0].ms);
  const double mb = Median(samples[1].ms);
  const double ratio = ma / mb;
  std::printf("%-9s median of %d: %s %.2f ms, %s %.2f ms, ratio %.2f", o.label.c_str(), o.runs, a.c_str(), ma,
              b.c_str(), mb, ratio);
  if (o.ratio_target > 0) std::printf("  (target <= %g: %s)", o.ratio_target, Verdict(ratio, o.ratio_target));
  if (o.time_target_ms > 0) std::printf("  (target <= %g ms: %s)", o.time_target_ms, Verdict(ma, o.time_target_ms));
  const double ra = static_cast<double>(samples[0].max_rss_kib) / 1024;
  const double rb = static_cast<double>(samples[1].max_rss_kib) / 1024;
  std::printf("\n%-9s peak RSS:     %s %.2f MiB, %s %.2f MiB, difference %+.2f MiB", "", a.c_str(), ra, b.c_str(), rb,
              ra - rb);
  if (o.memory_target_mib > 0) {
    // The target limits how much more memory A uses than B, so a negative difference meets it.
    std::printf("  (target <= %g MiB: %s)", o.memory_target_mib, Verdict(ra - rb, o.memory_target_mib));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char* argv[]) {
  const TimerOptions options = ParseOptions(argc, argv);
  TimerSamples samples[2];
  Measure(options, samples);
  Report(options, samples);
  return 0;
}
