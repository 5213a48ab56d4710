// One way to pair findings, by the identity the registry gives each kind:
// a baseline, an accept entry and `diff` all know a finding that only grew
// or shrank (a crowded cell by its cell, a piece by the nodes it shares, a
// one-way path by its links) and call it changed, never new.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check_run.h"

namespace {

// `count` unlinked nodes 10 units apart from (x, 0), on slots from `first`:
// one crowded meredian cell.
NodeFile Crowd(int32_t count, int32_t first = 0, float x = 0) {
  NodeFile file;
  for (int32_t i = 0; i < count; i++) {
    const int32_t column = i % 12, row = i / 12;
    file.Node(first + i, x + static_cast<float>(10 * column), static_cast<float>(10 * row), 0);
  }
  return file;
}

// The main pair 0-1 drops into 2, which leads on to the dead ends 3 and 4.
NodeFile Trap() {
  return NodeFile()
      .Node(0, 0, 0, 0, {1})
      .Node(1, 100, 0, 0, {0, 2})
      .Node(2, 200, 0, -50, {3, 4})
      .Node(3, 300, 0, -50)
      .Node(4, 200, 100, -50);
}

struct Row {
  std::string name;
  NodeFile before, after;
  std::string select;                  // the kinds compared
  std::vector<std::string> new_kinds;  // of the findings of `after` that are new
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::vector<Row> Rows() {
  const NodeFile chain = NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {2}).Node(2, 200, 0, 0).Node(3, 300, 0, 0);
  return {
      // A node deleted from a crowded cell of 121: 120 are left, the same cell.
      {"CrowdedCellShrinks", Crowd(121), Crowd(120), "crowded-cell", {}},
      // The same cell crowded by other slots is still that cell; another cell is not.
      {"CrowdedCellRenumbered", Crowd(121), Crowd(121, 200), "crowded-cell", {}},
      {"CrowdedCellElsewhere", Crowd(121), Crowd(121, 0, 2560), "crowded-cell", {"crowded-cell"}},
      // A trap that lost a dead end, and one that became a mixed area (5
      // leads into it and is joined to the main area neither way).
      {"TrapShrinks",
       Trap(),
       NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {0, 2}).Node(2, 200, 0, -50, {3}).Node(3, 300, 0, -50),
       "trap-area,mixed-area",
       {}},
      {"TrapBecomesMixed", Trap(), Trap().Node(5, 300, 100, -50, {2}), "trap-area,mixed-area", {}},
      // A one-way path that got longer shares its links; one that shares only
      // a node with the old one is another path.
      {"PathGrows", chain, NodeFile(chain).Node(2, 200, 0, 0, {3}), "one-way-path", {}},
      {"PathSharingANodeOnly",
       NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0).Node(2, 200, 0, 0),
       NodeFile().Node(0, 0, 0, 0).Node(1, 100, 0, 0).Node(2, 200, 0, 0, {1}),
       "one-way-path",
       {"one-way-path"}},
  };
}

class FindingPairs : public testing::TestWithParam<Row> {};

std::vector<std::string> Kinds(const nlohmann::json& findings) {
  std::vector<std::string> kinds;
  for (const nlohmann::json& f : findings) kinds.push_back(f["kind"]);
  return kinds;
}

TEST_P(FindingPairs, BaselineAndDiffAgree) {
  const Row& row = GetParam();
  TempDir dir;
  row.before.Write(dir.File("old.tzk"));
  row.after.Write(dir.File("map.tzk"));
  std::filesystem::copy_file(dir.File("old.tzk"), dir.File("base.tzk"));
  // The baseline of the old map, as that map's file name.
  RunCheck({"--write-baseline", "base.json", "base.tzk"}, dir.path());
  std::ifstream in(dir.File("base.json"));
  std::string baseline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t at = baseline.find("base.tzk"); at != std::string::npos; at = baseline.find("base.tzk"))
    baseline.replace(at, 8, "map.tzk");
  std::ofstream(dir.File("base.json")) << baseline;

  const RunResult check = RunCheck(
      {"--json", "--fail-on", "note", "--select", row.select, "--baseline", "base.json", "map.tzk"}, dir.path());
  const nlohmann::json document = ParseJson(check.out);
  EXPECT_EQ(Kinds(document["files"][0]["findings"]), row.new_kinds) << check.out;
  EXPECT_EQ(check.status, row.new_kinds.empty() ? 0 : 2);

  // diff checks each map with its nodetools.toml: the same kinds there.
  std::string toml = "select = [";
  for (std::size_t begin = 0, end; begin <= row.select.size(); begin = end + 1) {
    end = std::min(row.select.find(',', begin), row.select.size());
    toml += (begin == 0 ? "\"" : ", \"") + row.select.substr(begin, end - begin) + "\"";
  }
  std::ofstream(dir.File("nodetools.toml")) << toml << "]\n";
  const RunResult diff = RunProgram(NODETOOLS_PROGRAM, {"diff", "--json", "old.tzk", "map.tzk"}, dir.path());
  const nlohmann::json changes = ParseJson(diff.out);
  EXPECT_EQ(Kinds(changes["findings_new"]), row.new_kinds) << diff.out;
}

INSTANTIATE_TEST_SUITE_P(Rows, FindingPairs, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

// A baseline written before cells and paths were kept, and an accept entry,
// give only slot sets: a crowded cell is then known by the slots it shares.
TEST(FindingPairs, SlotSetsAloneStillKnowAShrunkCell) {
  TempDir dir;
  Crowd(120).Write(dir.File("map.tzk"));
  std::string slots;
  for (int32_t slot = 0; slot < 121; slot++) slots += (slot == 0 ? "" : ",") + std::to_string(slot);
  std::ofstream(dir.File("old.json")) << "{\"findings\":[{\"map\":\"map.tzk\",\"kind\":\"crowded-cell\",\"slots\":["
                                      << slots << "]}]}\n";
  const RunResult old_baseline =
      RunCheck({"--select", "crowded-cell", "--fail-on", "warning", "--baseline", "old.json", "map.tzk"}, dir.path());
  EXPECT_EQ(old_baseline.status, 0) << old_baseline.out;
  std::ofstream(dir.File("nodetools.toml"))
      << "[[accept]]\nmap = \"map\"\nkind = \"crowded-cell\"\nslots = [" << slots << "]\n";
  const RunResult accepted = RunCheck({"--json", "--select", "crowded-cell", "map.tzk"}, dir.path());
  EXPECT_EQ(ParseJson(accepted.out)["files"][0]["accepted"], 1) << accepted.out;
}

// A baseline's cell and path are read as strictly as its slots.
TEST(FindingPairs, ABaselineCellOrPathOutOfRangeIsRefused) {
  TempDir dir;
  Crowd(120).Write(dir.File("map.tzk"));
  for (const std::string extra : {"\"cell\":[32,64]", "\"cell\":[32]", "\"cell\":[1,2,3]", "\"cell\":[-1,0]",
                                  "\"path\":[0,4096]", "\"path\":[0.5]"}) {
    std::ofstream(dir.File("bad.json")) << "{\"findings\":[{\"map\":\"map.tzk\",\"kind\":\"crowded-cell\","
                                        << "\"slots\":[0]," << extra << "}]}\n";
    const RunResult run = RunCheck({"--baseline", "bad.json", "map.tzk"}, dir.path());
    EXPECT_EQ(run.status, 1) << extra;
    EXPECT_NE(run.err.find("is not a baseline written by --write-baseline"), std::string::npos) << extra << run.err;
  }
}

}  // namespace
