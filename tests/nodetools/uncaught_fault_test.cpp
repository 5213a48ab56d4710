// An exception that a command lets out (memory running out, a library's
// error, one thrown on a worker thread) ends every nodetools program with a
// message and exit status 1, never an abort, and leaves the folder as it
// was. The faults are injected through NODETOOLS_TEST_FAULT, which only
// test builds honour.
#include <gtest/gtest.h>
#include <valgrind/valgrind.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

struct FaultRow {
  std::string fault;
  std::vector<std::string> command;
  std::string message;  // all of standard error
};

TEST(UncaughtFault, EveryProgramEndsWithItsMessageAndStatusOne) {
  const std::vector<FaultRow> rows = {
      {"bad_alloc", {"check", "m.tzk"}, "nodetools check: out of memory\n"},
      {"bad_alloc", {"view", "m.tzk", "-o", "m.html"}, "nodetools view: out of memory\n"},
      {"bad_alloc", {"draw", "m.tzk", "-o", "m.png"}, "nodetools draw: out of memory\n"},  // nodetools-draw
      {"error",
       {"edit", "m.tzk", "delete 0", "--in-place"},
       "nodetools edit: stopped by an unexpected error: injected?fault ?[31m\n"},
      {"error", {"draw", "m.tzk"}, "nodetools draw: stopped by an unexpected error: injected?fault ?[31m\n"},
      {"other", {"import", "m.json", "-o", "new.tzk"}, "nodetools import: stopped by an unexpected error\n"},
      {"thread", {"diff", "m.tzk", "m.tzk"}, "nodetools: out of memory\n"},
      {"thread", {"draw", "m.tzk"}, "nodetools: out of memory\n"},
  };
  TempDir dir;
  const NodeFile map = NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 50, 0, 0, {0});
  map.Write(dir.File("m.tzk"));
  std::ofstream(dir.File("m.json")) << "{}";
  const std::vector<std::string> before = dir.List();
  for (const FaultRow& row : rows) {
    // An exception thrown on a worker thread is still allocated when the
    // last-resort handler ends the program, which memcheck reports as lost.
    if (RUNNING_ON_VALGRIND && row.fault == "thread") continue;
    std::vector<std::string> args = {"NODETOOLS_TEST_FAULT=" + row.fault, NODETOOLS_PROGRAM};
    args.insert(args.end(), row.command.begin(), row.command.end());
    const RunResult r = RunProgram("/usr/bin/env", args, dir.path());
    const std::string what = row.fault + ": " + row.command.front();
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_EQ(r.err, row.message) << what;
    EXPECT_EQ(dir.List(), before) << what;
    EXPECT_EQ(ReadFile(dir.File("m.tzk")), map.Bytes()) << what;
  }
  // Without the fault the same build runs as ever.
  EXPECT_EQ(RunProgram(NODETOOLS_PROGRAM, {"check", "--quiet", "m.tzk"}, dir.path()).status, 0);
}

}  // namespace
