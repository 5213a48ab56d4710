// `nodetools diff` as a command: the text form line by line, a map against
// itself, a piece that grew, the exit status as a gate, and files refused.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

RunResult Diff(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"diff"};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(NODETOOLS_PROGRAM, all, dir.path());
}

// 0 <-> 1 <-> 2 <-> 0 two-way, 3 -> 0 one-way, 3's second entry to the empty slot 9.
NodeFile Before() {
  return NodeFile()
      .Node(0, 0, 0, 0, {1, 2})
      .Node(1, 100, 0, 0, {0, 2})
      .Node(2, 100, 100, 0, {0, 1})
      .Node(3, 0, 100, 0, {0, 9})
      .Node(4, 200, 0, 0, {1}, 6);
}

TEST(DiffCommand, TextSummaryThenOneLinePerChange) {
  TempDir dir;
  Before().Write(dir.File("old.tzk"));
  // Node 4 goes, 5 comes (linked with 2 both ways); 1 moves up 30; 2's bits
  // change; 0 -> 3 makes 3 -> 0 two-way; 2 -> 1 goes, leaving 1 -> 2 one-way;
  // 3 no longer leads to the empty slot 9.
  Before()
      .Node(0, 0, 0, 0, {1, 2, 3})
      .Node(1, 100, 0, 30, {0, 2})
      .Node(2, 100, 100, 0, {0, 5}, 1)
      .Node(3, 0, 100, 0, {0})
      .RawOrigin(4, FLOAT_9999, FLOAT_9999, FLOAT_9999)
      .Entries(4, {})
      .Node(5, 150, 150, 0, {2})
      .Write(dir.File("new.tzk"));
  const RunResult r = Diff(dir, {"old.tzk", "new.tzk"});
  const std::vector<std::string> lines = Lines(r.out);
  const std::vector<std::string> nodes_and_links = {
      " old.tzk → new.tzk: 1 node added, 1 removed, 1 moved, 1 with other bits; 3 links added (+), 2 removed (-)",
      "+ node 5 (150, 150, 0)",
      "- node 4 (200, 0, 0)",
      "~ node 1 moved 30.0 units: (100, 0, 0) → (100, 0, 30)",
      "~ node 2 bits 0 → 1",
      "+ link 0 → 3 (100.0 units, level; 3 → 0 is two-way now)",
      "+ link 2 → 5 (70.7 units, level)",
      "+ link 5 → 2 (70.7 units, level)",
      "- link 2 → 1 (100.0 units, level; 1 → 2 is one-way now)",
      "- link 4 → 1 (100.0 units, level)",
  };
  ASSERT_GE(lines.size(), nodes_and_links.size()) << r.out;
  // The findings part of the summary depends on the kinds check has.
  EXPECT_TRUE(lines[0].starts_with(nodes_and_links[0])) << lines[0];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 10),
            std::vector<std::string>(nodes_and_links.begin() + 1, nodes_and_links.end()));
  // Findings as compiler-style lines, their details indented under them; a
  // fixed one says so first.
  const std::string fixed = "fixed: old.tzk: slot 3 (0, 100, 0): error: link-to-empty-slot: ";
  EXPECT_NE(r.out.find("\n" + fixed), std::string::npos) << r.out;
  for (std::size_t i = 10; i < lines.size(); i++) {
    const std::string& line = lines[i];
    if (line.starts_with("  = ")) continue;
    EXPECT_TRUE(line.starts_with("fixed: old.tzk: slot ") || line.starts_with("new.tzk: slot ") ||
                line.starts_with("  was: old.tzk: slot "))
        << line;
    EXPECT_TRUE(line.ends_with("]")) << line;
  }
  EXPECT_EQ(r.status, 0) << "no new error";
}

// A position that became NaN or infinite has no distance to give.
TEST(DiffCommand, AMoveToABadPositionHasNoDistance) {
  TempDir dir;
  Before().Write(dir.File("old.tzk"));
  Before().RawOrigin(1, FLOAT_NAN, 0, 0).Write(dir.File("new.tzk"));
  const std::vector<std::string> lines = Lines(Diff(dir, {"old.tzk", "new.tzk"}).out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "~ node 1 moved an unknown distance: (100, 0, 0) → (nan, 0, 0)");
}

TEST(DiffCommand, AMapAgainstItselfIsEmpty) {
  TempDir dir;
  Before().Write(dir.File("map.tzk"));
  const RunResult text = Diff(dir, {"map", "map.tzk"});
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(text.status, 0);
  const RunResult json = Diff(dir, {"map.tzk", "map.tzk", "--json", "--fail-on", "note"});
  const nlohmann::json document = nlohmann::json::parse(json.out);
  for (const auto& [key, value] : document.items()) {
    if (value.is_array()) {
      EXPECT_TRUE(value.empty()) << key;
    }
  }
  EXPECT_EQ(json.status, 0);
}

TEST(DiffCommand, APieceThatGrewIsChangedNotFixedAndNew) {
  TempDir dir;
  // The main ring 0-4 and a detached ring 10-11-12, both two-way.
  NodeFile before;
  for (int32_t slot = 0; slot < 5; slot++)
    before.Node(slot, 100.0f * static_cast<float>(slot), 0, 0, {(slot + 1) % 5, (slot + 4) % 5});
  before.Node(10, 1000, 0, 0, {11, 12}).Node(11, 1100, 0, 0, {10, 12}).Node(12, 1050, 90, 0, {10, 11});
  before.Write(dir.File("old.tzk"));
  NodeFile after = before;
  after.Node(12, 1050, 90, 0, {10, 11, 13}).Node(13, 1050, 190, 0, {12});
  after.Write(dir.File("new.tzk"));
  const RunResult r = Diff(dir, {"old.tzk", "new.tzk", "--json"});
  const nlohmann::json document = nlohmann::json::parse(r.out);
  ASSERT_EQ(document["findings_changed"].size(), 1u) << r.out;
  const nlohmann::json& change = document["findings_changed"][0];
  EXPECT_EQ(change["before"]["slots"], (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(change["after"]["slots"], (std::vector<int>{10, 11, 12, 13}));
  for (const char* side : {"findings_fixed", "findings_new"}) {
    for (const nlohmann::json& f : document[side])
      EXPECT_FALSE(f["kind"].get<std::string>().ends_with("-area")) << side << ": " << f;
  }
}

TEST(DiffCommand, ExitTwoOnlyForANewFindingAtTheGivenSeverity) {
  TempDir dir;
  Before().Write(dir.File("old.tzk"));
  // A new link to an empty slot (an error) and nothing else.
  NodeFile broken = Before();
  broken.Node(4, 200, 0, 0, {1, 77}, 6).Write(dir.File("broken.tzk"));
  EXPECT_EQ(Diff(dir, {"old.tzk", "broken.tzk"}).status, 2);
  EXPECT_EQ(Diff(dir, {"broken.tzk", "old.tzk"}).status, 0) << "fixing is no failure";
  // Only the bits change: no finding at all.
  NodeFile bits = Before();
  bits.Bits(0, 3).Write(dir.File("bits.tzk"));
  EXPECT_EQ(Diff(dir, {"old.tzk", "bits.tzk", "--fail-on", "note"}).status, 0);
}

TEST(DiffCommand, EachMapReviewedByItsConfigAsCheckReviewsIt) {
  TempDir dir;
  Before().Write(dir.File("old.tzk"));
  NodeFile broken = Before();
  broken.Node(4, 200, 0, 0, {1, 77}, 6).Write(dir.File("new.tzk"));
  // The new link to the empty slot 77 is accepted: no new finding, no failure.
  std::ofstream(dir.File("nodetools.toml")) << "[[accept]]\nmap = \"new.tzk\"\nkind = \"link-to-empty-slot\"\n"
                                               "slots = [4]\n";
  const RunResult r = Diff(dir, {"old.tzk", "new.tzk", "--json"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(nlohmann::json::parse(r.out)["findings_new"].empty()) << r.out;
  std::ofstream(dir.File("nodetools.toml")) << "select = [\n";
  EXPECT_EQ(Diff(dir, {"old.tzk", "new.tzk"}).status, 1) << "a config that cannot be read";
}

TEST(DiffCommand, FilesRefusedAsCheckRefusesThem) {
  TempDir dir;
  Before().Write(dir.File("good.tzk"));
  Before().Length(811).Write(dir.File("short.tzk"));
  Before().Version(2).Write(dir.File("v2.tzk"));
  const RunResult truncated = Diff(dir, {"good.tzk", "short.tzk"});
  EXPECT_EQ(truncated.status, 1);
  EXPECT_EQ(truncated.out, "");
  EXPECT_NE(truncated.err.find("nodetools diff: Node file short.tzk is truncated"), std::string::npos) << truncated.err;
  const RunResult both = Diff(dir, {"missing", "v2.tzk"});
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(Lines(both.err).size(), 2u) << both.err;
  for (const char* tolerance : {"nan", "-1", "inf", "x"})
    EXPECT_EQ(Diff(dir, {"good.tzk", "good.tzk", "--tolerance", tolerance}).status, 1) << tolerance;
}

}  // namespace
