// Stacked copies in the mends: a node or piece whose node lies closer than
// min_spacing to a node it does not share its reach with gets a merge
// (the node with more links kept, ties the lower slot), not a link; in the
// JSON a suggested_merges entry, in the text a help line; and `fix
// --bridges` makes the merge before the links.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "check_run.h"

namespace {

// The main ring 0-1, 100 units apart.
NodeFile Main() { return NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {0}); }

struct Row {
  const char* name;
  NodeFile map;
  std::vector<std::string> options;
  const char* kind;  // the finding mended
  const char* mend;  // its JSON without kind, severity, slots, positions, message
  const char* help;  // its first help line
};

// By name: gtest would otherwise print the row's bytes, padding included.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::vector<Row> Rows() {
  return {
      {"IsolatedNearAMainNode",
       Main().Node(2, 104, 0, 0),
       {},
       "isolated",
       R"({"suggested_merges": [{"kept": 1, "merged": 2, "distance": 4.0}], "suggested_links": [], "joined": true})",
       "help: merge 1 2 (stacked, 4.0 units apart)"},
      // The trap 2 lies on 1, which has more links.
      {"TrapOnAMainNode",
       Main().Node(1, 100, 0, 0, {0, 2}).Node(2, 100, 0, 0),
       {},
       "trap-area",
       R"({"suggested_merges": [{"kept": 1, "merged": 2, "distance": 0.0}], "suggested_links": [], "joined": true})",
       "help: merge 1 2 (same position)"},
      // The ring 2-3 entered from 1, its node 3 6 units from 0: both have two links, the lower slot stays.
      {"RingTrapNearAMainNode",
       Main().Node(1, 100, 0, 0, {0, 2}).Node(2, 60, 80, 0, {3}).Node(3, 0, 6, 0, {2}),
       {},
       "trap-area",
       R"({"suggested_merges": [{"kept": 0, "merged": 3, "distance": 6.0}], "suggested_links": [], "joined": true})",
       "help: merge 0 3 (stacked, 6.0 units apart)"},
      {"FartherThanTheSpacing",
       Main().Node(2, 110, 0, 0),
       {},
       "isolated",
       R"({"suggested_links": [{"from": 2, "to": 1, "length": 10.0, "rise": 0.0},
                               {"from": 1, "to": 2, "length": 10.0, "rise": 0.0}], "joined": true})",
       "help: add link 2 → 1 (10.0 units, level)"},
      {"SpacingOff",
       Main().Node(2, 104, 0, 0),
       {"--min-spacing", "0"},
       "isolated",
       R"({"suggested_links": [{"from": 2, "to": 1, "length": 4.0, "rise": 0.0},
                               {"from": 1, "to": 2, "length": 4.0, "rise": 0.0}], "joined": true})",
       "help: add link 2 → 1 (4.0 units, level)"},
      // Two stacked nodes of one trap reach the same: merging them joins nothing.
      {"StackedInsideOnePiece",
       Main().Node(1, 100, 0, 0, {0, 2}).Node(2, 200, 0, 0, {3}).Node(3, 203, 0, 0),
       {},
       "trap-area",
       R"({"suggested_links": [{"from": 3, "to": 1, "length": 103.0, "rise": 0.0}], "joined": true})",
       "help: add link 3 → 1 (103.0 units, level)"},
  };
}

class MendMerges : public testing::TestWithParam<Row> {};

TEST_P(MendMerges, JsonAndHelpLine) {
  const Row& row = GetParam();
  TempDir dir;
  row.map.Write(dir.File("map.tzk"));
  std::vector<std::string> args = {"--json", "map.tzk"};
  args.insert(args.end(), row.options.begin(), row.options.end());
  const nlohmann::json document = ParseJson(RunCheck(args, dir.path()).out);
  nlohmann::json mend;
  for (const nlohmann::json& finding : document["files"][0]["findings"]) {
    if (finding["kind"] != row.kind) continue;
    mend = finding;
    for (const char* key : {"kind", "severity", "slots", "positions", "message"}) mend.erase(key);
  }
  EXPECT_EQ(mend, nlohmann::json::parse(row.mend));
  std::vector<std::string> text_args = {"--select", row.kind, "map.tzk"};
  text_args.insert(text_args.end(), row.options.begin(), row.options.end());
  EXPECT_NE(RunCheck(text_args, dir.path()).out.find("\n  = " + std::string(row.help) + "\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, MendMerges, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

// GitHub and SARIF carry the merge as they carry a link: a help line, the
// message's clause and the JSON's entry.
TEST(MendMergesReports, SarifAndGithubCarryTheHelp) {
  TempDir dir;
  Main().Node(2, 104, 0, 0).Write(dir.File("map.tzk"));
  const std::string github = RunCheck({"--format", "github", "--select", "isolated", "map.tzk"}, dir.path()).out;
  EXPECT_NE(github.find("%0Ahelp: merge 1 2 (stacked, 4.0 units apart)"), std::string::npos) << github;
  const nlohmann::json sarif =
      ParseJson(RunCheck({"--format", "sarif", "--select", "isolated", "map.tzk"}, dir.path()).out);
  const nlohmann::json& result = sarif["runs"][0]["results"][0];
  EXPECT_NE(result["message"]["text"].get<std::string>().find("to join it: merge 1 2 (stacked, 4.0 units apart)"),
            std::string::npos);
  EXPECT_EQ(result["properties"]["suggested_merges"],
            nlohmann::json::parse(R"([{"kept": 1, "merged": 2, "distance": 4.0}])"));
}

// fix --bridges makes the merge, and the map it writes has no piece left.
TEST(MendMergesFix, BridgesMakeTheMerge) {
  TempDir dir;
  Main().Node(1, 100, 0, 0, {0, 2}).Node(2, 60, 80, 0, {3}).Node(3, 0, 6, 0, {2}).Write(dir.File("map.tzk"));
  const RunResult fix = RunProgram(NODETOOLS_PROGRAM, {"fix", "map.tzk", "--bridges", "-o", "out.tzk"}, dir.path());
  EXPECT_EQ(fix.out,
            "map.tzk: slot 0: merged slot 3 into it (stacked, 6.0 units apart)\n"
            "map.tzk: 1 fix, written to out.tzk\n");
  const nlohmann::json after = ParseJson(RunCheck({"--json", "out.tzk"}, dir.path()).out);
  for (const nlohmann::json& finding : after["files"][0]["findings"])
    EXPECT_FALSE(finding.contains("joined")) << finding;
}

}  // namespace
