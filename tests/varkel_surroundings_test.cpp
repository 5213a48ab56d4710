// Varkel in hostile surroundings: no thread to be had, and a picture name
// that leads to the node file itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <valgrind/valgrind.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Two columns of 64 nodes, 3000 units apart, each node linking to 16 of the
// other column: over 2^21 pixels of long lines, enough for the layer of
// links (and the walk's) to be drawn by bands on several threads.
NodeFile AcrossTheCanvas() {
  NodeFile file;
  constexpr int32_t COLUMN = 64;
  for (int32_t i = 0; i < 2 * COLUMN; i++) {
    const bool left = i < COLUMN;
    std::vector<int32_t> links;
    for (int32_t m = 0; m < NEIGHBOUR_SLOTS; m++) links.push_back((left ? COLUMN : 0) + (5 * i + 4 * m) % COLUMN);
    file.Node(i, left ? 0.0f : 3000.0f, 32.0f * static_cast<float>(i % COLUMN)).Entries(i, links);
  }
  return file;
}

struct Outcome {
  RunResult run;
  std::string image;
};

// Runs Varkel in `dir` as nobody, with `limit` (prlimit options) or none.
Outcome RunAsNobody(const TempDir& dir, const std::vector<std::string>& varkel_args, const std::string& limit) {
  std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups"};  // nobody, nogroup
  if (!limit.empty()) args.insert(args.end(), {"/usr/bin/prlimit", limit});
  // The leak checker of a sanitizer build needs a thread of its own at exit.
  args.insert(args.end(), {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", dir.File("Varkel")});
  args.insert(args.end(), varkel_args.begin(), varkel_args.end());
  Outcome outcome{RunProgram("/usr/bin/setpriv", args, dir.path()), ReadFile(dir.File("map.bmp"))};
  fs::remove(dir.File("map.bmp"));
  return outcome;
}

}  // namespace

TEST(VarkelSurroundingsTest, NoThreadToStartDrawsOnTheCallingThread) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run Varkel as nobody under a process limit";
  // valgrind follows the child and would write its log as nobody, into a folder nobody may not write.
  if (RUNNING_ON_VALGRIND) GTEST_SKIP() << "under valgrind, whose log folder is not open to nobody";
  if (access("/usr/bin/setpriv", X_OK) != 0 || access("/usr/bin/prlimit", X_OK) != 0) {
    GTEST_SKIP() << "needs /usr/bin/setpriv and /usr/bin/prlimit";
  }
  // The program is copied into the folder, which nobody may write, so that
  // nobody reaches it whatever the build folder's modes.
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  AcrossTheCanvas().Write(dir.File("map.tzk"));
  fs::copy_file(VARKEL_PROGRAM, dir.File("Varkel"));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"map"}, {"map", "0", "0"}}) {
    const std::string words = args.size() == 1 ? "a plain run" : "a run with a start position";
    const Outcome threaded = RunAsNobody(dir, args, "");
    ASSERT_EQ(threaded.run.status, 0) << words << ": " << threaded.run.err;
    ASSERT_EQ(threaded.image.size(), IMAGE_BYTES) << words;
    // With a limit of one process, nobody's Varkel can start no thread.
    const Outcome alone = RunAsNobody(dir, args, "--nproc=1");
    EXPECT_EQ(alone.run.status, threaded.run.status) << words << ": " << alone.run.err;
    EXPECT_EQ(alone.run.out, threaded.run.out) << words;
    EXPECT_EQ(alone.run.err, threaded.run.err) << words;
    EXPECT_TRUE(alone.image == threaded.image) << words << ": the pictures differ";
  }
}

namespace {

struct ImageNameRow {
  const char* name;
  void (*make_image_name)(const TempDir& dir);  // makes victim.bmp, given victim.tzk
  bool refused;
};

const ImageNameRow IMAGE_NAME_ROWS[] = {
    {"symbolic link to the node file",
     [](const TempDir& dir) { fs::create_symlink("victim.tzk", dir.File("victim.bmp")); }, true},
    {"hard link to the node file",
     [](const TempDir& dir) { fs::create_hard_link(dir.File("victim.tzk"), dir.File("victim.bmp")); }, true},
    {"symbolic link to a link to the node file",
     [](const TempDir& dir) {
       fs::create_symlink("victim.tzk", dir.File("other.tzk"));
       fs::create_symlink("other.tzk", dir.File("victim.bmp"));
     },
     true},
    {"symbolic link to another file, written through as ever",
     [](const TempDir& dir) {
       NodeFile().Write(dir.File("other.tzk"));
       fs::create_symlink("other.tzk", dir.File("victim.bmp"));
     },
     false},
};

}  // namespace

TEST(VarkelSurroundingsTest, ImageNameLeadingToTheNodeFileIsRefused) {
  const NodeFile map = NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 500, 500, 0, {0}).Node(2, 1000, 0);
  for (const ImageNameRow& row : IMAGE_NAME_ROWS) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    map.Write(dir.File("victim.tzk"));
    const std::string node_bytes = ReadFile(dir.File("victim.tzk"));
    row.make_image_name(dir);
    const std::vector<std::string> before = dir.List();
    const RunResult r = RunProgram(VARKEL_PROGRAM, {"victim", "0", "0"}, dir.path());
    EXPECT_EQ(ReadFile(dir.File("victim.tzk")), node_bytes);
    EXPECT_EQ(dir.List(), before);
    if (row.refused) {
      EXPECT_EQ(r.err, "Varkel: will not write the image over the node file victim.tzk\n");
      EXPECT_EQ(r.status, 1);
    } else {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(ReadFile(dir.File("other.tzk")).size(), IMAGE_BYTES);
    }
    EXPECT_EQ(r.out, VARKEL_BANNER + Loaded(2) + WalkReport("0,0", 1, 0));
  }
}
