// The operations of `nodetools edit` on node images: the line grammar, the
// byte rules of docs/edit.md (lists that shrink and grow, entries after a
// list's end, merge), and refusals that leave the image as it was.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "edit/edit_operations.h"
#include "edit/node_edits.h"
#include "exchange/line_text.h"
#include "test_support.h"

namespace {

using nodetools::ApplyEdit;
using nodetools::ApplyEditLines;
using nodetools::EditLines;
using nodetools::EditRun;
using nodetools::LineText;

// Builds a fresh image from the file's bytes, so edits to one image leave the NodeFile and other
// images as they were.
NodeImage ImageOf(const NodeFile& file) { return NodeImage(file.Bytes()); }

std::string Repeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t n = 0; n < times; n++) all += text;
  return all;
}

// Returns the slot's entries as stored, without stopping at the first negative one, so a test can
// also see what lies after the list's end.
std::vector<int32_t> Stored(const NodeImage& image, int32_t slot) {
  const NodeRecord node = image.Record(slot);
  return {node.entries.begin(), node.entries.end()};
}

// Fills up to NEIGHBOUR_SLOTS with -1, which lets a row write just the leading entries and still
// be compared with the whole array from Stored.
std::vector<int32_t> Padded(std::vector<int32_t> entries) {
  entries.resize(NEIGHBOUR_SLOTS, -1);
  return entries;
}

EditRun Apply(NodeImage& image, std::vector<std::string> texts) {
  return ApplyEditLines(image, EditLines::OfArguments(std::move(texts)));
}

// Five used slots; slot 0 stores entries after its list's end.
NodeFile Fixture() {
  // Slot 0's list is [1, 2, 1]: the -7 ends it and the 3 behind it is stale. Slot 2's list is just
  // [8], a link to an unused slot. Slot 9 gets entries but no origin, so it stays unused.
  return NodeFile()
      .Node(0, 0, 0, 0, {}, 77)
      .Entries(0, {1, 2, 1, -7, 3})
      .Node(1, 10, 0, 0, {0, 4})
      .Node(2, 20, 0, 0, {8, -1, 6, 2})
      .Node(3, 30, 0, 0, {1, 4, 1})
      .Node(4, 40, 0, 0, {1})
      .Entries(9, {1});  // unused, with a stale entry
}

struct ListRow {
  const char* name;
  std::vector<std::string> lines;
  int32_t slot;
  std::vector<int32_t> entries;  // all 16, padded with -1
};

TEST(EditBytes, ListsFollowTheWrittenRules) {
  const ListRow rows[] = {
      {"unlink shifts the list, the freed places become -1", {"unlink 0 1"}, 0, {2, -1, -1, -7, 3}},
      {"a list grows into freed places", {"unlink 0 1", "link 0 4"}, 0, {2, 4, -1, -7, 3}},
      {"a stored entry after the end does not join the list", {"link 2 1"}, 2, {8, 1, -1, 2}},
      {"delete removes the entries for the slot", {"delete 1"}, 3, {4, -1, -1}},
      {"merge: B's links without self or duplicates", {"merge 4 3"}, 4, {1}},
      {"merge: links to B go to A, no duplicate", {"merge 4 1"}, 3, {4, -1, -1}},
      {"merge: first entry for B becomes A", {"merge 2 1"}, 0, {2, -1, -1, -7, 3}},
      {"merge: A takes B's targets after its own", {"merge 0 3"}, 0, {1, 2, 1, 4, -1}},
      {"an unused slot's stale entry is not a link", {"delete 1"}, 9, {1}},
  };
  for (const ListRow& row : rows) {
    NodeImage image = ImageOf(Fixture());
    const EditRun run = Apply(image, row.lines);
    EXPECT_EQ(run.refusal, std::nullopt) << row.name;
    EXPECT_EQ(Stored(image, row.slot), Padded(row.entries)) << row.name;
  }
}

TEST(EditBytes, OnlyTheChangedFieldsChange) {
  const NodeFile file = Fixture().RawOrigin(5, FLOAT_NAN | 1, FLOAT_MINUS_ZERO, 0).Version(1);
  NodeImage image = ImageOf(NodeFile(file).Trailing("tail"));
  ASSERT_EQ(Apply(image, {"move 5 1 2 -0", "link 5 0", "delete 4", "add 7 8 9"}).refusal, std::nullopt);
  NodeFile expected = NodeFile(file).Trailing("tail");
  expected.RawOrigin(5, std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.0f), FLOAT_MINUS_ZERO)
      .Entries(5, {0})
      .Entries(1, {0})
      .Entries(3, {1, 1})
      .Node(4, 7, 8, 9);  // delete then add: the freed slot is the lowest unused one
  // Slot 3's list [1, 4, 1] lost its 4: the two 1s stay, the freed place is -1.
  EXPECT_TRUE(image.Bytes() == expected.Bytes());
  EXPECT_EQ(image.Record(0).bits, 77);
}

TEST(EditBytes, MergeRedirectsAndDeletes) {
  NodeImage image = ImageOf(Fixture());
  ASSERT_EQ(Apply(image, {"merge 0 1"}).refusal, std::nullopt);
  EXPECT_TRUE(image.Record(1).Unused());
  EXPECT_EQ(Stored(image, 1), Padded({}));
  EXPECT_EQ(image.Record(1).bits, 0);
  EXPECT_EQ(Stored(image, 0), Padded({2, 4, -1, -7, 3}));  // 1 removed, then 1's 4 (its 0 would be a self-link)
  EXPECT_EQ(Stored(image, 4), Padded({0}));
  EXPECT_EQ(Stored(image, 3), Padded({0, 4, -1}));
}

TEST(EditRuns, AddedSlotsAndNotes) {
  NodeImage image = ImageOf(Fixture());
  const EditRun run = Apply(image, {"# a comment", "", "add 1 2 3  # trailing comment", "link-both 5 0", "link 0 1",
                                    "unlink 4 3", "add\t4 5 6\r"});
  EXPECT_EQ(run.refusal, std::nullopt);
  EXPECT_EQ(run.added, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(run.notes, (std::vector<std::string>{"operation 5: note: 0 already links to 1",
                                                 "operation 6: note: 4 does not link to 3"}));
  EXPECT_EQ(Stored(image, 0), Padded({1, 2, 1, 5}));  // the 3 stored after the end would have joined: -1
}

TEST(EditRuns, RefusalsNameTheLineAndChangeNothing) {
  NodeFile full = Fixture();
  full.Entries(4, {0, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23});
  const std::pair<std::string, std::string> rows[] = {
      {"lnk 1 2", "unknown operation 'lnk'"},
      {"link 1", "link takes 2 arguments"},
      {"delete 1 2", "delete takes 1 argument"},
      {"link 1 x", "'x' is not a slot number"},
      {"link 1 -2", "'-2' is not a slot number"},
      {"link 1 4096", "slot 4096 is outside the table (0-4095)"},
      {"delete 000000000000000000000099999", "slot 99999 is outside the table (0-4095)"},
      {"add 1 2 z", "'z' is not a coordinate"},
      {"link 1 \x1b[2J", "'\\x1b[2J' is not a slot number"},
      {"\xef\xbb\xbflink 1 2", "unknown operation '\\xef\\xbb\\xbflink'"},
      {std::string("li\0nk 1 2", 9), "unknown operation 'li\\x00nk'"},
      {"add 1 2 nan", "'nan' is not a coordinate"},
      {"add 1 2 1e39", "coordinate '1e39' is not finite as a float"},
      {"link 5000 x", "slot 5000 is outside the table (0-4095)"},  // words left to right: form, then range
      {"add 1e39 z 0", "coordinate '1e39' is not finite as a float"},
      {"add 3.4028235677973366e38 0 0", "coordinate '3.4028235677973366e38' is not finite as a float"},
      {"move 1 9999 9999 9999.0", "(9999, 9999, 9999) is the position of an unused slot"},
      {"link 1 7", "slot 7 is unused"},
      {"unlink 7 1", "slot 7 is unused"},
      {"unlink-both 1 7", "slot 7 is unused"},
      {"link 1 1", "a node cannot link to itself"},
      {"link 4 1", "slot 4 already has 16 links"},
      {"link-both 1 4", "slot 4 already has 16 links"},
      {"merge 4 2", "merging 2 into 4 would give 4 17 links (at most 16)"},
      {"merge 2 2", "a node cannot be merged into itself"},
      // A long word is cut at 64 bytes in the message, with its length.
      {std::string(1 << 20, '\xff') + " 1 2", "unknown operation '" + Repeated("\\xff", 64) + "...' (1048576 bytes)"},
      {"link 1 " + std::string(100, 'x'), "'" + std::string(64, 'x') + "...' (100 bytes) is not a slot number"},
      {"delete 1" + std::string(99, '0'),
       "slot 1" + std::string(63, '0') + "... (100 bytes) is outside the table (0-4095)"},
      {"link 1 2" + std::string(1 << 20, ' ') + "3", "link takes 2 arguments"},
  };
  for (const auto& [line, reason] : rows) {
    NodeImage image = ImageOf(full);
    const EditRun run = Apply(image, {"link 0 4", line});
    EXPECT_EQ(run.refusal, "operation 2: " + reason) << line;
    // The first line was applied, the refused one changed nothing.
    NodeImage expected = ImageOf(full);
    Apply(expected, {"link 0 4"});
    EXPECT_TRUE(image.Bytes() == expected.Bytes()) << line;
  }
}

nodetools::EditOperation Operation(const std::string& line) {
  return *std::get<std::optional<nodetools::EditOperation>>(nodetools::ParseEditLine(line));
}

// A run keeps the first notes and counts the others.
TEST(EditRuns, NotesBeyondTheKeptOnesAreCounted) {
  NodeImage image = ImageOf(Fixture());
  const EditRun run = ApplyEditLines(image, EditLines::OfText("ops", Repeated("link 1 0\n", 2500)));
  EXPECT_EQ(run.refusal, std::nullopt);
  ASSERT_EQ(run.notes.size(), EditRun::KEPT_NOTES);
  EXPECT_EQ(run.notes.back(), "ops:1000: note: 1 already links to 0");
  EXPECT_EQ(run.notes_left_out, 1500u);
}

// A run of lines keeps an index of which lists hold each slot and which
// slots are free; applied one at a time the operations scan the table. Both
// give the same bytes, notes and refusals on random runs over random maps.
TEST(EditRuns, IndexedRunEqualsOperationsOneByOne) {
  std::mt19937 random(11);
  const auto pick = [&random](int32_t below) { return static_cast<int32_t>(random() % static_cast<uint32_t>(below)); };
  const char* kinds[] = {"link", "link-both", "unlink", "unlink-both", "delete", "merge", "add", "move"};
  for (int map = 0; map < 40; map++) {
    NodeFile file;
    const int32_t highest = 8 + pick(40);
    for (int32_t slot = 0; slot < highest; slot++) {
      if (pick(5) == 0) continue;
      std::vector<int32_t> entries;
      for (int32_t n = pick(17); n > 0; n--) {
        const int32_t odd = pick(12);  // now and then outside the table, or a negative entry that ends the list
        entries.push_back(odd == 0 ? 5000 : odd == 1 ? -7 : pick(highest + 2));
      }
      file.Node(slot, static_cast<float>(slot), 0, 0).Entries(slot, entries);
    }
    // Operations one by one on a copy: the accepted ones make the run, and
    // the last refused one ends it.
    NodeImage one_by_one = ImageOf(file);
    std::vector<std::string> lines, notes;
    std::string refusal;
    for (int n = 0; n < 200; n++) {
      const std::string kind = kinds[pick(8)];
      const std::string a = std::to_string(pick(highest + 2)), b = std::to_string(pick(highest + 2));
      const std::string line = kind == "add"      ? "add " + a + " 1 2"
                               : kind == "move"   ? "move " + a + " 3 4 5"
                               : kind == "delete" ? "delete " + a
                                                  : kind + " " + a + " " + b;
      const nodetools::EditOutcome outcome = ApplyEdit(one_by_one, Operation(line));
      if (outcome.refusal) continue;
      lines.push_back(line);
      for (const std::string& note : outcome.notes)
        notes.push_back("operation " + std::to_string(lines.size()) + ": " + note);
    }
    const std::string self = std::to_string(pick(highest + 2));
    lines.push_back("link " + self + " " + self);  // refused in any state: an unused slot, or a link to itself
    refusal = "operation " + std::to_string(lines.size()) + ": " +
              ApplyEdit(one_by_one, Operation(lines.back())).refusal.value_or("(not refused)");
    NodeImage indexed = ImageOf(file);
    const EditRun run = ApplyEditLines(indexed, EditLines::OfArguments(lines));
    EXPECT_EQ(run.refusal, refusal) << "map " << map;
    EXPECT_EQ(run.notes, notes) << "map " << map;
    EXPECT_TRUE(indexed.Bytes() == one_by_one.Bytes()) << "map " << map;
  }
}

TEST(EditRuns, EveryUsedSlotFilledRefusesAdd) {
  NodeFile file;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) file.Node(slot, static_cast<float>(slot), 0, 0);
  NodeImage image = ImageOf(file);
  EXPECT_EQ(Apply(image, {"add 1 2 3"}).refusal, "operation 1: every slot is used");
}

TEST(EditRuns, CoordinatesRoundLikeJavaScript) {
  // Nearest double first, then nearest float (Math.fround(Number(word))).
  const std::pair<std::string, float> rows[] = {
      {"1.5", 1.5f},   {"-.25", -0.25f}, {"7.", 7.0f}, {"+2E1", 20.0f}, {"3.40282356e38", 3.4028234663852886e38f},
      {"1e-50", 0.0f},
  };
  for (const auto& [word, value] : rows) {
    NodeImage image = ImageOf(NodeFile());
    ASSERT_EQ(Apply(image, {"add " + word + " 0 0"}).refusal, std::nullopt) << word;
    EXPECT_EQ(image.Record(0).origin[0], std::bit_cast<uint32_t>(value)) << word;
  }
  NodeImage image = ImageOf(NodeFile());
  Apply(image, {"add -0 0 0"});
  EXPECT_EQ(image.Record(0).origin[0], FLOAT_MINUS_ZERO);
}

// The exported lines' numbers are std::to_chars's text: every quarter the
// quick path writes (and the floats beside its edges), whole numbers
// around its limit, and values it leaves to std::to_chars.
TEST(ExportNumbers, WrittenAsToCharsWritesThem) {
  const auto expect_float = [](float value) {
    char quick[32], exact[32];
    const std::string_view written(quick, static_cast<std::size_t>(LineText::FloatText(quick, value) - quick));
    const std::string_view wanted(exact, static_cast<std::size_t>(std::to_chars(exact, exact + 32, value).ptr - exact));
    EXPECT_EQ(written, wanted) << std::bit_cast<uint32_t>(value);
  };
  for (int32_t quarters = -262148; quarters <= 262148; quarters++) {
    const float value = static_cast<float>(quarters) / 4;
    expect_float(value);
    expect_float(std::nextafter(value, 1e9f));
  }
  for (const float value : {-0.0f, 1e-45f, 0.1f, 1e5f, 65535.75f, 65536.25f, 3.4028235e38f, -1e-7f})
    expect_float(value);
  for (int64_t value = -200000; value <= 200000; value++) {
    char quick[32], exact[32];
    const std::string_view written(quick, static_cast<std::size_t>(LineText::IntegerText(quick, value) - quick));
    const std::string_view wanted(exact, static_cast<std::size_t>(std::to_chars(exact, exact + 32, value).ptr - exact));
    ASSERT_EQ(written, wanted);
  }
}

// The rows of the operations table of docs/edit.md ("| `link A B` | ...").
std::vector<std::string> DocumentedOperations() {
  std::ifstream in(std::string(NODETOOLS_DOCS) + "/edit.md");
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(in, line) && line != "| operation | what it does |") {
  }
  std::getline(in, line);  // |---|---|
  while (std::getline(in, line) && line.rfind("| `", 0) == 0) rows.push_back(line.substr(3, line.find('`', 3) - 3));
  return rows;
}

// docs/edit.md lists every operation of the grammar, in its order, each with
// the words it takes: with numbers for its slots and coordinates, it parses.
TEST(EditGrammar, DocsTableIsTheGrammar) {
  std::vector<std::string> documented;
  for (const std::string& row : DocumentedOperations()) {
    std::istringstream words(row);
    std::string name, word;
    words >> name;
    std::string line = name;
    for (int n = 1; words >> word; n++) line += " " + std::to_string(n);  // A B, N X Y Z, ...
    EXPECT_TRUE(std::holds_alternative<std::optional<nodetools::EditOperation>>(nodetools::ParseEditLine(line)))
        << row << ": " << line;
    documented.push_back(name);
  }
  const std::vector<std::string_view> grammar = nodetools::EditKindNames();
  EXPECT_EQ(documented, std::vector<std::string>(grammar.begin(), grammar.end()));
}

// An operation written back as a line reads as the same operation.
TEST(EditGrammar, OperationLineReadsBackAsTheOperation) {
  for (const char* line :
       {"link 1 2", "unlink-both 4095 0", "delete 5", "add 1.5 -0 3.4e38", "move 7 0.1 -2 1e-40", "merge 3 4"}) {
    const auto operation = std::get<std::optional<nodetools::EditOperation>>(nodetools::ParseEditLine(line));
    const std::string written = nodetools::OperationLine(*operation);
    const auto again = std::get<std::optional<nodetools::EditOperation>>(nodetools::ParseEditLine(written));
    EXPECT_EQ(again->kind, operation->kind) << line << " -> " << written;
    EXPECT_EQ(again->slots, operation->slots) << line << " -> " << written;
    EXPECT_EQ(again->position, operation->position) << line << " -> " << written;
  }
  EXPECT_EQ(nodetools::OperationLine(
                std::get<std::optional<nodetools::EditOperation>>(nodetools::ParseEditLine("move 7 1.5 -0 2")).value()),
            "move 7 1.5 -0 2");
}

}  // namespace
