// The text form of `check` as people read it: a short first line per
// finding with its details indented under it, notes folded into one line per
// kind (unless --notes), a note that repeats a piece's dead end folded into
// the piece, no line past 200 bytes; the same short form in GitHub
// annotations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_run.h"

namespace {

// The main pair 0-1 links to slot 2, which has no link out: a trap of one
// node, whose dead end is also an isolated-near-next note (created just
// after slot 1, 50 units from it). Its one-way link in is left out below.
NodeFile TrapNearItsEntrance() {
  return NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {0, 2}).Node(2, 150, 0, 0);
}

// A drop of three links from 1 back to 0, and a ring of three apart.
NodeFile TwoOneWayPaths() {
  return NodeFile()
      .Node(0, 0, 0, 0, {1})
      .Node(1, 100, 0, 60, {0, 2})
      .Node(2, 100, 100, 30, {3})
      .Node(3, 0, 100, 10, {0})
      .Node(4, 500, 0, 0, {5})
      .Node(5, 600, 0, 0, {6})
      .Node(6, 550, 80, 0, {4});
}

std::string WithoutSummary(const std::string& text) {
  const std::size_t last = text.rfind('\n', text.size() - 2);
  return last == std::string::npos ? "" : text.substr(0, last + 1);
}

TEST(TextLayout, PieceDetailsGoOnHelpAndNoteLines) {
  TempDir dir;
  TrapNearItsEntrance().Write(dir.File("map.tzk"));
  const RunResult run = RunCheck({"--ignore", "one-way-path", "map.tzk"}, dir.path());
  EXPECT_EQ(WithoutSummary(run.out),
            "map.tzk: slot 2 (150, 0, 0): warning: trap-area: area of 1 node that the main area reaches but that "
            "cannot return to it [trap-area]\n"
            "  = slots: 2\n"
            "  = note: 1 link in from the main area, no link out to it\n"
            "  = note: 1 dead end (slot 2)\n"
            "  = note: spans 0.0 by 0.0 units at heights 0.0 to 0.0\n"
            "  = help: add link 2 → 1 (50.0 units, level)\n"
            "  = note: slot 2 has no link out and lies 50.0 units from slot 1, created just before it "
            "(isolated-near-next)\n");
  // Without the piece reported, the note stands on its own again.
  const RunResult alone = RunCheck({"--notes", "--ignore", "trap-area,one-way-path", "map.tzk"}, dir.path());
  EXPECT_EQ(WithoutSummary(alone.out),
            "map.tzk: slot 2 (150, 0, 0): note: isolated-near-next: slot 2 has no link out and lies 50.0 units from "
            "slot 1, created just before it [isolated-near-next]\n");
  // GitHub keeps every finding, each message short on its first line.
  const RunResult github = RunCheck({"--format", "github", "--ignore", "one-way-path", "map.tzk"}, dir.path());
  EXPECT_EQ(github.out,
            "::warning file=map.tzk,title=trap-area::slot 2 (150, 0, 0): area of 1 node that the main area reaches "
            "but that cannot return to it%0Aslots: 2%0Anote: 1 link in from the main area, no link out to it%0Anote: "
            "1 dead end (slot 2)%0Anote: spans 0.0 by 0.0 units at heights 0.0 to 0.0%0Ahelp: add link 2 → 1 (50.0 "
            "units, level)\n"
            "::notice file=map.tzk,title=isolated-near-next::slot 2 (150, 0, 0): slot 2 has no link out and lies "
            "50.0 units from slot 1, created just before it\n");
}

TEST(TextLayout, NotesFoldIntoOneLinePerKindUnlessAskedFor) {
  TempDir dir;
  TwoOneWayPaths().Write(dir.File("map.tzk"));
  const RunResult folded = RunCheck({"--select", "note", "map.tzk"}, dir.path());
  EXPECT_EQ(WithoutSummary(folded.out),
            "map.tzk: note: one-way-path: 2 notes, at slots 1, 4 (--notes lists them) [one-way-path]\n");
  EXPECT_NE(folded.out.find("\nmap.tzk: 7 nodes, 8 links: 0 errors, 0 warnings, 2 notes; "), std::string::npos);
  const RunResult listed = RunCheck({"--notes", "--select", "note", "map.tzk"}, dir.path());
  EXPECT_EQ(WithoutSummary(listed.out),
            "map.tzk: slot 1 (100, 0, 60): note: one-way-path: 3 one-way links to slot 0 with no link back along "
            "them; falls 60.0 [one-way-path]\n"
            "  = path: 1 → 2 → 3 → 0\n"
            "map.tzk: slot 4 (500, 0, 0): note: one-way-path: ring of 3 one-way links back to slot 4 with no link "
            "back along them [one-way-path]\n"
            "  = path: 4 → 5 → 6 → 4\n");
  // JSON keeps every note.
  EXPECT_EQ(
      ParseJson(RunCheck({"--json", "--select", "note", "map.tzk"}, dir.path()).out)["files"][0]["findings"].size(),
      2u);
}

// 130 nodes on every second slot of one cell, a one-way chain of 100 links,
// and a trap of a chain of four hubs with 60 dead ends on every second slot: lists far
// longer than a line, cut with their count or at a comma.
TEST(TextLayout, NoLineIsLongerThan200Bytes) {
  TempDir dir;
  NodeFile file;
  for (int32_t i = 0; i < 130; i++) {
    const int32_t column = i % 12, row = i / 12;
    file.Node(2 * i, static_cast<float>(10 * column), static_cast<float>(10 * row));
  }
  for (int32_t i = 0; i <= 100; i++) {
    if (i < 100) file.Node(1000 + i, 5000.0f + 50 * static_cast<float>(i), 0, 0, {1001 + i});
    else file.Node(1000 + i, 5000.0f + 50 * static_cast<float>(i), 0, 0);
  }
  file.Node(2000, -5000, 0, 0, {2001}).Node(2001, -5000, 100, 0, {2000, 2002});
  for (int32_t hub = 0; hub < 4; hub++) {  // each hub leads on to the next
    std::vector<int32_t> ends;
    if (hub < 3) ends.push_back(2003 + hub);
    for (int32_t k = 0; k < 15; k++) {
      const int32_t slot = 2100 + 2 * (15 * hub + k);
      ends.push_back(slot);
      file.Node(slot, -5100.0f - 20 * static_cast<float>(k), 200.0f + 20 * static_cast<float>(hub), 0);
    }
    file.Node(2002 + hub, -5050, 150.0f + 20 * static_cast<float>(hub), 0).Entries(2002 + hub, ends);
  }
  file.Write(dir.File("map.tzk"));
  const RunResult run = RunCheck({"--notes", "map.tzk"}, dir.path());
  for (const std::string& line : Lines(run.out)) EXPECT_LE(line.size(), 200u) << line;
  EXPECT_NE(run.out.find("\n  = slots: 0, 2, 4, 6, "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(", … (130 slots; all in --json)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n  = path: 1000 → 1001 → 1002 → "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" → … (101 slots; all in --json)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n  = note: 60 dead ends (slots 2100, 2102, "), std::string::npos) << run.out;
  const nlohmann::json document = ParseJson(RunCheck({"--json", "map.tzk"}, dir.path()).out);
  for (const nlohmann::json& finding : document["files"][0]["findings"]) {
    if (finding["kind"] == "crowded-cell") {
      EXPECT_EQ(finding["slots"].size(), 130u);
    }
  }
}

}  // namespace
