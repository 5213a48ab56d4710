// nodetools in hostile surroundings, one row each: output onto a device, a
// FIFO or a link; a signal or a file-size limit while a picture is written;
// no thread to be had; a FIFO named like a map; an unreadable subfolder; help
// text that cannot be written; names with control characters; numbers far
// out of range; writers of node files meeting a lost standard output, a
// stale lock, a sticky folder, a backup name that is a link or a FIFO, and
// standard output or input that is the file itself. The node files are
// good: what is hostile is around them.
// Rows that need an unprivileged user run as nobody when the test runs as
// root (setpriv) and as the test's own user otherwise; they are skipped, with
// the reason, where setpriv or prlimit is missing and under valgrind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/valgrind.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "xorshift32.h"

namespace fs = std::filesystem;

namespace {

constexpr int ANY_STATUS = -99;  // a row that does not look at the status
constexpr int TIMED_OUT = -2;    // the program was stopped after the time limit

// How a row's program is started.
enum class Launch {
  plain,
  unprivileged,        // as nobody when the test runs as root
  one_process,         // unprivileged, with a process limit of 1: no thread can start
  file_size_limit,     // files may grow to 4096 bytes
  nobody_beside_root,  // as nobody among root's files: only when the test runs as root
};
// Standard output; into_map and appended_to_map are map.tzk itself, opened
// read-write (`1<>map.tzk`) and for appending (`>> map.tzk`).
enum class Output { captured, closed, full_device, into_map, appended_to_map };

struct Outcome {
  std::string out, err;
  int status = -1;  // exit status; -1 when stopped by a signal; TIMED_OUT
};

bool IsRoot() { return geteuid() == 0; }

bool AsNobody(Launch launch) {
  return IsRoot() &&
         (launch == Launch::unprivileged || launch == Launch::one_process || launch == Launch::nobody_beside_root);
}

std::vector<std::string> Prefix(Launch launch) {
  std::vector<std::string> prefix;
  if (AsNobody(launch)) prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  if (launch == Launch::one_process) prefix.insert(prefix.end(), {"/usr/bin/prlimit", "--nproc=1", "--"});
  if (launch == Launch::file_size_limit) prefix = {"/usr/bin/prlimit", "--fsize=4096", "--"};
  return prefix;
}

std::string CaptureFile() {
  std::string name = (fs::temp_directory_path() / "nodetools-hostile-XXXXXX").string();
  const int fd = mkstemp(name.data());
  if (fd >= 0) close(fd);
  return name;
}

// The descriptor of standard output in the child.
int OpenOutput(Output output, const std::string& capture, const std::string& directory) {
  if (output == Output::full_device) return open("/dev/full", O_WRONLY);
  if (output == Output::into_map) return open((directory + "/map.tzk").c_str(), O_RDWR);
  if (output == Output::appended_to_map) return open((directory + "/map.tzk").c_str(), O_WRONLY | O_APPEND);
  return open(capture.c_str(), O_WRONLY);
}

// True once the program has begun its output: a temporary of the writer
// (`.nodetools-PID-N.tmp`) is in `directory`.
bool WritingBegun(const std::string& directory) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".nodetools-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
      return true;
  }
  return false;
}

// Runs `args` in `directory`, standard output as `output`, standard input
// from the file `input` of the directory (when set); sends `signal`
// (when set) as soon as the program's temporary output exists, so that it
// lands while the output is written however slow the build or the machine
// (a program that ends first is not signalled); stops the program after 60 s. Without `leak_check`,
// a sanitizer build does not look for leaks at the exit: LeakSanitizer needs
// a thread of its own then, which a process limit forbids.
Outcome Start(const std::vector<std::string>& args, const std::string& directory, Output output, int signal,
              bool leak_check = true, const std::string& input = "") {
  const std::string out_file = CaptureFile(), err_file = CaptureFile();
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = OpenOutput(output, out_file, directory);
    const int err = open(err_file.c_str(), O_WRONLY);
    if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(127);
    if (!input.empty()) {
      const int in = open(input.c_str(), O_RDONLY);
      if (in < 0) _exit(127);
      dup2(in, 0);
    }
    dup2(out, 1);
    dup2(err, 2);
    if (output == Output::closed) close(1);
    if (!leak_check) {
      const char* options = std::getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome run;
  const auto begin = std::chrono::steady_clock::now();
  bool signalled = signal == 0;
  int wait_status = 0;
  while (waitpid(pid, &wait_status, WNOHANG) == 0) {
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    if (!signalled && WritingBegun(directory)) {
      kill(pid, signal);
      signalled = true;
    }
    if (elapsed > std::chrono::seconds(60)) {
      kill(pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
      run.status = TIMED_OUT;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (run.status != TIMED_OUT) run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  run.out = ReadFile(out_file);
  run.err = ReadFile(err_file);
  fs::remove(out_file);
  fs::remove(err_file);
  return run;
}

// Reads a FIFO on a thread while the program writes into it.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK)) {
    thread_ = std::thread([this] {
      char chunk[65536];
      for (bool last = false; !last;) {
        last = stop_.load();
        ssize_t n = 0;
        while ((n = read(fd_, chunk, sizeof chunk)) > 0) bytes_.append(chunk, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~FifoReader() { Finish(); }
  const std::string& Finish() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
      close(fd_);
    }
    return bytes_;
  }

 private:
  int fd_;
  std::atomic<bool> stop_{false};
  std::string bytes_;
  std::thread thread_;
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A whole PNG: its signature first and its end chunk last.
bool IsPng(const std::string& path) {
  const std::string bytes = ReadFile(path);
  const std::string end("IEND\xae\x42\x60\x82", 8);
  return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0 && bytes.size() >= end.size() &&
         bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
}

// A small map: a few linked nodes.
NodeFile SmallMap() {
  return NodeFile()
      .Node(0, 0, 0, 0, {1, 2})
      .Node(1, 100, 0, 0, {0, 2})
      .Node(2, 0, 100, 0, {0, 1, 3})
      .Node(3, 300, 300, 10, {2});
}

// 4096 nodes with 16 random links each: slow enough to draw at 8192 pixels
// for a signal to come while the picture is written.
NodeFile DenseMap() {
  NodeFile file;
  Xorshift32 random = SeededXorshift32(16);
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    std::vector<int32_t> links;
    for (int k = 0; k < NEIGHBOUR_SLOTS; k++) links.push_back(random.Between(0, NODE_SLOTS - 1));
    file.Node(slot, static_cast<float>(random.Between(-2048, 2047)), static_cast<float>(random.Between(-2048, 2047)),
              0.0f);
    file.Entries(slot, links);
  }
  return file;
}

struct Row {
  std::string name;
  std::function<void(const std::string& dir)> setup;  // map.tzk is there already
  std::vector<std::string> args;                      // after the program
  int status;
  std::string out_has, err_has;  // pieces the streams must hold
  std::function<void(const std::string& dir, const Outcome& run)> verify = {};
  Launch launch = Launch::plain;
  Output output = Output::captured;
  int signal = 0;
  std::string exact_err = {};        // when set, standard error must be exactly this
  std::string input = {};            // when set, the file of the folder that is standard input
  std::string (*needs)() = nullptr;  // why the row cannot run here, or ""
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

void Link(const std::string& target, const std::string& link) { fs::create_symlink(target, link); }

void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; }

// The run of a row without its surroundings (no limit), to compare with.
Outcome PlainRun(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> all = {NODETOOLS_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  return Start(all, dir, Output::captured, 0);
}

// Nothing left in `dir` but map.tzk and `expected`.
void OnlyThese(const std::string& dir, std::vector<std::string> expected) {
  expected.push_back("map.tzk");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir), expected);
}

// The rows are tables, one case to a few lines: kept as written.
// clang-format off
std::vector<Row> OutputRows() {
  auto reader = std::make_shared<std::unique_ptr<FifoReader>>();
  const std::string long_name = std::string(246, 'a') + ".png";
  return {
      {"OutputThroughALinkToDevNull", [](const std::string& d) { Link("/dev/null", d + "/out.html"); },
       {"view", "map", "-o", "out.html"}, 0, "", "",
       [](const std::string& d, const Outcome&) {
         EXPECT_TRUE(fs::is_symlink(d + "/out.html"));
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
         OnlyThese(d, {"out.html"});
       }},
      {"OutputThroughALinkToDevFull", [](const std::string& d) { Link("/dev/full", d + "/full.png"); },
       {"draw", "map", "-o", "full.png"}, 1, "", "", [](const std::string& d, const Outcome&) {
         EXPECT_TRUE(fs::is_symlink(d + "/full.png"));
         OnlyThese(d, {"full.png"});
       },
       Launch::plain, Output::captured, 0, "nodetools draw: cannot write full.png: No space left on device\n"},
      {"OutputIntoAFifo",
       [reader](const std::string& d) {
         MakeFifo(d + "/page.html");
         *reader = std::make_unique<FifoReader>(d + "/page.html");
       },
       {"view", "map", "-o", "page.html"}, 0, "", "", [reader](const std::string& d, const Outcome&) {
         const std::string page = (*reader)->Finish();
         EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << page.substr(0, 40);
         EXPECT_TRUE(fs::is_fifo(d + "/page.html"));
         OnlyThese(d, {"page.html"});
       }},
      {"OutputThroughALinkIntoAnotherFolder",
       [](const std::string& d) {
         fs::create_directory(d + "/pictures");
         Link("pictures/real.png", d + "/out.png");
       },
       {"draw", "map", "--size", "256", "-o", "out.png"}, 0, "", "", [](const std::string& d, const Outcome&) {
         EXPECT_TRUE(fs::is_symlink(d + "/out.png"));
         EXPECT_EQ(Names(d + "/pictures"), std::vector<std::string>{"real.png"});
         EXPECT_TRUE(IsPng(d + "/pictures/real.png"));
         OnlyThese(d, {"out.png", "pictures"});
       }},
      {"AnOutputNameOf250Bytes", nullptr, {"draw", "map", "--size", "256", "-o", long_name}, 0, "", "",
       [long_name](const std::string& d, const Outcome&) {
         EXPECT_TRUE(IsPng(d + "/" + long_name));
         OnlyThese(d, {long_name});
       }},
      {"FileSizeLimitWhileWriting", nullptr, {"draw", "map", "--size", "1024", "-o", "big.png"}, 1, "",
       "cannot write big.png: File too large", [](const std::string& d, const Outcome&) { OnlyThese(d, {}); },
       Launch::file_size_limit},
  };
}

// A signal while the picture of the dense map is drawn and written: nothing
// is left, or (when the drawing was done first) the complete picture.
std::vector<Row> SignalRows() {
  std::vector<Row> rows;
  for (const auto& [name, number] : {std::pair{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
    rows.push_back({std::string(name) + "WhileDrawing",
                    [](const std::string& d) { DenseMap().Write(d + "/map.tzk"); },
                    {"draw", "map", "--size", "8192", "-o", "out.png"}, ANY_STATUS, "", "",
                    [](const std::string& d, const Outcome& run) {
                      // The signal may come just after the rename: then the
                      // program stops by it with the picture complete.
                      const bool drawn = fs::exists(d + "/out.png");
                      if (run.status == 0 || drawn) {
                        EXPECT_TRUE(IsPng(d + "/out.png"));
                      }
                      OnlyThese(d, drawn ? std::vector<std::string>{"out.png"} : std::vector<std::string>{});
                    },
                    Launch::plain, Output::captured, number});
  }
  return rows;
}

// Same output as without the limit.
std::vector<Row> ThreadRows() {
  return {
      {"NoThreadToStartCheckingTwoFiles", [](const std::string& d) { SmallMap().Write(d + "/other.tzk"); },
       {"check", "map.tzk", "other.tzk"}, 0, "total: 2 files", "",
       [](const std::string& d, const Outcome& run) {
         const Outcome plain = PlainRun({"check", "map.tzk", "other.tzk"}, d);
         EXPECT_EQ(run.out, plain.out);
       },
       Launch::one_process},
      {"NoThreadToStartComparingTwoMaps", [](const std::string& d) { SmallMap().Node(9, 50, 50).Write(d + "/other.tzk"); },
       {"diff", "map.tzk", "other.tzk"}, ANY_STATUS, "", "",
       [](const std::string& d, const Outcome& run) {
         const Outcome plain = PlainRun({"diff", "map.tzk", "other.tzk"}, d);
         EXPECT_EQ(run.status, plain.status);
         EXPECT_EQ(run.out, plain.out);
         EXPECT_EQ(run.err, plain.err);
       },
       Launch::one_process},
      {"NoThreadToStartDrawing", nullptr, {"draw", "map", "--size", "512", "-o", "limited.png"}, 0, "", "",
       [](const std::string& d, const Outcome&) {
         PlainRun({"draw", "map", "--size", "512", "-o", "free.png"}, d);
         EXPECT_TRUE(IsPng(d + "/limited.png"));
         EXPECT_EQ(ReadFile(d + "/limited.png"), ReadFile(d + "/free.png"));
       },
       Launch::one_process},
  };
}

std::vector<Row> InputRows() {
  const auto maps_with_a_fifo = [](const std::string& d) {
    fs::create_directory(d + "/maps");
    SmallMap().Write(d + "/maps/a.tzk");
    MakeFifo(d + "/maps/b.tzk");
    SmallMap().Write(d + "/maps/c.tzk");
  };
  // A FIFO met in a folder is refused, never opened: a writer that never
  // writes would hold the run.
  const std::string quoted = "\"x\\ny.tzk\"";
  return {
      {"FifoAmongMapsCheckedOneByOne", maps_with_a_fifo, {"check", "--jobs", "1", "maps"}, 1,
       "maps/a.tzk: 4 nodes", "nodetools check: cannot read maps/b.tzk: not a regular file\n",
       [](const std::string&, const Outcome& run) {
         EXPECT_NE(run.out.find("maps/c.tzk: 4 nodes"), std::string::npos) << run.out;
       }},
      {"FifoAmongMapsCheckedInParallel", maps_with_a_fifo, {"check", "--quiet", "--jobs", "8", "maps"}, 1,
       "maps/c.tzk: 4 nodes", "nodetools check: cannot read maps/b.tzk: not a regular file\n"},
      {"FifoAsTheMapOfDraw", [](const std::string& d) { MakeFifo(d + "/pipe.tzk"); }, {"draw", "pipe"}, 1, "", "",
       nullptr, Launch::plain, Output::captured, 0, "nodetools draw: Node file pipe.tzk is truncated: 0 bytes, expected 327684\n"},
      {"FifoAsTheBaselineOfCheck", [](const std::string& d) { MakeFifo(d + "/base.json"); },
       {"check", "map.tzk", "--baseline", "base.json"}, 1, "", "", nullptr, Launch::plain, Output::captured, 0,
       "nodetools check: the baseline base.json is not a regular file\n"},
      {"FifoAsTheMapOfView", [](const std::string& d) { MakeFifo(d + "/pipe.tzk"); }, {"view", "pipe.tzk"}, 1, "", "",
       nullptr, Launch::plain, Output::captured, 0, "nodetools view: Node file pipe.tzk is truncated: 0 bytes, expected 327684\n"},
      {"UnreadableSubfolder",
       [](const std::string& d) {
         for (const char* sub : {"/perm/a", "/perm/b", "/perm/c/d"}) fs::create_directories(d + sub);
         SmallMap().Write(d + "/perm/a/x.tzk");
         SmallMap().Write(d + "/perm/b/y.tzk");
         SmallMap().Write(d + "/perm/c/d/z.tzk");
         fs::permissions(d + "/perm/b", fs::perms::none);
       },
       {"check", "--quiet", "perm"}, 1, "perm/a/x.tzk: 4 nodes", "",
       [](const std::string& d, const Outcome& run) {
         fs::permissions(d + "/perm/b", fs::perms::owner_all);
         EXPECT_NE(run.out.find("perm/c/d/z.tzk: 4 nodes"), std::string::npos) << run.out;
         EXPECT_EQ(run.out.find("y.tzk"), std::string::npos);
       },
       Launch::unprivileged, Output::captured, 0, "nodetools check: cannot read directory perm/b: Permission denied\n"},
      {"NameWithANewline", [](const std::string& d) { SmallMap().Write(d + "/x\ny.tzk"); },
       {"check", "--quiet", "x\ny.tzk"}, 0, quoted + ": 4 nodes", ""},
      {"NameWithANewlineInRoute", [](const std::string& d) { SmallMap().Write(d + "/x\ny.tzk"); },
       {"route", "x\ny.tzk", "0", "3"}, 0, quoted + ": slot 0 to slot 3", ""},
      {"NameWithANewlineInReach", [](const std::string& d) { SmallMap().Write(d + "/x\ny.tzk"); },
       {"reach", "x\ny.tzk", "0"}, 0, quoted + ": slot 0 (0, 0, 0) reaches 3", ""},
      {"NameWithANewlineInDiff",
       [](const std::string& d) { SmallMap().Node(3, 310, 300, 10, {2}).Write(d + "/x\ny.tzk"); },
       {"diff", "map", "x\ny.tzk"}, 0, " map.tzk → " + quoted + ": 1 node moved", ""},
      {"MissingNameWithANewlineInRoute", nullptr, {"route", "x\ny.tzk", "0", "1"}, 1, "",
       "nodetools route: cannot read " + quoted + ": No such file or directory"},
      {"MissingNameWithANewlineInDiff", nullptr, {"diff", "map", "x\ny.tzk"}, 1, "",
       "nodetools diff: cannot read " + quoted + ": No such file or directory"},
      {"MissingNameWithANewline", nullptr, {"check", "x\ny.tzk"}, 1,
       quoted + ": error: damaged-file: cannot read " + quoted + ": No such file or directory [damaged-file]\n", ""},
      {"FromFarOutOfRange", nullptr, {"draw", "map", "--from", "99999999999999999999"}, 1, "", "", nullptr,
       Launch::plain, Output::captured, 0,
       "nodetools draw: slot 99999999999999999999 is outside the table (0-4095)\n"},
      {"LimitsNear1e38",
       [](const std::string& d) { NodeFile().Node(0, -1e37f, 0, 0, {1}).Node(1, 1e37f, 0, 0, {0}).Write(d + "/map.tzk"); },
       {"check", "--quiet", "map"}, ANY_STATUS, "long links over 8e+37 (median 2e+37)", ""},
  };
}

std::vector<Row> HelpRows() {
  return {
      {"VersionWithStandardOutputClosed", nullptr, {"--version"}, 1, "", "", nullptr, Launch::plain, Output::closed},
      {"HelpIntoAFullDevice", nullptr, {"--help"}, 1, "", "", nullptr, Launch::plain, Output::full_device},
      {"CheckHelpIntoAFullDevice", nullptr, {"check", "--help"}, 1, "", "", nullptr, Launch::plain,
       Output::full_device},
      {"DrawHelpIntoAFullDevice", nullptr, {"draw", "--help"}, 1, "", "", nullptr, Launch::plain, Output::full_device},
  };
}

// The process id of a child that has ended: a lock naming it is stale.
long EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string HostName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// Whether the file holds exactly `bytes`; a failure names the file, not its bytes.
testing::AssertionResult Holds(const std::string& path, const std::string& bytes) {
  const std::string held = ReadFile(path);
  if (held == bytes) return testing::AssertionSuccess();
  return testing::AssertionFailure() << path << " holds " << held.size() << " bytes, not the " << bytes.size()
                                     << " expected";
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The map as SmallMap wrote it, and nothing else in the folder but `others`.
void MapAsItWas(const std::string& dir, const std::vector<std::string>& others = {}) {
  EXPECT_TRUE(Holds(dir + "/map.tzk", SmallMap().Bytes()));
  OnlyThese(dir, others);
}

// A writing command that cannot print what it prints changes nothing; one
// that prints nothing is not held back by a closed standard output.
std::vector<Row> LostOutputRows() {
  const auto with_a_self_link = [](const std::string& d) { SmallMap().Node(3, 300, 300, 10, {2, 3}).Write(d + "/map.tzk"); };
  const auto nothing_new = [](const std::string& d, const Outcome&) {
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    OnlyThese(d, {});
  };
  const std::string full = "cannot write standard output: No space left on device; nothing written\n";
  const std::string closed = "cannot write standard output: Bad file descriptor; nothing written\n";
  return {
      {"InPlaceEditWithStandardOutputFull", nullptr, {"edit", "map", "add 1 2 3", "--in-place"}, 1, "",
       "nodetools edit: " + full, [](const std::string& d, const Outcome&) {
         EXPECT_TRUE(fs::is_character_file("/dev/full"));
         MapAsItWas(d);
       },
       Launch::plain, Output::full_device},
      {"InPlaceEditWithStandardOutputClosed", nullptr, {"edit", "map", "add 1 2 3", "--in-place"}, 1, "",
       "nodetools edit: " + closed, [](const std::string& d, const Outcome&) { MapAsItWas(d); }, Launch::plain,
       Output::closed},
      {"FixWithStandardOutputFull", with_a_self_link, {"fix", "map", "-o", "fixed.tzk"}, 1, "", "nodetools fix: " + full,
       nothing_new, Launch::plain, Output::full_device},
      {"InPlaceFixWithStandardOutputClosed", with_a_self_link, {"fix", "map", "--in-place"}, 1, "",
       "nodetools fix: " + closed, nothing_new, Launch::plain, Output::closed},
      {"SilentEditWithStandardOutputClosed", nullptr, {"edit", "map", "delete 3", "--in-place"}, 0, "", "",
       [](const std::string& d, const Outcome&) {
         EXPECT_TRUE(Holds(d + "/map.tzk.bak", SmallMap().Bytes()));
         EXPECT_TRUE(Holds(d + "/map.tzk", SmallMap().Node(3, 9999, 9999, 9999).Entries(2, {0, 1}).Bytes()));
         OnlyThese(d, {"map.tzk.bak"});
       },
       Launch::plain, Output::closed},
  };
}

// A lock left by a process that ended (SIGKILL, a crash) is named, and left
// for a person to remove, by every command that writes a node file.
std::vector<Row> StaleLockRows() {
  struct Writer {
    std::string name, target;
    std::vector<std::string> args;
  };
  const std::vector<Writer> writers = {
      {"InPlaceEdit", "map.tzk", {"edit", "map", "delete 3", "--in-place"}},
      {"EditIntoAFile", "out.tzk", {"edit", "map", "delete 3", "-o", "out.tzk"}},
      {"InPlaceFix", "map.tzk", {"fix", "map", "--in-place"}},
      {"Import", "out.tzk", {"import", "doc.json", "-o", "out.tzk"}},
  };
  std::vector<Row> rows;
  for (const Writer& writer : writers) {
    const std::string lock = writer.target + ".lock";
    rows.push_back({"StaleLockMetBy" + writer.name,
                    [lock](const std::string& d) {
                      ASSERT_EQ(PlainRun({"export", "map", "--format", "json", "-o", "doc.json"}, d).status, 0);
                      WriteText(d + "/" + lock, std::to_string(EndedProcess()) + " " + HostName() + "\n");
                    },
                    writer.args, 1, "", ", which is no longer running; nothing written (remove " + lock +
                    " if no other program is writing " + writer.target + ")",
                    [lock](const std::string& d, const Outcome& run) {
                      EXPECT_NE(run.err.find(lock + " was left by process "), std::string::npos) << run.err;
                      EXPECT_EQ(ReadFile(d + "/" + lock).back(), '\n');
                      MapAsItWas(d, {"doc.json", lock});
                    }});
  }
  return rows;
}

// Whether a file can be bind-mounted here (root, and allowed to mount):
// tried on two files of a folder of its own.
std::string BindMountsAllowed() {
  if (!IsRoot()) return "needs root to bind-mount a map";
  TempDir dir;
  WriteText(dir.File("a"), "a");
  WriteText(dir.File("b"), "b");
  if (mount(dir.File("a").c_str(), dir.File("b").c_str(), "none", MS_BIND, nullptr) != 0) {
    return "cannot bind-mount here: " + std::string(std::strerror(errno));
  }
  umount2(dir.File("b").c_str(), 0);
  return "";
}

// A map that is a mount of another file cannot be renamed over: the
// refused edit keeps the older backup and leaves nothing.
Row BindMountedMapRow() {
  Row row{"InPlaceEditOfABindMountedMap",
          [](const std::string& d) {
            fs::create_directory(d + "/elsewhere");
            SmallMap().Write(d + "/elsewhere/real.tzk");
            WriteText(d + "/map.tzk.bak", "an older backup");
            ASSERT_EQ(mount((d + "/elsewhere/real.tzk").c_str(), (d + "/map.tzk").c_str(), "none", MS_BIND, nullptr), 0);
          },
          {"edit", "map", "delete 3", "--in-place"}, 1, "", "",
          [](const std::string& d, const Outcome&) {
            ASSERT_EQ(umount2((d + "/map.tzk").c_str(), 0), 0);
            EXPECT_TRUE(Holds(d + "/map.tzk.bak", "an older backup"));
            EXPECT_TRUE(Holds(d + "/elsewhere/real.tzk", SmallMap().Bytes()));
            EXPECT_EQ(Names(d + "/elsewhere"), std::vector<std::string>{"real.tzk"});
            MapAsItWas(d, {"elsewhere", "map.tzk.bak"});
          },
          Launch::plain, Output::captured, 0, "nodetools edit: cannot write map.tzk: Device or resource busy\n"};
  row.needs = BindMountsAllowed;
  return row;
}

// An in-place edit that is refused leaves the folder as it was: a sticky
// folder of root's, where nobody may not replace root's map.
std::vector<Row> StickyFolderRows() {
  const auto sticky = [](fs::perms map_mode, bool older_backup) {
    return [map_mode, older_backup](const std::string& d) {
      fs::permissions(d, fs::perms::all | fs::perms::sticky_bit);
      fs::permissions(d + "/map.tzk", map_mode);
      if (older_backup) WriteText(d + "/map.tzk.bak", "an older backup");
    };
  };
  const fs::perms everyone = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  const std::string refused = "nodetools edit: cannot write map.tzk: Operation not permitted\n";
  return {
      // The map may be hard-linked by nobody: no link to it may stay behind.
      {"InPlaceEditOfAWritableMapInAStickyFolder", sticky(everyone, true), {"edit", "map", "delete 3", "--in-place"}, 1,
       "", "", [](const std::string& d, const Outcome&) {
         EXPECT_TRUE(Holds(d + "/map.tzk.bak", "an older backup"));
         MapAsItWas(d, {"map.tzk.bak"});
       },
       Launch::nobody_beside_root, Output::captured, 0, refused},
      // It may not: the backup is a copy, which may not be made before the refused rename.
      {"InPlaceEditOfAReadOnlyMapInAStickyFolder", sticky(readable, false), {"edit", "map", "delete 3", "--in-place"}, 1,
       "", "", [](const std::string& d, const Outcome&) { MapAsItWas(d); }, Launch::nobody_beside_root,
       Output::captured, 0, refused},
      BindMountedMapRow(),
  };
}

// nobody edits root's read-only map in nobody's folder: no hard link may be
// made to it, so the backup is a copy; a link or a FIFO named map.tzk.bak is
// replaced by it, never followed or opened, and it keeps the map's mode and
// times (the owner only root could give).
constexpr time_t LONG_AGO = 981158400;  // 2001-02-03

std::vector<Row> BackupCopyRows() {
  const auto nobodys_folder = [](const std::function<void(const std::string&)>& backup_name) {
    return [backup_name](const std::string& d) {
      ASSERT_EQ(chown(d.c_str(), 65534, 65534), 0);
      fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
      fs::permissions(d + "/map.tzk", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      const struct timespec times[2] = {{LONG_AGO, 0}, {LONG_AGO, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (d + "/map.tzk").c_str(), times, 0), 0);
      backup_name(d);
    };
  };
  const auto a_faithful_copy = [](const std::string& d) {
    struct stat status {};
    ASSERT_EQ(lstat((d + "/map.tzk.bak").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    EXPECT_EQ(status.st_mtim.tv_sec, LONG_AGO);
    EXPECT_TRUE(Holds(d + "/map.tzk.bak", SmallMap().Bytes()));
    EXPECT_TRUE(Holds(d + "/map.tzk", SmallMap().Node(4, 1, 2, 3).Bytes()));
  };
  return {
      {"BackupCopyOverALink",
       nobodys_folder([](const std::string& d) {
         WriteText(d + "/victim", "not to be written");
         Link("victim", d + "/map.tzk.bak");
       }),
       {"edit", "map", "add 1 2 3", "--in-place"}, 0, "added slot 4\n", "",
       [a_faithful_copy](const std::string& d, const Outcome&) {
         a_faithful_copy(d);
         EXPECT_TRUE(Holds(d + "/victim", "not to be written"));
         OnlyThese(d, {"map.tzk.bak", "victim"});
       },
       Launch::nobody_beside_root},
      {"BackupCopyOverAFifo", nobodys_folder([](const std::string& d) { MakeFifo(d + "/map.tzk.bak"); }),
       {"edit", "map", "add 1 2 3", "--in-place"}, 0, "added slot 4\n", "",
       [a_faithful_copy](const std::string& d, const Outcome&) {
         a_faithful_copy(d);
         OnlyThese(d, {"map.tzk.bak"});
       },
       Launch::nobody_beside_root},
  };
}
// clang-format on

// Standard output or input that is the very file read or written is
// refused, as -o naming it is.
std::vector<Row> SelfOutputRows() {
  const auto map_as_it_was = [](const std::string& d, const Outcome&) { MapAsItWas(d); };
  const std::string refused =
      "nodetools export: will not write over the input map.tzk (standard output is the same file)\n";
  return {
      {"ExportIntoItsOwnMap",
       nullptr,
       {"export", "map", "--format", "json"},
       1,
       "",
       "",
       map_as_it_was,
       Launch::plain,
       Output::into_map,
       0,
       refused},
      {"ExportAppendedToItsOwnMap",
       nullptr,
       {"export", "map", "--format", "dot"},
       1,
       "",
       "",
       map_as_it_was,
       Launch::plain,
       Output::appended_to_map,
       0,
       refused},
      {"ImportOverItsOwnDocument",
       [](const std::string& d) {
         ASSERT_EQ(PlainRun({"export", "map", "--format", "json", "-o", "doc.json"}, d).status, 0);
         fs::copy_file(d + "/doc.json", d + "/copy.json");
       },
       {"import", "-", "-o", "doc.json"},
       1,
       "",
       "",
       [](const std::string& d, const Outcome&) {
         EXPECT_TRUE(Holds(d + "/doc.json", ReadFile(d + "/copy.json")));
         MapAsItWas(d, {"copy.json", "doc.json"});
       },
       Launch::plain,
       Output::captured,
       0,
       "nodetools import: will not write over the input <stdin> (doc.json is the same file)\n",
       "doc.json"},
  };
}

// Why a row cannot run here, or nothing.
std::string SkipReason(Launch launch, int signal, Output output) {
  // valgrind follows every child: it would write its log as nobody, report
  // the memory of a program stopped by a signal as lost, and open its log
  // on a closed standard output.
  if (RUNNING_ON_VALGRIND &&
      (launch == Launch::unprivileged || launch == Launch::one_process || launch == Launch::nobody_beside_root))
    return "under valgrind, whose log folder is not open to nobody";
  if (RUNNING_ON_VALGRIND && signal != 0) return "under valgrind, which reports a stopped program's memory";
  if (RUNNING_ON_VALGRIND && output == Output::closed) return "under valgrind, whose log takes the closed descriptor";
  if (launch == Launch::plain) return "";
  if (launch == Launch::nobody_beside_root && !IsRoot()) return "needs root, to run as nobody among root's files";
  if (launch != Launch::unprivileged && access("/usr/bin/prlimit", X_OK) != 0) return "needs /usr/bin/prlimit";
  if (launch != Launch::file_size_limit && IsRoot() && access("/usr/bin/setpriv", X_OK) != 0)
    return "needs /usr/bin/setpriv to run as nobody";
  return "";
}

class HostileSurroundings : public testing::TestWithParam<Row> {};

TEST_P(HostileSurroundings, HoldsAsExpected) {
  const Row& row = GetParam();
  if (const std::string reason = SkipReason(row.launch, row.signal, row.output); !reason.empty())
    GTEST_SKIP() << reason;
  if (const std::string reason = row.needs ? row.needs() : ""; !reason.empty()) GTEST_SKIP() << reason;
  TempDir dir;
  // Open to nobody, who may run the row.
  fs::permissions(dir.path(), fs::perms::all);
  SmallMap().Write(dir.File("map.tzk"));
  if (row.setup) row.setup(dir.path());
  std::vector<std::string> args = Prefix(row.launch);
  // nobody may not reach the build folder (a checkout under a private
  // folder): the programs are copied into a folder open to everyone.
  TempDir programs;
  std::string program = NODETOOLS_PROGRAM;
  if (AsNobody(row.launch)) {
    fs::permissions(programs.path(), fs::perms::all);
    const fs::path built(NODETOOLS_PROGRAM);
    for (const char* name : {"nodetools", "nodetools-draw"}) {
      if (fs::exists(built.parent_path() / name)) fs::copy_file(built.parent_path() / name, programs.File(name));
    }
    program = programs.File(built.filename().string());
  }
  args.push_back(program);
  args.insert(args.end(), row.args.begin(), row.args.end());
  const Outcome run = Start(args, dir.path(), row.output, row.signal, row.launch != Launch::one_process, row.input);
  ASSERT_NE(run.status, TIMED_OUT) << "still running after 60 s";
  if (row.status != ANY_STATUS) {
    EXPECT_EQ(run.status, row.status) << run.err;
  }
  EXPECT_NE(run.out.find(row.out_has), std::string::npos) << run.out.substr(0, 2000);
  EXPECT_NE(run.err.find(row.err_has), std::string::npos) << run.err;
  if (!row.exact_err.empty()) {
    EXPECT_EQ(run.err, row.exact_err);
  }
  if (row.verify) row.verify(dir.path(), run);
}

std::vector<Row> AllRows() {
  std::vector<Row> rows;
  for (auto part : {OutputRows, SignalRows, ThreadRows, InputRows, HelpRows, LostOutputRows, StaleLockRows,
                    StickyFolderRows, BackupCopyRows, SelfOutputRows}) {
    for (Row& row : part()) rows.push_back(std::move(row));
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileSurroundings, testing::ValuesIn(AllRows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
