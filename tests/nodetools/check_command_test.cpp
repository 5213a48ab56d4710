// `nodetools check` as a command: parallel runs print what a serial run
// prints, any file name comes out as valid JSON, and bad input (damaged
// files, empty or looping directories, missing names, wrong options, lost
// output) gives a clear message and the right status without writing a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "check_run.h"

namespace fs = std::filesystem;

namespace {

// A map of `size` nodes in a ring with a few defects that depend on `seed`.
NodeFile VariedMap(int32_t seed, int32_t size) {
  NodeFile file;
  for (int32_t slot = 0; slot < size; slot++) {
    const float x = static_cast<float>((slot * 37 + seed * 11) % 900);
    const float y = static_cast<float>((slot * 53 + seed * 7) % 700);
    // The modulo closes the ring: the last slot links to slot 0. Example for seed 1 and size 33:
    // slot 5 links to 6, back to 4 because 6 % 3 is 0, and to 83 because 5 * 1 % 29 is 5.
    std::vector<int32_t> links = {(slot + 1) % size};
    if ((slot + seed) % 3 == 0) links.push_back((slot + size - 1) % size);
    if ((slot + seed) % 17 == 0) links.push_back(slot);
    // A slot past the map's last node, so the link leads to no node of this map. With seed 0 the
    // product is 0 and this never happens.
    if ((slot * seed) % 29 == 5) links.push_back(size + 50);
    // Stands last so that it wins over the links added above: slot 0 of seed 0 gets a back link
    // and a link to itself, then loses them all.
    if ((slot + 2 * seed) % 11 == 0) links.clear();
    file.Node(slot, x, y, static_cast<float>(seed % 5)).Entries(slot, links);
  }
  return file;
}

// Every path below `root` with its size and bytes: what "no file written" compares.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Keyed by path, so two snapshots compare equal whatever order the directory iterator returns
  // entries in.
  std::map<std::string, std::string> files;
  // By default this iterator does not descend into directory links, so a link such as loop/back,
  // which points to its own parent, cannot make the walk endless.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path path = it->path();
    // Asked first, because is_regular_file follows links: on loop/self.tzk, which points to
    // itself, that would throw. Storing the target also notices a link that was redirected.
    if (it->is_symlink()) {
      files[path.string()] = "-> " + fs::read_symlink(path).string();
    } else if (it->is_regular_file()) {
      files[path.string()] = ReadFile(path.string());
    } else {
      files[path.string()] = "dir";
    }
  }
  return files;
}

// A directory of 16 maps, a few damaged, some in a subdirectory.
void WriteVariedMaps(const TempDir& dir) {
  fs::create_directories(dir.File("maps/deeper"));
  for (int32_t i = 0; i < 16; i++) {
    // 7 and 16 share no factor, so i * 7 % 16 takes each value from 0 to 15 once and no file
    // overwrites another. The order of writing is not the sorted order: i = 1 gives 1007, i = 3
    // gives 1005.
    const std::string name = (i % 4 == 0 ? "maps/deeper/" : "maps/") + std::to_string(1000 + i * 7 % 16) + ".tzk";
    NodeFile file = VariedMap(i, 20 + 13 * i);
    // True for i = 4 and i = 10, which are cut to 1004 and 1010 bytes. These are the two damaged
    // files the totals count.
    if (i % 6 == 4) file.Length(1000 + static_cast<std::size_t>(i));
    file.Write(dir.File(name));
  }
}

TEST(CheckCommand, ParallelRunsPrintWhatASerialRunPrints) {
  TempDir dir;
  WriteVariedMaps(dir);
  for (const std::vector<std::string>& form : {std::vector<std::string>{}, {"--json"}}) {
    std::vector<std::string> serial = form;
    // One job gives the reference; the parallel runs below must match its output, messages and
    // status exactly.
    serial.insert(serial.end(), {"--jobs", "1", "maps"});
    const RunResult expected = RunCheck(serial, dir.path());
    EXPECT_EQ(expected.status, 1);  // the damaged files
    // Three jobs have to share the 16 files; 16 jobs allow one for each file.
    for (const std::string jobs : {"3", "16"}) {
      std::vector<std::string> parallel = form;
      parallel.insert(parallel.end(), {"--jobs", jobs, "maps"});
      const RunResult got = RunCheck(parallel, dir.path());
      EXPECT_EQ(got.out, expected.out) << "--jobs " << jobs;
      EXPECT_EQ(got.err, expected.err);
      EXPECT_EQ(got.status, expected.status);
    }
  }
  // Sorted order, the subdirectory's files included.
  const nlohmann::json document = ParseJson(RunCheck({"--json", "maps"}, dir.path()).out);
  std::vector<std::string> paths;
  for (const nlohmann::json& file : document["files"]) paths.push_back(file["path"]);
  ASSERT_EQ(paths.size(), 16u);
  // Compared as whole paths: maps/1001.tzk comes before maps/deeper/1000.tzk because '1' sorts
  // before 'd'.
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
  EXPECT_EQ(document["totals"]["files"], 16);
  EXPECT_EQ(document["totals"]["damaged"], 2);
}

TEST(CheckCommand, AnyFileNameIsValidJson) {
  TempDir dir;
  // The bytes 0xff and 0xfe occur in no valid UTF-8 text, so this name cannot be put into a JSON
  // string unchanged.
  const std::string invalid = "bad \xff\xfe name.tzk";
  const std::vector<std::string> names = {"with spaces.tzk", "caf\xc3\xa9.tzk", invalid, "quote\" and \\ back.tzk"};
  for (const std::string& name : names) NodeFile().Node(0, 0, 0, 0).Write(dir.File(name));
  const auto before = Snapshot(dir.path());

  std::vector<std::string> args = {"--json"};
  args.insert(args.end(), names.begin(), names.end());
  const RunResult run = RunCheck(args, dir.path());
  EXPECT_EQ(run.status, 0);
  const nlohmann::json document = ParseJson(run.out);
  // Stops here on a wrong count, since the loop indexes both lists together. Files given by name
  // are expected in the order given, not sorted: "with spaces.tzk" stays first.
  ASSERT_EQ(document["files"].size(), names.size());
  for (std::size_t i = 0; i < names.size(); i++) {
    const nlohmann::json& file = document["files"][i];
    if (names[i] == invalid) {
      EXPECT_EQ(file["path"], "bad \xef\xbf\xbd\xef\xbf\xbd name.tzk");  // U+FFFD for each bad byte
      // The replaced text no longer tells the bytes apart, so path_bytes lists them as numbers.
      // Joined again, they must give the exact name.
      std::string bytes;
      for (const nlohmann::json& b : file["path_bytes"]) bytes.push_back(static_cast<char>(b.get<int>()));
      EXPECT_EQ(bytes, invalid);
    } else {
      EXPECT_EQ(file["path"], names[i]);
      EXPECT_FALSE(file.contains("path_bytes"));
    }
    EXPECT_EQ(file["nodes"], 1);
  }
  // The text form prints the name's bytes as they are.
  const RunResult text = RunCheck({"--quiet", invalid}, dir.path());
  // rfind with position 0 tests for a prefix: it can match only at the start of the output.
  EXPECT_EQ(text.out.rfind(invalid + ": 1 node, 0 links: ", 0), 0u) << text.out;
  EXPECT_EQ(Snapshot(dir.path()), before);
}

struct BadInputRow {
  std::string name;
  std::vector<std::string> args;
  std::vector<std::string> out_lines;  // every line of standard output
  std::string err;                     // all of standard error ("*" for: anything but empty)
  int status;
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same namespace as
// BadInputRow. Failures then show the row's name instead of its raw bytes.
void PrintTo(const BadInputRow& row, std::ostream* out) { *out << row.name; }

// The tree every row runs in:
//   good.tzk, plain (a file without the suffix), plain.tzk (another map)
//   mixed/: a.tzk (good), b.tzk (truncated), c.tzk (version 3)
//   empty/: notes.txt only; dir.tzk/: a directory with that suffix, empty
//   loop/: m.tzk, back -> .. (a directory link), self.tzk -> self.tzk
void WriteTree(const TempDir& dir) {
  // Two nodes 100 apart at the same height, linked both ways: the source of the median 100.0 and
  // the 0.0 climbs and falls in GOOD_SUMMARY.
  const NodeFile good = NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {0});
  good.Write(dir.File("good.tzk"));
  good.Write(dir.File("plain"));
  NodeFile().Node(0, 0, 0, 0).Write(dir.File("plain.tzk"));
  fs::create_directories(dir.File("mixed"));
  good.Write(dir.File("mixed/a.tzk"));
  // Length and Version are applied to copies, so `good` stays intact for loop/m.tzk and each
  // damaged file has one defect only.
  NodeFile(good).Length(100).Write(dir.File("mixed/b.tzk"));
  NodeFile(good).Version(3).Write(dir.File("mixed/c.tzk"));
  fs::create_directories(dir.File("empty"));
  std::FILE* notes = std::fopen(dir.File("empty/notes.txt").c_str(), "w");
  ASSERT_NE(notes, nullptr);
  std::fclose(notes);
  fs::create_directories(dir.File("dir.tzk"));
  fs::create_directories(dir.File("loop"));
  good.Write(dir.File("loop/m.tzk"));
  // A relative target is resolved from the link's own directory, loop/, so ".." is the root of the
  // tree. Following it would bring in good.tzk and the other maps.
  fs::create_directory_symlink("..", dir.File("loop/back"));
  fs::create_symlink("self.tzk", dir.File("loop/self.tzk"));
}

// The summary without the path and the newline: rows put the path before it, and the test adds the
// line end.
const std::string GOOD_SUMMARY =
    "2 nodes, 2 links: 0 errors, 0 warnings, 0 notes; long links over 400.0 (median 100.0); climbs up to 0.0, falls up "
    "to 0.0";

// A "total:" line is expected only in the rows that report more than one file: "mixed" has three
// and "loop" two, while "empty good.tzk" reports one file and has none.
std::vector<BadInputRow> BadInputRows() {
  return {
      {"DamagedAmongGood",
       {"--fail-on", "note", "mixed"},
       {"mixed/a.tzk: " + GOOD_SUMMARY,
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, in two pieces
        "mixed/b.tzk: error: damaged-file: Node file mixed/b.tzk is truncated: 100 bytes, expected 327684 "
        "[damaged-file]",
        "mixed/b.tzk: not checked: 1 error, 0 warnings, 0 notes",
        "mixed/c.tzk: error: damaged-file: Node file mixed/c.tzk has version 3, expected 1 [damaged-file]",
        "mixed/c.tzk: not checked: 1 error, 0 warnings, 0 notes",
        "total: 3 files (2 not checked): 2 errors, 0 warnings, 0 notes"},
       "",
       1},
      {"NoNodeFileInDirectory",
       {"empty", "good.tzk"},
       {"good.tzk: " + GOOD_SUMMARY},
       "nodetools check: no node file (*.tzk) in directory empty\n",
       1},
      {"DirectoryWithTheSuffix", {"dir.tzk"}, {}, "nodetools check: no node file (*.tzk) in directory dir.tzk\n", 1},
      // The directory link is not followed; the file link that loops cannot be opened.
      {"SymbolicLinkLoops",
       {"loop"},
       {"loop/m.tzk: " + GOOD_SUMMARY,
        "loop/self.tzk: error: damaged-file: cannot read loop/self.tzk: Too many levels of symbolic links "
        "[damaged-file]",
        "loop/self.tzk: not checked: 1 error, 0 warnings, 0 notes",
        "total: 2 files (1 not checked): 1 error, 0 warnings, 0 notes"},
       "",
       1},
      {"MissingWithSuffix",
       {"gone.tzk"},
       {"gone.tzk: error: damaged-file: cannot read gone.tzk: No such file or directory [damaged-file]",
        "gone.tzk: not checked: 1 error, 0 warnings, 0 notes"},
       "",
       1},
      {"MissingWithoutSuffix",
       {"gone"},
       {"gone.tzk: error: damaged-file: cannot read gone.tzk: No such file or directory [damaged-file]",
        "gone.tzk: not checked: 1 error, 0 warnings, 0 notes"},
       "",
       1},
      {"NameGetsTheSuffix", {"good"}, {"good.tzk: " + GOOD_SUMMARY}, "", 0},
      {"ExistingNameKeptAsGiven", {"plain"}, {"plain: " + GOOD_SUMMARY}, "", 0},
      {"NoPath", {}, {}, "*", 1},
      {"UnknownOption", {"--frobnicate", "good.tzk"}, {}, "*", 1},
      {"UnknownSeverity", {"--fail-on", "fatal", "good.tzk"}, {}, "*", 1},
      {"NoJobs", {"--jobs", "0", "good.tzk"}, {}, "*", 1},
      {"NegativeSpacing", {"--min-spacing", "-1", "good.tzk"}, {}, "*", 1},
      {"ZeroLinkLimit", {"--max-link", "0", "good.tzk"}, {}, "*", 1},
      // NaN passes every range check by comparing false.
      {"NanSpacing", {"--min-spacing", "nan", "good.tzk"}, {}, "*", 1},
      {"NanLinkLimit", {"--max-link", "NaN", "good.tzk"}, {}, "*", 1},
      {"NanClimbLimit", {"--max-climb", "nan", "good.tzk"}, {}, "*", 1},
      {"NegativeFallLimit", {"--max-fall", "-1", "good.tzk"}, {}, "*", 1},
  };
}

class CheckBadInput : public testing::TestWithParam<BadInputRow> {};

// Each row gets a fresh tree, so no row sees what another left behind. The snapshot is taken after
// the tree is built and compared once the program has ended.
TEST_P(CheckBadInput, MessageStatusAndNoFileWritten) {
  const BadInputRow& row = GetParam();
  TempDir dir;
  WriteTree(dir);
  const auto before = Snapshot(dir.path());
  const RunResult run = RunCheck(row.args, dir.path());
  EXPECT_EQ(run.status, row.status) << run.err;
  // For "*" the wording is left open, but something must be said on standard error and nothing on
  // standard output.
  if (row.err == "*") {
    EXPECT_NE(run.err, "");
    EXPECT_EQ(run.out, "");
  } else {
    EXPECT_EQ(run.err, row.err);
  }
  std::string out;
  // A row without lines gives an empty string, so the comparison below then demands that nothing
  // was printed.
  for (const std::string& line : row.out_lines) out += line + "\n";
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(Snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, CheckBadInput, testing::ValuesIn(BadInputRows()),
                         [](const testing::TestParamInfo<BadInputRow>& info) { return info.param.name; });

TEST(CheckCommand, EmptyRunStillWritesOneJsonDocument) {
  TempDir dir;
  WriteTree(dir);
  const RunResult run = RunCheck({"--json", "empty"}, dir.path());
  EXPECT_EQ(run.status, 1);
  // The complaint goes to standard error, which leaves standard output a document that parses even
  // though the status is 1.
  EXPECT_EQ(run.err, "nodetools check: no node file (*.tzk) in directory empty\n");
  const nlohmann::json document = ParseJson(run.out);
  // An empty array, not null: the two compare unequal, and a reader can loop over the array
  // without a special case.
  EXPECT_EQ(document["files"], nlohmann::json::array());
  EXPECT_EQ(document["totals"]["files"], 0);
  EXPECT_EQ(document["program"], "nodetools check");
  EXPECT_EQ(document["fail_on"], "error");
}

TEST(CheckCommand, LostStandardOutputExitsWithOne) {
  TempDir dir;
  WriteTree(dir);
  for (const std::vector<std::string>& form : {std::vector<std::string>{}, {"--json"}}) {
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), form.begin(), form.end());
    args.push_back("good.tzk");
    // Writes to /dev/full fail as on a full disk. The same file checks with status 0 in the
    // NameGetsTheSuffix row, so the 1 here comes from the lost output alone.
    const RunResult run = RunProgram(NODETOOLS_PROGRAM, args, dir.path(), "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error writing standard output\n");
  }
}

TEST(CheckCommand, HelpAndVersion) {
  TempDir dir;
  const RunResult version = RunProgram(NODETOOLS_PROGRAM, {"--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  // Only the prefix is held, so a new version number does not break the test.
  EXPECT_EQ(version.out.rfind("nodetools ", 0), 0u) << version.out;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"check", "--help"}}) {
    const RunResult help = RunProgram(NODETOOLS_PROGRAM, args, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("check"), std::string::npos);
    // The number of words tells the two forms apart: "--help" alone must list the subcommands,
    // "check --help" the options of check.
    EXPECT_NE(help.out.find(args.size() == 1 ? "Subcommands" : "--fail-on"), std::string::npos) << help.out;
  }
  EXPECT_TRUE(dir.List().empty());
}

TEST(CheckCommand, AMistypedCommandIsNamed) {
  TempDir dir;
  // The leading dashes decide whether the message speaks of an option or of a command; both quote
  // the word as typed.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"chek", "good.tzk"}, "nodetools: 'chek' is not a command (see nodetools --help)\n"},
      {{"--chek", "good.tzk"}, "nodetools: '--chek' is not an option (see nodetools --help)\n"},
  };
  for (const auto& row : rows) {
    const RunResult run = RunProgram(NODETOOLS_PROGRAM, row.args, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, row.err);
  }
}

// Only the command a run names first gets its options; another's name
// among its words is still one of its words.
TEST(CheckCommand, ACommandsNameAmongTheWordsIsAWord) {
  TempDir dir;
  // In the first row "diff" is a path that gets the suffix and is not found in the empty
  // directory. In the second, "diff" and "check" are both taken as words of route, which still
  // lacks its TO. In the third, the trailing "check" does not change whose help is shown.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string said;  // in what the run writes
  } rows[] = {
      {{"check", "--quiet", "diff"}, 1, "diff.tzk: not checked: 1 error, 0 warnings, 0 notes\n"},
      {{"route", "diff", "check"}, 1, "nodetools route: TO is required\n"},
      {{"diff", "--help", "check"}, 0, "Usage: nodetools diff [OPTIONS] OLD NEW\n"},
  };
  for (const auto& row : rows) {
    const RunResult run = RunProgram(NODETOOLS_PROGRAM, row.args, dir.path());
    EXPECT_EQ(run.status, row.status) << row.args[0];
    // The file report, the complaint and the help need not share a stream, so both are searched
    // together; this test does not hold which one is used.
    EXPECT_NE((run.out + run.err).find(row.said), std::string::npos) << run.out << run.err;
  }
}

}  // namespace
