// What `nodetools check` does with the findings before printing them:
// --select/--ignore, nodetools.toml (found from each map's folder up, the
// nearest winning), accepted findings, baselines, and the SARIF and GitHub
// forms; standard input and files named twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check_run.h"
#include "report/baseline.h"
#include "report/github_report.h"

namespace fs = std::filesystem;

namespace {

// Six findings of five kinds and three severities:
//   error   link-to-empty-slot  slot 0
//   warning duplicate-link      slot 2
//   warning isolated            slots 10 and 11
//   warning self-link           slot 1
//   note    consecutive-isolated slots 10, 11
NodeFile Sampler() {
  // Slot 0's entry 2 names slot 77, where no node stands; slot 1's entry 2 is slot 1 itself; slot
  // 2 names slot 0 in entries 0 and 2. The three linked nodes lie 100, 94.3 and 94.3 apart, which
  // gives the median 94.3 of the expected summaries, and the limit 377.4 printed there is four
  // times that. Moving a node or a link therefore breaks literal texts in many of the tests below.
  return NodeFile()
      .Node(0, 0, 0, 0, {1, 2, 77})
      .Node(1, 100, 0, 0, {0, 2, 1})
      .Node(2, 50, 80, 0, {0, 1, 0})
      .Node(10, 1000, 0, 0)
      .Node(11, 2000, 0, 0);
}

// Makes the missing folders first, because an ofstream does not create them. The temporary stream
// is closed at the end of its statement, so a program started next sees the whole text, and a NUL
// byte inside the string is written like the rest.
void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

// Same folder rule as WriteText, for a node file, so that a test can name a map in a folder that
// does not exist yet.
void WriteMap(const NodeFile& file, const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  file.Write(path);
}

// The kind of each finding line, in order ("[kind]" or "[kind] (accepted)").
std::vector<std::string> KindsOf(const std::string& text) {
  std::vector<std::string> kinds;
  // Walks the text line by line. On a last line without a newline, end is npos; substr clamps the
  // oversized length, and begin is then set to the text's size to end the loop.
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin);
    const std::string line = text.substr(begin, end - begin);
    // The search runs from the right because the kind stands in the last bracket of a finding
    // line. Summary lines have no bracket and are passed over, so a test can hand in the whole
    // output.
    const std::size_t open = line.rfind(" [");
    // The kind starts 2 past the match, behind the space and the bracket: "... [isolated]
    // (accepted)" gives "isolated (accepted)". The suffix is kept so that a test can tell accepted
    // findings from the rest.
    if (open != std::string::npos && line.find(']', open) != std::string::npos)
      kinds.push_back(line.substr(open + 2, line.find(']', open) - open - 2) +
                      (line.ends_with(" (accepted)") ? " (accepted)" : ""));
    begin = end == std::string::npos ? text.size() : end + 1;
  }
  return kinds;
}

// The last line of standard output.
std::string LastLine(const std::string& text) {
  // One final newline is left out, or the last line would come back empty. For "a\nb\n" end is 3,
  // the newline before it is at 1, and the result is the one character from 2, "b".
  const std::size_t end = text.size() - (text.ends_with("\n") ? 1 : 0);
  const std::size_t begin = text.rfind('\n', end - 1);
  return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1));
}

// What an unfiltered run over Sampler prints: errors first, then warnings, then notes, and by kind
// name within a severity. The sequence matters, since the tests compare it as a list.
const std::vector<std::string> ALL = {"link-to-empty-slot", "duplicate-link", "isolated",
                                      "isolated",           "self-link",      "consecutive-isolated"};

// One run of check over Sampler with its settings and the expected result. The name becomes part
// of the test's name, so it has to be unique and made of letters, digits or underscores.
struct FilterRow {
  std::string name;
  std::string config;  // nodetools.toml beside the map; empty: none
  std::vector<std::string> args;
  std::vector<std::string> kinds;  // of the lines printed, in order
  // 2 when a printed finding has severity error, otherwise 0, even if warnings are printed.
  int status;                      // with the default --fail-on error
};

// GoogleTest finds this by argument-dependent lookup and prints a row by its name instead of
// dumping its bytes. It has to stay in the same namespace as FilterRow to be found.
void PrintTo(const FilterRow& row, std::ostream* out) { *out << row.name; }

std::vector<FilterRow> FilterRows() {
  // Rows with changed severities show that the new severity is in force before selecting and
  // sorting. In SeverityMovesTheLine both remaining findings matter: consecutive-isolated, raised
  // to error, comes ahead of link-to-empty-slot, an error by default, because names decide within
  // one severity. In SeverityPerKind the usual error is lowered to a note, so "--select error"
  // leaves self-link alone, and that still gives status 2.
  return {
      {"Everything", "", {}, ALL, 2},
      {"SelectASeverity", "", {"--select", "error"}, {"link-to-empty-slot"}, 2},
      {"SelectKindsCommaSeparated", "", {"--select", "isolated,self-link"}, {"isolated", "isolated", "self-link"}, 0},
      {"SelectRepeated",
       "",
       {"--select", "warning", "--select", "note"},
       {"duplicate-link", "isolated", "isolated", "self-link", "consecutive-isolated"},
       0},
      {"IgnoreASeverity", "", {"--ignore", "warning"}, {"link-to-empty-slot", "consecutive-isolated"}, 2},
      {"SelectThenIgnore", "", {"--select", "warning", "--ignore", "isolated"}, {"duplicate-link", "self-link"}, 0},
      {"ConfigSelectAndIgnore",
       "select = [\"warning\", \"error\"]\nignore = [\"isolated\"]\n",
       {},
       {"link-to-empty-slot", "duplicate-link", "self-link"},
       2},
      // The command line's --select replaces the file's; its --ignore adds to the file's.
      {"CommandLineSelectReplaces", "select = [\"error\"]\n", {"--select", "note"}, {"consecutive-isolated"}, 0},
      {"CommandLineIgnoreAdds",
       "ignore = [\"isolated\"]\n",
       {"--ignore", "self-link,note"},
       {"link-to-empty-slot", "duplicate-link"},
       2},
      // A kind's severity set in the file: selected and sorted by it, and it sets the status.
      {"SeverityPerKind",
       "[severity]\nself-link = \"error\"\nlink-to-empty-slot = \"note\"\n",
       {"--select", "error"},
       {"self-link"},
       2},
      {"SeverityMovesTheLine",
       "[severity]\nconsecutive-isolated = \"error\"\n",
       {"--select", "error,note"},
       {"consecutive-isolated", "link-to-empty-slot"},
       2},
  };
}

// Needs no state of its own: the row comes from GetParam and the folder is made afresh in the test
// body.
class CheckFilters : public testing::TestWithParam<FilterRow> {};

// Map and config file both lie in maps while the program runs one folder up, so a row with a
// config passes only if the file is looked up from the map's folder.
TEST_P(CheckFilters, LinesAndStatus) {
  const FilterRow& row = GetParam();
  TempDir dir;
  WriteMap(Sampler(), dir.File("maps/s.tzk"));
  // An empty config means that no file is written, which keeps the plain rows a test of the
  // defaults rather than of an empty file.
  if (!row.config.empty()) WriteText(dir.File("maps/nodetools.toml"), row.config);
  std::vector<std::string> args = row.args;
  args.push_back("maps/s.tzk");
  const RunResult run = RunCheck(args, dir.path());
  // Checked for the rows with a config too: a setting that is accepted must not leave a message on
  // standard error.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(KindsOf(run.out), row.kinds) << run.out;
  EXPECT_EQ(run.status, row.status);
}

// The lambda names the tests after their rows, as in Rows/CheckFilters.LinesAndStatus/Everything,
// so that one row can be picked with a filter instead of by its index.
INSTANTIATE_TEST_SUITE_P(Rows, CheckFilters, testing::ValuesIn(FilterRows()),
                         [](const testing::TestParamInfo<FilterRow>& info) { return info.param.name; });

// Two config files at different depths and three maps: top lies beside root's file, mid lies in a
// folder without one and so falls back to root's, and deep lies two folders under root but nearer
// to the file in root/a.
TEST(CheckConfig, TheNearestFileWinsWhole) {
  TempDir dir;
  // The limit 50 is below the distances of the three linked pairs (100, 94.3 and 94.3), so each
  // pair gives one long-link finding, while the links running both ways between them do not double
  // it. That is where the three entries in from_root come from.
  WriteText(dir.File("root/nodetools.toml"), "ignore = [\"isolated\"]\nmax-link = 50\n");
  // Ignores a kind that root's file leaves alone, so a merge of the two files would show: isolated
  // and self-link would then both be gone from deep.tzk.
  WriteText(dir.File("root/a/nodetools.toml"), "ignore = [\"self-link\"]\n");
  WriteMap(Sampler(), dir.File("root/top.tzk"));
  WriteMap(Sampler(), dir.File("root/a/b/deep.tzk"));
  WriteMap(Sampler(), dir.File("root/c/mid.tzk"));
  const std::vector<std::string> from_root = {"link-to-empty-slot",  "duplicate-link", "long-link",
                                              "long-link",           "long-link",      "self-link",
                                              "consecutive-isolated"};
  // root/a's file, not merged with root's: isolated stays, the default limit holds.
  const std::vector<std::string> from_a = {"link-to-empty-slot", "duplicate-link", "isolated", "isolated",
                                           "consecutive-isolated"};
  // The element type is spelled out because the braced list holds plain character pointers, while
  // the run and the messages need strings.
  for (const std::string map : {"root/top.tzk", "root/c/mid.tzk"}) {
    EXPECT_EQ(KindsOf(RunCheck({map}, dir.path()).out), from_root) << map;
  }
  EXPECT_EQ(KindsOf(RunCheck({"root/a/b/deep.tzk"}, dir.path()).out), from_a);
  // Found from the map's folder, not the current one; the command line's limit wins.
  const RunResult inside = RunCheck({"--max-link", "1000", "../top.tzk"}, dir.File("root/a"));
  // Self-link is still listed although the program runs in root/a, whose file ignores it, and
  // isolated is gone as root's file asks. No long-link remains, since 1000 from the command line
  // replaces the file's 50.
  EXPECT_EQ(KindsOf(inside.out),
            (std::vector<std::string>{"link-to-empty-slot", "duplicate-link", "self-link", "consecutive-isolated"}));
  // A directory's maps each take their own file.
  const RunResult all = RunCheck({"--select", "isolated,self-link", "root"}, dir.path());
  // The two isolated findings come from deep.tzk, whose file ignores self-link, and the two
  // self-links from mid.tzk and top.tzk, whose file ignores isolated. One shared config for the
  // whole directory could not give this mix.
  EXPECT_EQ(KindsOf(all.out), (std::vector<std::string>{"isolated", "isolated", "self-link", "self-link"}));
}

// The bot's limits from the config file; the command line's win.
TEST(CheckConfig, ClimbAndFallLimits) {
  TempDir dir;
  WriteMap(Sampler(), dir.File("s.tzk"));
  WriteText(dir.File("nodetools.toml"), "max-climb = 7\nmax-fall = 9.5\n");
  // Runs check and reads back the limits it reports for its first file, so args must contain
  // --json. The deduced pair holds copies of the two values, which therefore outlive the parsed
  // document.
  const auto limits = [&](const std::vector<std::string>& args) {
    const nlohmann::json thresholds = ParseJson(RunCheck(args, dir.path()).out)["files"][0]["thresholds"];
    return std::pair(thresholds["max_climb"], thresholds["max_fall"]);
  };
  // The JSON library compares numbers by value, so it does not matter whether the report writes 7
  // or 7.0.
  EXPECT_EQ(limits({"--json", "s.tzk"}), std::pair(nlohmann::json(7.0), nlohmann::json(9.5)));
  // Replacing one limit leaves the other alone: --max-fall gives 3, while the climb limit is still
  // the file's 7.
  EXPECT_EQ(limits({"--json", "--max-fall", "3", "s.tzk"}), std::pair(nlohmann::json(7.0), nlohmann::json(3.0)));
}

// A config text with one mistake and the start of the message it must cause. The number that opens
// the message is the line of the mistake in text, counted from 1.
struct ConfigErrorRow {
  std::string text;
  std::string message;  // after "nodetools check: FILE:"
};

// An entry that lacks a key is reported at the line of its [[accept]] header, as there is no line
// for the missing key, while a bad value or an unknown key is reported at its own line, such as 4
// for the slots list.
TEST(CheckConfig, MistakesStopTheRunWithTheLine) {
  const std::vector<ConfigErrorRow> rows = {
      {"max-link = 100\nmin-spacng = 4\n", "2: unknown key 'min-spacng'"},
      {"min-spacing = -1\n", "1: 'min-spacing' takes a finite length of 0 or more"},
      {"max-link = nan\n", "1: 'max-link' takes a finite length above 0"},
      {"max-climb = -2\n", "1: 'max-climb' takes a finite length of 0 or more"},
      {"max-fall = \"high\"\n", "1: 'max-fall' takes a finite length of 0 or more"},
      {"select = \"error\"\n", "1: 'select' takes an array"},
      {"[severity]\nisolated = \"fatal\"\n", "2: 'isolated' takes \"error\", \"warning\" or \"note\""},
      {"[[accept]]\nkind = \"isolated\"\n", "1: an [[accept]] entry needs 'map' and 'kind'"},
      {"[[accept]]\nmap = \"s\"\nkind = \"isolated\"\nslots = [1, 4096]\n",
       "4: a slot is a whole number from 0 to 4095"},
      {"[[accept]]\nmap = \"s\"\nkind = \"isolated\"\nwhy = \"\"\n", "4: unknown key 'why' in an [[accept]] entry"},
      {"select = [\n", ""},  // toml++'s own message and line follow
  };
  for (const ConfigErrorRow& row : rows) {
    TempDir dir;
    WriteMap(Sampler(), dir.File("s.tzk"));
    WriteText(dir.File("nodetools.toml"), row.text);
    const std::string prefix = "nodetools check: " + dir.path() + "/nodetools.toml:";
    // A map named directly and one found through a folder, with text and with JSON output, must
    // fail alike. The first element spells out its type so that the bare braces after it convert
    // to the same one.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"s.tzk"}, {"--json", "."}}) {
      const RunResult run = RunCheck(args, dir.path());
      EXPECT_EQ(run.status, 1) << row.text;
      // Nothing may reach standard output, even with --json, so a reader of the report does not
      // get half a document.
      EXPECT_EQ(run.out, "");
      // rfind from position 0 matches at the very start or not at all, which makes this a test for
      // a prefix. The row with an empty message thus checks just the file name and the colon after
      // it, leaving the parser's own wording free.
      EXPECT_EQ(run.err.rfind(prefix + row.message, 0), 0u) << run.err;
    }
  }
  // The file's name is quoted where a control character would forge a line.
  TempDir dir;
  // The folder's name contains a real line break. In the expected message it appears as a
  // backslash and an n inside quotes, with the line number after the closing quote, so the message
  // stays on one line.
  WriteMap(Sampler(), dir.File("a\nb/s.tzk"));
  WriteText(dir.File("a\nb/nodetools.toml"), "ignor = []\n");
  EXPECT_EQ(RunCheck({"a\nb/s.tzk"}, dir.path()).err,
            "nodetools check: \"" + dir.path() + "/a\\nb/nodetools.toml\":1: unknown key 'ignor'\n");
}

// An accept entry with the kinds still printed once it is applied and the number of findings it
// takes away. For Sampler the two sizes add up to 6.
struct AcceptRow {
  std::string entry;  // the keys of one [[accept]] entry
  std::vector<std::string> kinds;
  int accepted;
};

// Without slots an entry takes each finding of its kind in the map. With slots the sets must be
// equal: [11] takes one of the two isolated findings, [10, 11] takes neither because each has a
// single slot, and [11, 10] takes the consecutive-isolated one, whose slots are 10 and 11, since
// order does not count.
TEST(CheckAccept, EntriesMatchMapKindAndSlotSet) {
  // Everything except the two isolated findings; despite its name the list includes the error and
  // the note.
  const std::vector<std::string> warnings_less_isolated = {"link-to-empty-slot", "duplicate-link", "self-link",
                                                           "consecutive-isolated"};
  const std::vector<AcceptRow> rows = {
      {"map = \"s\"\nkind = \"isolated\"", warnings_less_isolated, 2},
      {"map = \"s.tzk\"\nkind = \"isolated\"\nslots = [11]",
       {"link-to-empty-slot", "duplicate-link", "isolated", "self-link", "consecutive-isolated"},
       1},
      {"map = \"s\"\nkind = \"isolated\"\nslots = [10, 11]", ALL, 0},  // no isolated finding has both
      {"map = \"?\"\nkind = \"consecutive-isolated\"\nslots = [11, 10]\nreason = \"a test\"",
       {"link-to-empty-slot", "duplicate-link", "isolated", "isolated", "self-link"},
       1},
      {"map = \"other\"\nkind = \"isolated\"", ALL, 0},
      {"map = \"maps/*\"\nkind = \"isolated\"", warnings_less_isolated, 2},  // a path from the file's folder
      {"map = \"*/s\"\nkind = \"isolated\"", warnings_less_isolated, 2},
      {"map = \"s/*\"\nkind = \"isolated\"", ALL, 0},
      // The path is read as a path: "./" and ".." in it name the same map.
      {"map = \"./maps/s\"\nkind = \"isolated\"", warnings_less_isolated, 2},
      {"map = \"maps/../maps/s.tzk\"\nkind = \"isolated\"", warnings_less_isolated, 2},
  };
  for (const AcceptRow& row : rows) {
    TempDir dir;
    // The map lies one folder below the config file, so that patterns with a folder part and those
    // with a bare name can both be tried on it.
    WriteMap(Sampler(), dir.File("maps/s.tzk"));
    WriteText(dir.File("nodetools.toml"), "[[accept]]\n" + row.entry + "\n");
    const RunResult run = RunCheck({"maps/s.tzk"}, dir.path());
    EXPECT_EQ(KindsOf(run.out), row.kinds) << row.entry;
    const nlohmann::json document = ParseJson(RunCheck({"--json", "maps/s.tzk"}, dir.path()).out);
    // The count is in the JSON even when it is 0 and without --show-accepted. With a single map in
    // the run, the total has to be the same number.
    EXPECT_EQ(document["files"][0]["accepted"], row.accepted) << row.entry;
    EXPECT_EQ(document["totals"]["accepted"], row.accepted);
  }
}

// Accepts Sampler's one error and one of its four warnings. Of the six findings 3 warnings and 1
// note remain, and since the error no longer counts, the status drops from 2 to 0.
TEST(CheckAccept, AcceptedFindingsSetNoStatusAndShowOnRequest) {
  TempDir dir;
  WriteMap(Sampler(), dir.File("s.tzk"));
  WriteText(dir.File("nodetools.toml"),
            "[[accept]]\nmap = \"s\"\nkind = \"link-to-empty-slot\"\nslots = [0]\n"
            "[[accept]]\nmap = \"s\"\nkind = \"self-link\"\n");
  const RunResult run = RunCheck({"--fail-on", "error", "s.tzk"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(LastLine(run.out),
            "s.tzk: 5 nodes, 9 links: 0 errors, 3 warnings, 1 note; 2 accepted; long links over 377.4 (median 94.3); "
            "climbs up to 0.0, falls up to 0.0");
  const RunResult shown = RunCheck({"--show-accepted", "s.tzk"}, dir.path());
  EXPECT_EQ(shown.status, 0);
  // Accepted findings follow the others instead of being sorted in among them: the accepted error
  // comes after the note.
  EXPECT_EQ(KindsOf(shown.out),
            (std::vector<std::string>{"duplicate-link", "isolated", "isolated", "consecutive-isolated",
                                      "link-to-empty-slot (accepted)", "self-link (accepted)"}));
  // Showing the accepted findings must not change the counts, so the summary line is the same with
  // and without the option.
  EXPECT_EQ(LastLine(shown.out), LastLine(run.out));
  const nlohmann::json document = ParseJson(RunCheck({"--json", "--show-accepted", "s.tzk"}, dir.path()).out);
  const nlohmann::json& file = document["files"][0];
  EXPECT_EQ(file["errors"], 0);
  ASSERT_EQ(file["accepted_findings"].size(), 2u);
  EXPECT_EQ(file["accepted_findings"][0]["kind"], "link-to-empty-slot");
  // Six findings less the two accepted: an accepted finding moves to its own list and is not
  // repeated here.
  EXPECT_EQ(file["findings"].size(), 4u);
  // Without the option the key is absent, not an empty list, so a reader of the JSON has to allow
  // for both.
  EXPECT_FALSE(ParseJson(RunCheck({"--json", "s.tzk"}, dir.path()).out)["files"][0].contains("accepted_findings"));
}

// The sampler with its findings' words changed (other link entries, other
// distances) and one new finding: slot 3's link to an empty slot.
NodeFile SamplerLater() {
  // Slot 0's link to 77 moves from entry 2 to entry 0, slot 1's link to itself does too, and node
  // 10 now lies 500 from node 11 instead of 1000. Kinds and slots stay as they were, which is what
  // the baseline goes by. Node 3 is linked with node 0 in both directions, so it does not add an
  // isolated finding.
  return NodeFile()
      .Node(0, 0, 0, 0, {77, 2, 1, 3})
      .Node(1, 120, 0, 0, {1, 0, 2})
      .Node(2, 50, 90, 0, {0, 0, 1})
      .Node(3, 60, 40, 0, {0, 99})
      .Node(10, 1500, 0, 0)
      .Node(11, 2000, 0, 0);
}

// Takes a baseline of two maps, checks that it hides what it recorded, then changes one map and
// expects just the added finding. The steps build on each other, so their order has to stay.
TEST(CheckBaseline, RoundTripReportsOnlyNewFindings) {
  TempDir dir;
  WriteMap(Sampler(), dir.File("maps/s.tzk"));
  WriteMap(Sampler(), dir.File("maps/t.tzk"));
  // The folder must exist beforehand: a baseline whose folder is missing cannot be written.
  fs::create_directories(dir.File("ci"));
  const RunResult plain = RunCheck({"maps"}, dir.path());
  const RunResult writing = RunCheck({"--write-baseline", "ci/base.json", "maps"}, dir.path());
  EXPECT_EQ(writing.out, plain.out);  // writing a baseline changes nothing else
  // The findings still count in the run that records them, so Sampler's error gives 2 here and 0
  // only in the runs that read the baseline.
  EXPECT_EQ(writing.status, 2);
  const nlohmann::json baseline = ParseJson(ReadFile(dir.File("ci/base.json")));
  // Two maps with six findings each. The size is asserted before the first entry is looked at.
  ASSERT_EQ(baseline["findings"].size(), 12u);
  // The map is named relative to ci, where the baseline lies, hence the "../". The first entry is
  // the note, not the error as in the report, so the entries do not follow severity. No message is
  // stored, just map, kind and slots.
  EXPECT_EQ(baseline["findings"][0],
            (nlohmann::json{{"map", "../maps/s.tzk"}, {"kind", "consecutive-isolated"}, {"slots", {10, 11}}}));

  const RunResult same = RunCheck({"--baseline", "ci/base.json", "maps"}, dir.path());
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(KindsOf(same.out), std::vector<std::string>{});
  EXPECT_EQ(LastLine(same.out), "total: 2 files (0 not checked): 0 errors, 0 warnings, 0 notes; 12 in the baseline");
  // Maps are named from the baseline's folder, whatever the current one.
  const RunResult elsewhere = RunCheck({"--baseline", "../ci/base.json", "s.tzk"}, dir.File("maps"));
  EXPECT_EQ(elsewhere.status, 0);
  EXPECT_EQ(KindsOf(elsewhere.out), std::vector<std::string>{});

  // Order and messages do not matter: only slot 3's finding is new.
  WriteMap(SamplerLater(), dir.File("maps/s.tzk"));
  const RunResult later = RunCheck({"--baseline", "ci/base.json", "maps"}, dir.path());
  // The new finding is an error, so the run fails again although the twelve recorded ones are
  // still covered.
  EXPECT_EQ(later.status, 2);
  EXPECT_EQ(LinesOfKind(later.out, "link-to-empty-slot"),
            std::vector<std::string>{"maps/s.tzk: slot 3 (60, 40, 0): error: link-to-empty-slot: link entry 1 leads "
                                     "to slot 99, which holds no node [link-to-empty-slot]"});
  EXPECT_EQ(KindsOf(later.out), std::vector<std::string>{"link-to-empty-slot"});
  const nlohmann::json sarif =
      ParseJson(RunCheck({"--baseline", "ci/base.json", "--format", "sarif", "maps"}, dir.path()).out);
  for (const nlohmann::json& result : sarif["runs"][0]["results"]) EXPECT_EQ(result["baselineState"], "new");
}

// Map names that are not UTF-8 are kept exactly: each bad byte as a NUL and
// two hex digits, which the reader undoes; a UTF-8 name is written as it is.
TEST(CheckBaseline, NamesRoundTripByteForByte) {
  // clang-format off
  const std::vector<std::string> names = {
      "plain.tzk",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): "\x9f" "e" ends the escape before the e
      "gr\xc3\xb6\xc3\x9f"
      "e.tzk",
      "caf\xe9.tzk",
      "caf\xe8.tzk",
      "\xc0\x80.tzk",
      "\xed\xa0\x80.tzk",
      "\xf4\x90\x80\x80.tzk",
      "\xf0\x9f\x97\xba.tzk",
      "cut\xe2\x82",
      std::string("nul\0.tzk", 8),
      "\x80\xbf\xff"};
  // clang-format on
  for (const std::string& name : names) {
    // The result must hold to three rules: it converts back to the same bytes, it is valid UTF-8,
    // and it differs from the name just where the name needed it.
    const std::string escaped = nodetools::EscapedMapName(name);
    EXPECT_EQ(nodetools::UnescapedMapName(escaped), name) << escaped;
    // The JSON library's dump throws on a string that is not valid UTF-8, so a call that returns
    // is the proof.
    EXPECT_NO_THROW((void)nlohmann::json(escaped).dump()) << escaped;  // valid UTF-8
    // The JSON parser serves as an independent judge of UTF-8. This works because the names hold
    // no quote or backslash, which it would treat specially. The name with a NUL is kept out of
    // both branches, since JSON refuses a raw control character even in valid UTF-8; for it the
    // round trip above has to do.
    if (name.find('\0') == std::string::npos && !nlohmann::json::accept("\"" + name + "\"")) {
      EXPECT_NE(escaped, name);
    } else if (name.find('\0') == std::string::npos) {
      EXPECT_EQ(escaped, name);
    }
  }
  // The byte e9 becomes a NUL and the digits "e9", which makes 3 + 3 + 4 = 10 bytes. The length is
  // passed because a string built from the bare literal would stop at the NUL.
  EXPECT_EQ(nodetools::EscapedMapName("caf\xe9.tzk"), std::string("caf\0e9.tzk", 10));
  // A NUL with a single digit after it is no complete escape, so there is no name to give back.
  EXPECT_EQ(nodetools::UnescapedMapName(std::string("a\0e", 3)), std::nullopt);

  TempDir dir;
  // Needs a file system that takes names which are not UTF-8, as the usual ones on Linux do.
  WriteMap(Sampler(), dir.File("caf\xe9.tzk"));
  WriteMap(Sampler(), dir.File("caf\xe8.tzk"));
  WriteMap(Sampler(), dir.File("gr\xc3\xb6\xc3\x9f"
                               "e.tzk"));
  // Stops the test on failure, as everything below reads this baseline. The status is 2 because
  // the maps contain errors, not because writing failed.
  ASSERT_EQ(RunCheck({"--write-baseline", "base.json", "."}, dir.path()).status, 2);
  const std::string text = ReadFile(dir.File("base.json"));
  EXPECT_NE(text.find("\"map\":\"caf\\u0000e9.tzk\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"map\":\"gr\xc3\xb6\xc3\x9f"
                      "e.tzk\""),
            std::string::npos)
      << text;
  const RunResult same = RunCheck({"--baseline", "base.json", "."}, dir.path());
  EXPECT_EQ(same.status, 0);
  // Three maps with six findings each are matched after a trip through the file, including the two
  // whose names had to be escaped.
  EXPECT_EQ(LastLine(same.out), "total: 3 files (0 not checked): 0 errors, 0 warnings, 0 notes; 18 in the baseline");
  // The two names that differ in one bad byte do not share their entries.
  WriteMap(SamplerLater(), dir.File("caf\xe8.tzk"));
  const RunResult later = RunCheck({"--baseline", "base.json", "."}, dir.path());
  EXPECT_EQ(KindsOf(later.out), std::vector<std::string>{"link-to-empty-slot"});
  const std::vector<std::string> lines = LinesOfKind(later.out, "link-to-empty-slot");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("caf\xe8.tzk: slot 3 "), std::string::npos) << lines[0];
}

// A baseline that cannot be trusted in full must stop the run with status 1 and no report, rather
// than be used in part and hide or show the wrong findings.
TEST(CheckBaseline, UnusableBaselineStopsTheRun) {
  TempDir dir;
  WriteMap(Sampler(), dir.File("s.tzk"));
  // An entry without its kind and slots: valid JSON, but not a baseline.
  WriteText(dir.File("wrong.json"), "{\"findings\": [{\"map\": \"s.tzk\"}]}");
  WriteText(dir.File("text.json"), "not json");
  // Slots that no node file has: a fraction, a number past every integer, one past the table.
  for (const std::string slot : {"10.5", "1e300", "4096", "-1"})
    WriteText(dir.File("slot" + slot + ".json"),
              "{\"findings\": [{\"map\": \"s.tzk\", \"kind\": \"isolated\", \"slots\": [" + slot + "]}]}");
  // A good baseline with more after a NUL byte, a field given twice, a name whose escape is cut short.
  const std::string good = "{\"findings\": [{\"map\": \"s.tzk\", \"kind\": \"isolated\", \"slots\": [10]}]}";
  // The length 11 carries the NUL and the ten characters after it into the file. A reader that
  // stopped at the NUL would take the text for the good baseline in front of it.
  WriteText(dir.File("nul.json"), good + std::string("\0garbage{{{", 11));
  WriteText(dir.File("twice.json"),
            "{\"findings\": [{\"map\": \"s.tzk\", \"map\": \"t.tzk\", \"kind\": \"isolated\", \"slots\": []}]}");
  // The escaped NUL is followed by one hex digit where the name's escape needs two.
  WriteText(dir.File("escape.json"),
            "{\"findings\": [{\"map\": \"s\\u0000f\", \"kind\": \"isolated\", \"slots\": []}]}");
  // Past the limit, refused before it is read (a sparse file).
  std::ofstream(dir.File("huge.json")).close();
  // 128 shifted left by 20 is 134217728 bytes, and one more is the smallest size past the limit.
  // Resizing sets the length without writing that much data.
  fs::resize_file(dir.File("huge.json"), (std::uintmax_t{128} << 20) + 1);
  for (const std::string name :
       {"missing.json", "wrong.json", "text.json", "slot10.5.json", "slot1e300.json", "slot4096.json", "slot-1.json",
        "nul.json", "twice.json", "escape.json", "huge.json"}) {
    const RunResult run = RunCheck({"--baseline", name, "s.tzk"}, dir.path());
    EXPECT_EQ(run.status, 1);
    // An empty output shows that the baseline is read before anything is reported.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("baseline " + name), std::string::npos) << run.err;
  }
  // A name with a control character is quoted, as everywhere else, so that it cannot forge a line.
  const RunResult odd = RunCheck({"--baseline", "no\nsuch.json", "s.tzk"}, dir.path());
  EXPECT_EQ(odd.err, "nodetools check: cannot read the baseline \"no\\nsuch.json\"\n");
  // A baseline that cannot be written fails the run after the report.
  const RunResult run = RunCheck({"--write-baseline", "no/such/dir/base.json", "s.tzk"}, dir.path());
  // The map has an error, which alone would give 2; the failed write takes precedence and gives 1.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no/such/dir/base.json"), std::string::npos) << run.err;
  // Nor is it written over a node file of the run (named by a link or through a folder).
  fs::create_symlink("s.tzk", dir.File("link.tzk"));
  // Kept from before the runs, to compare the map byte for byte afterwards.
  const std::string map = ReadFile(dir.File("s.tzk"));
  for (const std::string name : {"s.tzk", "link.tzk"}) {
    const RunResult over = RunCheck({"--write-baseline", name, "."}, dir.path());
    EXPECT_EQ(over.status, 1);
    // Unlike the write that fails after the report, this is refused before anything is printed, so
    // the map is still whole when the program stops.
    EXPECT_EQ(over.out, "");
    EXPECT_NE(over.err.find("will not write the baseline over the node file"), std::string::npos) << over.err;
    EXPECT_EQ(ReadFile(dir.File("s.tzk")), map);
  }
}

TEST(CheckGithub, OneAnnotationPerFindingEscaped) {
  TempDir dir;
  // The comma, colon and percent sign have a meaning in an annotation's properties, so a name with
  // all three shows whether they are escaped there.
  const std::string name = "a,b:c%d.tzk";
  WriteMap(Sampler(), dir.File(name));
  // Kinds and severities may be mixed in one list. This choice leaves one finding of each
  // severity, and so one line each of error, warning and notice, the last being the form of a
  // note.
  const RunResult run = RunCheck({"--format", "github", "--select", "error,note,self-link", name}, dir.path());
  EXPECT_EQ(run.status, 2);
  // The whole output is compared, so an additional summary line would fail the test. Commas and
  // colons stay as they are in the message part but are escaped in the file name.
  EXPECT_EQ(run.out,
            "::error file=a%2Cb%3Ac%25d.tzk,title=link-to-empty-slot::slot 0 (0, 0, 0): link entry 2 leads to slot "
            "77, which holds no node\n"
            "::warning file=a%2Cb%3Ac%25d.tzk,title=self-link::slot 1 (100, 0, 0): link entry 2 links the node to "
            "itself\n"
            "::notice file=a%2Cb%3Ac%25d.tzk,title=consecutive-isolated::slot 10 (1000, 0, 0): slots 10 and 11 have "
            "no links and were created one after the other, 1000.0 units apart\n");
  // The message escapes percent, carriage return and line feed; a property also escapes the colon
  // and the comma. "50%" becomes "50%25", and the percent signs that the other escapes bring in
  // are not escaped a second time.
  EXPECT_EQ(nodetools::EscapeAnnotationData("50% done\r\nnext: a, b"), "50%25 done%0D%0Anext: a, b");
  EXPECT_EQ(nodetools::EscapeAnnotationProperty("50% done\r\nnext: a, b"), "50%25 done%0D%0Anext%3A a%2C b");
}

// Compares the SARIF log with two other outputs of the same program, --list-kinds for the rules
// and --json for the results, so that a new kind needs no change here.
TEST(CheckSarif, OneRulePerKindAndOneResultPerFinding) {
  TempDir dir;
  WriteMap(Sampler(), dir.File("maps/s.tzk"));
  // A second map that cannot be checked. Its finding has no slots, which covers the case of a
  // location without a region, and the space in its name covers the escaping of the URI.
  WriteMap(NodeFile(Sampler()).Length(100), dir.File("maps/t t.tzk"));
  WriteText(dir.File("nodetools.toml"), "[[accept]]\nmap = \"s\"\nkind = \"self-link\"\n");
  const RunResult run = RunCheck({"--format", "sarif", "--show-accepted", "maps"}, dir.path());
  // Status 1 for the damaged map outranks the 2 that the error in s.tzk would give.
  EXPECT_EQ(run.status, 1);
  const nlohmann::json log = ParseJson(run.out);
  EXPECT_EQ(log["version"], "2.1.0");
  const nlohmann::json& sarif_run = log["runs"][0];
  const nlohmann::json& rules = sarif_run["tool"]["driver"]["rules"];
  const nlohmann::json& results = sarif_run["results"];
  // The rules are the registry's kinds, as --list-kinds gives them, each with its texts.
  const std::string kinds = RunCheck({"--list-kinds"}, dir.path()).out;
  std::vector<std::string> listed, ruled;
  // Takes the first word of each line. The step goes past the next newline, so the loop counts on
  // the listing ending with one.
  for (std::size_t begin = 0; begin < kinds.size(); begin = kinds.find('\n', begin) + 1)
    listed.push_back(kinds.substr(begin, kinds.find(' ', begin) - begin));
  for (const nlohmann::json& rule : rules) {
    ruled.push_back(rule["id"]);
    EXPECT_NE(rule["shortDescription"]["text"], "");
    EXPECT_NE(rule["help"]["text"], "");
  }
  // Compared as lists, so the rules must also come in the order of --list-kinds.
  EXPECT_EQ(ruled, listed);
  const nlohmann::json document = ParseJson(RunCheck({"--json", "--show-accepted", "maps"}, dir.path()).out);
  // Collected file by file, the open findings before the accepted ones, because the results are
  // expected in that order and are compared by index.
  std::vector<nlohmann::json> findings;
  for (const nlohmann::json& file : document["files"]) {
    for (const nlohmann::json& f : file["findings"]) findings.push_back(f);
    for (const nlohmann::json& f : file["accepted_findings"]) findings.push_back(f);
  }
  // Has to be an ASSERT: the loop below uses the same index in both lists.
  ASSERT_EQ(results.size(), findings.size());
  for (std::size_t i = 0; i < results.size(); i++) {
    const nlohmann::json& result = results[i];
    EXPECT_EQ(result["ruleId"], findings[i]["kind"]);
    // A result names its rule twice, by id and by position, and the two must agree.
    EXPECT_EQ(rules[result["ruleIndex"].get<std::size_t>()]["id"], result["ruleId"]);
    EXPECT_EQ(result["level"], findings[i]["severity"]);
    EXPECT_EQ(result["properties"]["slots"], findings[i]["slots"]);
    const nlohmann::json& location = result["locations"][0]["physicalLocation"];
    if (findings[i]["slots"].empty()) {
      EXPECT_EQ(location["artifactLocation"]["uri"], "maps/t%20t.tzk");
      EXPECT_FALSE(location.contains("region"));
    } else {
      EXPECT_EQ(location["artifactLocation"]["uri"], "maps/s.tzk");
      // The region covers the record of the finding's first slot: 4 bytes come before the records
      // and each takes 80. Slot 0 starts at 4, and the finding on slots 10 and 11 points at 4 + 80
      // * 10 = 804.
      EXPECT_EQ(location["region"]["byteOffset"], 4 + 80 * findings[i]["slots"][0].get<int>());
      EXPECT_EQ(location["region"]["byteLength"], 80);
    }
    // The config accepts self-link in s.tzk and nothing else, so that result alone carries a
    // suppression; an open finding must not have the key at all.
    EXPECT_EQ(result.contains("suppressions"), findings[i]["kind"] == "self-link");
  }
  EXPECT_EQ(sarif_run["invocations"][0]["executionSuccessful"], false);  // the damaged file
}

TEST(CheckInput, StandardInputAndFilesNamedTwice) {
  TempDir dir;
  WriteMap(Sampler(), dir.File("maps/s.tzk"));
  const std::string program = NODETOOLS_PROGRAM;
  // A shell is needed for the redirection. The dash is given twice on purpose, and the expected
  // text has one report: standard input is checked once.
  const RunResult piped = RunProgram("/bin/sh", {"-c", program + " check --select error - - < maps/s.tzk"}, dir.path());
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.out,
            "<stdin>: slot 0 (0, 0, 0): error: link-to-empty-slot: link entry 2 leads to slot 77, which holds no node "
            "[link-to-empty-slot]\n"
            "<stdin>: 5 nodes, 9 links: 1 error, 0 warnings, 0 notes; long links over 377.4 (median 94.3); climbs up "
            "to 0.0, falls up to 0.0\n");
  // Standard input takes the config file of the current folder.
  WriteText(dir.File("nodetools.toml"), "ignore = [\"error\"]\n");
  // With -q the finding lines are left out and the summary remains. Its 0 errors show that the
  // config file of the current folder was applied.
  const RunResult configured = RunProgram("/bin/sh", {"-c", program + " check -q - < maps/s.tzk"}, dir.path());
  EXPECT_EQ(configured.out,
            "<stdin>: 5 nodes, 9 links: 0 errors, 4 warnings, 1 note; long links over 377.4 (median 94.3); climbs up "
            "to 0.0, falls up to 0.0\n");
  // Empty input is a damaged file and not an empty map. Its finding is printed in spite of -q.
  const RunResult short_input = RunProgram("/bin/sh", {"-c", program + " check -q - < /dev/null"}, dir.path());
  EXPECT_EQ(short_input.status, 1);
  EXPECT_EQ(KindsOf(short_input.out), std::vector<std::string>{"damaged-file"});
  // Standard input that cannot be read (a directory) says so rather than "truncated: 0 bytes".
  const RunResult unreadable = RunProgram("/bin/sh", {"-c", program + " check -q - < maps"}, dir.path());
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.out,
            "<stdin>: error: damaged-file: cannot read <stdin>: Is a directory [damaged-file]\n"
            "<stdin>: not checked: 1 error, 0 warnings, 0 notes\n");

  // Removed so that the last summary counts the error again.
  fs::remove(dir.File("nodetools.toml"));
  // A file named "-" is another file than standard input.
  fs::copy_file(dir.File("maps/s.tzk"), dir.File("-"));
  // Standard input is empty here and the file is a good map, so the two results show which was
  // read for which name.
  const RunResult dash = RunProgram("/bin/sh", {"-c", program + " check -q - ./- < /dev/null"}, dir.path());
  EXPECT_EQ(KindsOf(dash.out), std::vector<std::string>{"damaged-file"});
  // The leading newline ties the match to the start of a line after the report on standard input,
  // under the name as it was given.
  EXPECT_NE(dash.out.find("\n./-: 5 nodes, 9 links: "), std::string::npos) << dash.out;
  // Four ways to name one map: directly, through its folder, by a roundabout path and without the
  // extension. It is reported once, under the first name, and with a single map there is no total
  // line.
  const RunResult twice = RunCheck({"-q", "maps/s.tzk", "maps", "./maps/../maps/s.tzk", "maps/s"}, dir.path());
  EXPECT_EQ(twice.out,
            "maps/s.tzk: 5 nodes, 9 links: 1 error, 4 warnings, 1 note; long links over 377.4 (median 94.3); climbs up "
            "to 0.0, falls up to 0.0\n");
}

}  // namespace

namespace {

// draw --mark and view read the map's nodetools.toml as check does, and
// draw takes check's limits.
TEST(CheckConfig, DrawAndViewReadTheSameFile) {
  TempDir dir;
  WriteMap(Sampler(), dir.File("maps/s.tzk"));
  // The page's core checks with the settings the page carries (the browser
  // tests hold its findings to check's).
  const std::string ignore = "\"ignore\":[\"link-to-empty-slot\"]";
  const RunResult plain = RunProgram(NODETOOLS_PROGRAM, {"view", "-o", "plain.html", "maps/s.tzk"}, dir.path());
  EXPECT_EQ(plain.status, 0) << plain.err;
  // Looked up before the config file is written, so that the later match can be put down to the
  // file.
  EXPECT_NE(ReadFile(dir.File("plain.html")).find("\"ignore\":[]"), std::string::npos);
  WriteText(dir.File("maps/nodetools.toml"), "ignore = [\"link-to-empty-slot\"]\n");
  const RunResult ignored = RunProgram(NODETOOLS_PROGRAM, {"view", "-o", "ignored.html", "maps/s.tzk"}, dir.path());
  EXPECT_EQ(ignored.status, 0) << ignored.err;
  EXPECT_NE(ReadFile(dir.File("ignored.html")).find(ignore), std::string::npos);
  // Run while the config file is valid, so a failure here points to the two limits or to reading
  // the file with --mark. The status is what counts; the picture is not examined.
  const RunResult drawn = RunProgram(
      NODETOOLS_PROGRAM, {"draw", "--mark", "--min-spacing", "20", "--max-link", "90", "-o", "s.png", "maps/s.tzk"},
      dir.path());
  EXPECT_EQ(drawn.status, 0) << drawn.err;

  // Overwrites the valid file, since opening the stream empties it first. The key is misspelt on
  // purpose.
  WriteText(dir.File("maps/nodetools.toml"), "ignor = []\n");
  const std::string message = "nodetools.toml:1: unknown key 'ignor'\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"view", "-o", "bad.html", "maps/s.tzk"},
                                               {"draw", "--mark", "-o", "bad.png", "maps/s.tzk"}}) {
    const RunResult run = RunProgram(NODETOOLS_PROGRAM, args, dir.path());
    EXPECT_EQ(run.status, 1) << args[0];
    // Just the end is compared, because the text in front depends on the command and on the
    // temporary folder.
    EXPECT_TRUE(run.err.ends_with(message)) << run.err;
    EXPECT_FALSE(fs::exists(dir.File(args[2])));
  }
  // Without --mark, draw does not need the file.
  EXPECT_EQ(RunProgram(NODETOOLS_PROGRAM, {"draw", "-o", "plain.png", "maps/s.tzk"}, dir.path()).status, 0);
}

}  // namespace

namespace {

// One unknown word refuses the whole list, even beside a kind that exists as in "isolated,fatal".
// Otherwise a misspelt filter would quietly change what is reported.
TEST(CheckFiltersRefused, UnknownKindOrSeverity) {
  TempDir dir;
  WriteMap(Sampler(), dir.File("s.tzk"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--select", "isolated,fatal", "s.tzk"}, {"--ignore", "one-way-link", "s.tzk"}}) {
    const RunResult run = RunCheck(args, dir.path());
    EXPECT_EQ(run.status, 1);
    // The refusal comes before the report, so a caller does not mistake an unfiltered or empty
    // result for the one it asked for.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no finding kind or severity"), std::string::npos) << run.err;
  }
}

}  // namespace
