// Tests of the page's core as the native build compiles it (the browser
// tests run the WebAssembly build of the same code): what an edit line
// answers, undo by replay, the settings the command writes into the page
// read back as the rules and limits it was given, and how each finding is
// marked.
#include <gtest/gtest.h>

#include "checks/check_map.h"
#include "node_file.h"
#include "page_core/finding_marks.h"
#include "page_core/page_core.h"
#include "page_core/page_settings.h"
#include "report/review.h"

namespace nodetools {
namespace {

// Two linked nodes (0, 1) and a lone one (2).
PageCore SmallCore(PageSettings settings = {}) {
  return PageCore("maps/m.tzk", NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {0}).Node(2, 50, 80, 0).Bytes(),
                  std::move(settings));
}

TEST(PageCore, EditLinesAnswerAsTheCommandWouldAndReplayUndoes) {
  PageCore core = SmallCore();
  const std::string original = core.File();
  const struct {
    const char* line;
    bool done;
    const char* text;  // done: the line listed, else the reason
    const char* note;
  } rows[] = {
      {"link  1\t2 # to the lone one", true, "link 1 2", ""},
      {"link 1 2", false, "note: 1 already links to 2", ""},
      {"link-both 0 2", true, "link-both 0 2", ""},
      {"add +1.50 -0 0.1", true, "add 1.5 -0 0.1", "added slot 3"},
      {"move 3 1e1 2 3", true, "move 3 10 2 3", ""},
      {"link 2 2", false, "a node cannot link to itself", ""},
      {"unlink 5 0", false, "slot 5 is unused", ""},
      {"# a comment", false, "nothing to do", ""},
      {"jump 1 2", false, "unknown operation 'jump'", ""},
  };
  std::vector<std::string> done;
  for (const auto& row : rows) {
    const PageEdit edit = core.Apply(row.line);
    EXPECT_EQ(edit.done, row.done) << row.line;
    EXPECT_EQ(row.done ? edit.line : edit.reason, row.text) << row.line;
    EXPECT_EQ(edit.note, row.note) << row.line;
    if (edit.done) done.push_back(edit.line);
  }
  // The lines listed, applied again to the file as read, give the same bytes.
  const std::string edited = core.File();
  core.Replay(done);
  EXPECT_EQ(core.File(), edited);
  core.Replay({});
  EXPECT_EQ(core.File(), original);
}

TEST(PageCore, FindingsAreCheckThenReviewOfTheBytes) {
  PageCore core = SmallCore();
  EXPECT_TRUE(core.Findings().kind.empty()) << "no findings before the first check";
  core.Check();
  const NodeGraph graph = std::get<NodeGraph>(
      DecodeNodeGraph("maps/m.tzk", reinterpret_cast<const unsigned char*>(core.File().data()), core.File().size()));
  const MapReport expected = CheckGraph(graph, {});
  ASSERT_EQ(core.Report().findings.size(), expected.findings.size());
  EXPECT_EQ(FindingsJsonText(core.Report()), FindingsJsonText(expected));
  EXPECT_EQ(core.Findings().kind.size(), expected.findings.size());
  EXPECT_EQ(core.Graph().slots, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(core.Graph().out_begin, (std::vector<int32_t>{0, 1, 2, 2}));
  // The messages by block, as the findings list reads them.
  const auto& findings = expected.findings;
  ASSERT_FALSE(findings.empty());
  const auto messages = [&](std::size_t first, std::size_t end) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t f = first; f < end; f++) list.push_back(findings[f].message);
    return list.dump();
  };
  EXPECT_EQ(MessagesText(core.Report(), 0, 256), messages(0, findings.size()));
  EXPECT_EQ(MessagesText(core.Report(), 0, 0), "[]");
  EXPECT_EQ(MessagesText(core.Report(), static_cast<int32_t>(findings.size()), 256), "[]");
  EXPECT_EQ(MessagesText(core.Report(), -3, 1), messages(0, 1));
}

TEST(PageSettings, ReadBackAsWrittenWithTheAcceptEntriesOfThisMap) {
  CheckOptions options;
  options.min_spacing = 12.5;
  options.max_link = 300;
  options.max_fall = 40;
  FindingRules rules;
  rules.select = {Severity::warning, Kind::isolated};
  rules.ignore = {Kind::self_link};
  rules.severities = {{Kind::isolated, Severity::error}};
  rules.accept = {{"m", "", Kind::isolated, std::vector<int32_t>{2}, "a lookout"},
                  {"other", "", Kind::dead_end, std::nullopt, "another map's"},
                  {"m*", "", Kind::one_way_path, std::nullopt, "every one"}};
  const PageSettings read = PageSettingsFromJson(PageSettingsJson(options, rules, "maps/m.tzk"));
  EXPECT_EQ(read.options.min_spacing, 12.5);
  EXPECT_EQ(read.options.max_link, 300);
  EXPECT_FALSE(read.options.max_climb.has_value());
  EXPECT_EQ(read.options.max_fall, 40);
  EXPECT_EQ(read.rules.select, rules.select);
  EXPECT_EQ(read.rules.ignore, rules.ignore);
  EXPECT_EQ(read.rules.severities, rules.severities);
  ASSERT_EQ(read.rules.accept.size(), 2u);
  EXPECT_EQ(read.rules.accept[0].kind, Kind::isolated);
  EXPECT_EQ(read.rules.accept[0].slots, std::vector<int32_t>{2});
  EXPECT_EQ(read.rules.accept[1].kind, Kind::one_way_path);
  EXPECT_FALSE(read.rules.accept[1].slots.has_value());
  // What is not set stays unset: the core works the long-link limit out from the map.
  EXPECT_FALSE(PageSettingsFromJson(PageSettingsJson({}, {}, "m.tzk")).options.max_link.has_value());
}

// A finding marks what draw --mark marks: a note rings every node it names,
// a warning or an error the first; an area tints all; a cell is outlined
// around its first node's position; a link needs its two ends.
TEST(FindingMarks, AsDrawMarksThem) {
  const Vector here{300, -10, 5}, there{0, 0, 0};
  const struct {
    Kind kind;
    Severity severity;
    std::vector<int32_t> slots;
    MarkShape shape;
    std::vector<int32_t> marked;
  } rows[] = {
      {Kind::dead_end, Severity::warning, {4, 5}, MarkShape::ring, {4}},
      {Kind::isolated_near_next, Severity::note, {4, 5, 6}, MarkShape::ring, {4, 5, 6}},
      {Kind::trap_area, Severity::warning, {1, 2, 3}, MarkShape::tint, {1, 2, 3}},
      {Kind::crowded_cell, Severity::warning, {7, 8}, MarkShape::cell, {7}},
      {Kind::long_link, Severity::warning, {2, 9}, MarkShape::link, {2, 9}},
      {Kind::long_link, Severity::warning, {2}, MarkShape::none, {}},
      {Kind::one_way_path, Severity::note, {1, 2}, MarkShape::none, {}},
      {Kind::dead_end, Severity::error, {}, MarkShape::none, {}},
  };
  MapReport report;
  for (const auto& row : rows) {
    report.findings.push_back(
        Finding{row.kind, row.severity, row.slots, std::vector<Vector>(row.slots.size(), here), "", {}});
  }
  report.findings[4].positions = {here, there};
  const FindingMarks marks = MarksOf(report);
  ASSERT_EQ(marks.shape.size(), std::size(rows));
  for (std::size_t f = 0; f < std::size(rows); f++) {
    EXPECT_EQ(marks.shape[f], static_cast<int32_t>(rows[f].shape)) << f;
    const std::vector<int32_t> marked(marks.slots.begin() + marks.slot_begin[f],
                                      marks.slots.begin() + marks.slot_begin[f + 1]);
    EXPECT_EQ(marked, rows[f].marked) << f;
  }
  // (300, -10) lies in cell (33, 31): x from 256 * 33 - 8192.5, y from 256 * 31 - 8192.5.
  EXPECT_EQ(marks.cell_boxes, (std::vector<float>{255.5f, -256.5f, 511.5f, -0.5f}));
}

}  // namespace
}  // namespace nodetools
