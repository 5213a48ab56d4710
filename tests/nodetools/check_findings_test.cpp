// `nodetools check` on one small map per row: the finding lines of one kind
// in the text report, the same findings in the JSON document, and the exit
// status for each --fail-on level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "check_run.h"
#include "checks/finding_kinds.h"
#include "report/kind_help.h"

namespace {

// One finding as both forms must give it. The slots are compared in order with the JSON document's
// list, so they are not always ascending: a one-way path lists 1, 2, 3, 0, and a ring names its
// first slot again at the end. The line leaves out the map's name in front and the "[kind]" at the
// end, which the test adds.
struct Expected {
  std::vector<int32_t> slots;
  std::string line;  // after "map.tzk: "
};

struct Row {
  std::string name;
  NodeFile file;
  std::string kind;                // the kind whose findings are compared
  std::vector<Expected> findings;  // all findings of that kind, in order
  std::array<int, 3> status;       // with --fail-on error, warning, note
  std::vector<std::string> options = {};
  std::string summary{};  // the whole summary line, when given
};

// GoogleTest finds this by the argument's type and prints a failing row by its name. Without it a
// failure would show the bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Two nodes 100 units apart, linked both ways: a map without findings.
NodeFile Pair() { return NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {0}); }

// `count` unlinked nodes 10 units apart, all in meredian cell (32, 32).
NodeFile Crowd(int32_t count) {
  NodeFile file;
  for (int32_t slot = 0; slot < count; slot++) {
    const int32_t column = slot % 12, row = slot / 12;
    file.Node(slot, static_cast<float>(10 * column), static_cast<float>(10 * row), 0);
  }
  return file;
}

// A crowded-cell finding names each node of the cell, so the row for 120 nodes expects the slots 0
// to 119 in ascending order.
std::vector<int32_t> SlotsBelow(int32_t count) {
  std::vector<int32_t> slots;
  for (int32_t slot = 0; slot < count; slot++) slots.push_back(slot);
  return slots;
}

// clang-format off
std::vector<Row> Rows() {
  return {
      {"CleanMap", Pair(), "", {}, {0, 0, 0}, {},
       "map.tzk: 2 nodes, 2 links: 0 errors, 0 warnings, 0 notes; long links over 400.0 (median 100.0); climbs up to "
       "0.0, falls up to 0.0"},
      {"LinkOutOfTable", NodeFile().Node(0, 0, 0, 0, {1, 4096, 2147483647}).Node(1, 100, 0, 0, {0}),
       "link-out-of-table",
       {{{0}, "slot 0 (0, 0, 0): error: link-out-of-table: link entry 1 is 4096, outside the node table (0-4095)"},
        {{0}, "slot 0 (0, 0, 0): error: link-out-of-table: link entry 2 is 2147483647, outside the node table "
              "(0-4095)"}},
       {2, 2, 2}},
      {"LinkToEmptySlot", NodeFile().Node(0, 0, 0, 0, {1, 7, 4095}).Node(1, 100, 0, 0, {0}), "link-to-empty-slot",
       {{{0}, "slot 0 (0, 0, 0): error: link-to-empty-slot: link entry 1 leads to slot 7, which holds no node"},
        {{0}, "slot 0 (0, 0, 0): error: link-to-empty-slot: link entry 2 leads to slot 4095, which holds no node"}},
       {2, 2, 2}},
      {"BadPosition", Pair().Node(2, 0, 0, 0, {0}).RawOrigin(2, FLOAT_INFINITY, 0, FLOAT_NAN), "bad-position",
       {{{2}, "slot 2 (inf, 0, nan): error: bad-position: a coordinate is not a finite number"}},
       {2, 2, 2}},
      {"SelfLink", NodeFile().Node(0, 0, 0, 0, {1, 0}).Node(1, 100, 0, 0, {0}), "self-link",
       {{{0}, "slot 0 (0, 0, 0): warning: self-link: link entry 1 links the node to itself"}},
       {0, 2, 2}},
      {"DuplicateLink", NodeFile().Node(0, 0, 0, 0, {1, 1, 1}).Node(1, 100, 0, 0, {0}), "duplicate-link",
       {{{0, 1}, "slot 0 (0, 0, 0): warning: duplicate-link: 3 links to slot 1"}},
       {0, 2, 2}},
      // A node whose only link is to itself is isolated; so is the highest slot.
      // Each is linked both ways to the nearest node of the main area within
      // the length limit (400): 5 is, 7 and 4095 are too far.
      {"Isolated", Pair().Node(5, 500, 0, 0).Node(7, 700, 0, 0, {7}).Node(4095, 900, 0, 0), "isolated",
       {{{5}, "slot 5 (500, 0, 0): warning: isolated: no link to or from another node; to join it: add link 5 → 1 "
              "(400.0 units, level), add link 1 → 5 (400.0 units, level)"},
        {{7}, "slot 7 (700, 0, 0): warning: isolated: no link to or from another node; no walkable link joins it: the "
              "nearest, add link 7 → 1 (600.0 units, level), breaks the length limit 400.0"},
        {{4095}, "slot 4095 (900, 0, 0): warning: isolated: no link to or from another node; no walkable link joins "
                 "it: the nearest, add link 4095 → 1 (800.0 units, level), breaks the length limit 400.0"}},
       {0, 2, 2}},
      // Both ways to the nearest node: the way back is named with the limit
      // only it breaks.
      {"IsolatedBackBreaks", Pair().Node(2, 150, 0, 50), "isolated",
       {{{2}, "slot 2 (150, 0, 50): warning: isolated: no link to or from another node; no walkable link joins it: the "
              "nearest, add link 2 → 1 (70.7 units, falls 50.0), and add link 1 → 2 (70.7 units, rises "
              "50.0), which breaks the climb limit 10.0"}},
       {0, 2, 2}, {"--max-climb", "10", "--max-fall", "60"}},
      // The main area is the single node 0 here: a dead end that no piece holds.
      {"DeadEnd", NodeFile().Node(0, 0, 0, 0).Node(1, 100, 0, 0, {0}), "dead-end",
       {{{0}, "slot 0 (0, 0, 0): warning: dead-end: 1 link in, none out; to mend it: add link 0 → 1 (100.0 units, "
              "level)"}},
       {0, 2, 2}},
      // A drop from the main pair into 2, which leads on to two dead ends: one
      // climbs back to the main area (a climb of 50 allowed), the other walks
      // back to 2, which then reaches it.
      {"TrapArea",
       Pair().Node(1, 100, 0, 0, {0, 2}).Node(2, 200, 0, -50, {3, 4}).Node(3, 300, 0, -50).Node(4, 200, 100, -50),
       "trap-area",
       {{{2, 3, 4}, "slot 2 (200, 0, -50): warning: trap-area: area of 3 nodes (slots 2-4) that the main area reaches "
                    "but that cannot return to it; 1 link in from the main area, no link out to it; 2 dead ends "
                    "(slots 3-4); spans 100.0 by 100.0 units at heights -50.0 to -50.0; to join it: add link 3 → 2 "
                    "(100.0 units, level), add link 4 → 1 (150.0 units, rises 50.0)"}},
       {0, 2, 2}, {"--max-climb", "50"}},
      // A drop down a shaft (60) from a main area whose two-way links climb
      // 20 at most: the way back is not straight up but from the far end of
      // the ramp.
      {"ShaftTrap",
       NodeFile().Node(0, 0, 0, 0, {1, 4}).Node(1, 100, 0, 0, {0, 2}).Node(2, 200, 0, -20, {1, 3})
           .Node(3, 300, 0, -40, {2}).Node(4, 0, 0, -60),
       "trap-area",
       {{{4}, "slot 4 (0, 0, -60): warning: trap-area: area of 1 node (slot 4) that the main area reaches but that "
              "cannot return to it; 1 link in from the main area, no link out to it; 1 dead end (slot 4); spans 0.0 by "
              "0.0 units at heights -60.0 to -60.0; to join it: add link 4 → 3 (300.7 units, rises 20.0)"}},
       {0, 2, 2}, {},
       "map.tzk: 5 nodes, 7 links: 0 errors, 1 warning, 1 note; long links over 404.0 (median 101.0); climbs up to "
       "20.0, falls up to 60.0"},
      // The same shaft with a climb of 10 at most: nothing joins it, and the
      // finding says which limit the nearest link breaks.
      {"ShaftTrapNoWalkableJoin",
       NodeFile().Node(0, 0, 0, 0, {1, 4}).Node(1, 100, 0, 0, {0, 2}).Node(2, 200, 0, -20, {1, 3})
           .Node(3, 300, 0, -40, {2}).Node(4, 0, 0, -60),
       "trap-area",
       {{{4}, "slot 4 (0, 0, -60): warning: trap-area: area of 1 node (slot 4) that the main area reaches but that "
              "cannot return to it; 1 link in from the main area, no link out to it; 1 dead end (slot 4); spans 0.0 by "
              "0.0 units at heights -60.0 to -60.0; no walkable link joins it: the nearest, add link 4 → 0 (60.0 "
              "units, rises 60.0), breaks the climb limit 10.0"}},
       {0, 2, 2}, {"--max-climb", "10"}},
      // A trap (2) next to a piece that reaches the main area (3): one link
      // from the trap into it mends both, where the way up to the main area
      // climbs too much.
      {"TrapMendedThroughAnotherPiece",
       NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 20, {0, 2}).Node(2, 200, 0, -30).Node(3, 200, 40, -15, {0}),
       "trap-area",
       {{{2}, "slot 2 (200, 0, -30): warning: trap-area: area of 1 node (slot 2) that the main area reaches but that "
              "cannot return to it; 1 link in from the main area, no link out to it; 1 dead end (slot 2); spans 0.0 by "
              "0.0 units at heights -30.0 to -30.0; to join it: add link 2 → 3 (42.7 units, rises 15.0)"}},
       {0, 2, 2}},
      // A piece of one node is "slot", not "slots".
      {"OneNodeTrap", Pair().Node(1, 100, 0, 0, {0, 2}).Node(2, 200, 0, 0), "trap-area",
       {{{2}, "slot 2 (200, 0, 0): warning: trap-area: area of 1 node (slot 2) that the main area reaches but that "
              "cannot return to it; 1 link in from the main area, no link out to it; 1 dead end (slot 2); spans 0.0 "
              "by 0.0 units at heights 0.0 to 0.0; to join it: add link 2 → 1 (100.0 units, level)"}},
       {0, 2, 2}},
      {"UnreachedArea", Pair().Node(2, 200, 0, 0, {3, 1}).Node(3, 300, 0, 0, {2}), "unreached-area",
       {{{2, 3}, "slot 2 (200, 0, 0): warning: unreached-area: area of 2 nodes (slots 2-3) that can reach the main "
                 "area but that it cannot reach; no link in from the main area, 1 link out to it; no dead end; spans "
                 "100.0 by 0.0 units at heights 0.0 to 0.0; to join it: add link 1 → 2 (100.0 units, level)"}},
       {0, 2, 2}},
      // The larger area is the main one; a lone node without links is only
      // isolated. Equal candidates go to the lower slots.
      {"DetachedArea",
       Pair().Node(5, 900, 0, 0).Node(10, 0, 500, 0, {11}).Node(11, 100, 500, 0, {12}).Node(12, 50, 580, 0, {10, 11}),
       "detached-area",
       {{{0, 1}, "slot 0 (0, 0, 0): warning: detached-area: area of 2 nodes (slots 0-1) that neither reach nor can be "
                 "reached from the main area; no link in from the main area, no link out to it; no dead end; spans "
                 "100.0 by 0.0 units at heights 0.0 to 0.0; to join it: add link 0 → 10 (500.0 units, level), add "
                 "link 10 → 0 (500.0 units, level)"}},
       {0, 2, 2}, {"--max-link", "500"}},
      // Beyond the length limit (four times the median, 388.7) no link joins it.
      {"DetachedAreaTooFar",
       Pair().Node(5, 900, 0, 0).Node(10, 0, 500, 0, {11}).Node(11, 100, 500, 0, {12}).Node(12, 50, 580, 0, {10, 11}),
       "detached-area",
       {{{0, 1}, "slot 0 (0, 0, 0): warning: detached-area: area of 2 nodes (slots 0-1) that neither reach nor can be "
                 "reached from the main area; no link in from the main area, no link out to it; no dead end; spans "
                 "100.0 by 0.0 units at heights 0.0 to 0.0; no walkable link joins it: the nearest, add link 0 → 10 "
                 "(500.0 units, level), breaks the length limit 388.7"}},
       {0, 2, 2}},
      // 2 is trapped, 3 unreached: one link from 2 to 3 serves both.
      {"MixedArea", Pair().Node(1, 100, 0, 0, {0, 2}).Node(2, 200, 0, 0).Node(3, 0, 100, 32, {0, 2}), "mixed-area",
       {{{2, 3}, "slot 2 (200, 0, 0): warning: mixed-area: area of 2 nodes (slots 2-3) of mixed sorts: 1 the main "
                 "area reaches that cannot return and 1 that reaches it but cannot be reached from it; 1 link in from "
                 "the main area, 1 link out to it; 1 dead end (slot 2); spans 200.0 by 100.0 units at heights 0.0 to "
                 "32.0; to join it: add link 2 → 3 (225.9 units, rises 32.0)"}},
       {0, 2, 2}, {"--max-climb", "32"}},
      // A drop of three links from 1 back to 0, and a ring of three apart.
      {"OneWayPath",
       NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 60, {0, 2}).Node(2, 100, 100, 30, {3}).Node(3, 0, 100, 10, {0})
           .Node(4, 500, 0, 0, {5}).Node(5, 600, 0, 0, {6}).Node(6, 550, 80, 0, {4}),
       "one-way-path",
       {{{1, 2, 3, 0}, "slot 1 (100, 0, 60): note: one-way-path: 3 one-way links to slot 0 with no link back along "
                       "them; falls 60.0"},
        {{4, 5, 6, 4}, "slot 4 (500, 0, 0): note: one-way-path: ring of 3 one-way links back to slot 4 with no link "
                       "back along them"}},
       {0, 2, 2}},
      // 0-2 and 2-3 are 5 apart, 0-3 is 10 apart: one group of three.
      {"StackedChain", NodeFile().Node(0, 0, 0, 0, {1, 2}).Node(1, 100, 0, 0, {0}).Node(2, 3, 4, 0, {0, 3}).Node(3, 6, 8, 0, {2}),
       "stacked-nodes",
       {{{0, 2, 3}, "slot 0 (0, 0, 0): warning: stacked-nodes: group of 3 nodes joined by pairs closer than 8.0 "
                    "units (slots 0, 2-3); closest pair 0-2 at 5.0"}},
       {0, 2, 2}},
      {"StackedWiderSpacing", NodeFile().Node(0, 0, 0, 0, {1, 2}).Node(1, 100, 0, 0, {0}).Node(2, 3, 4, 0, {0}),
       "stacked-nodes",
       {{{0, 2}, "slot 0 (0, 0, 0): warning: stacked-nodes: group of 2 nodes joined by pairs closer than 10.5 "
                 "units (slots 0, 2); closest pair 0-2 at 5.0"}},
       {0, 2, 2}, {"--min-spacing", "10.5"}},
      {"StackedNarrowerSpacing", NodeFile().Node(0, 0, 0, 0, {1, 2}).Node(1, 100, 0, 0, {0}).Node(2, 3, 4, 0, {0}),
       "stacked-nodes", {}, {0, 0, 0}, {"--min-spacing", "4.5"}},
      // Distances in 3D; exactly the spacing apart is not closer.
      {"StackedIn3D", Pair().Node(2, 4, 4, 5, {0}).Node(3, -8, 0, 0, {0}).Node(0, 0, 0, 0, {1, 2, 3}), "stacked-nodes",
       {{{0, 2}, "slot 0 (0, 0, 0): warning: stacked-nodes: group of 2 nodes joined by pairs closer than 8.0 "
                 "units (slots 0, 2); closest pair 0-2 at 7.5"}},
       {0, 2, 2}},
      // Lengths 100, 100, 100, 1700 and 5000: median 100, limit 400.
      {"LongLink",
       NodeFile().Node(0, 0, 0, 0, {1, 5}).Node(1, 100, 0, 0, {0, 2}).Node(2, 200, 0, 0, {1, 3}).Node(3, 300, 0, 0, {2, 4})
           .Node(4, 2000, 0, 0, {3}).Node(5, 0, 5000, 0, {0}).Node(0, 0, 0, 0, {1, 5}),
       "long-link",
       {{{0, 5}, "slot 0 (0, 0, 0): warning: long-link: two-way link to slot 5 (0, 5000, 0) is 5000.0 units long "
                 "(limit 400.0)"},
        {{3, 4}, "slot 3 (300, 0, 0): warning: long-link: two-way link to slot 4 (2000, 0, 0) is 1700.0 units long "
                 "(limit 400.0)"}},
       {0, 2, 2}, {},
       "map.tzk: 6 nodes, 10 links: 0 errors, 2 warnings, 0 notes; long links over 400.0 (median 100.0); climbs up to "
       "0.0, falls up to 0.0"},
      // Links over the length limit teach no climb or fall.
      {"LongLinkGivenLimit", NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 100, 0, 0, {2}).Node(2, 300, 0, 0, {0}),
       "long-link",
       {{{0, 1}, "slot 0 (0, 0, 0): warning: long-link: one-way link to slot 1 (100, 0, 0) is 100.0 units long (limit "
                 "50.0)"},
        {{1, 2}, "slot 1 (100, 0, 0): warning: long-link: one-way link to slot 2 (300, 0, 0) is 200.0 units long "
                 "(limit 50.0)"},
        {{2, 0}, "slot 2 (300, 0, 0): warning: long-link: one-way link to slot 0 (0, 0, 0) is 300.0 units long (limit "
                 "50.0)"}},
       {0, 2, 2}, {"--max-link", "50"},
       "map.tzk: 3 nodes, 3 links: 0 errors, 3 warnings, 1 note; long links over 50.0 (median 200.0); climbs up to "
       "any, falls up to any"},
      {"CrowdedCell", Crowd(120), "crowded-cell",
       {{SlotsBelow(120), "slot 0 (0, 0, 0): warning: crowded-cell: meredian cell (32, 32) holds 120 nodes (the bot keeps at most "
             "120)"}},
       {0, 2, 2}},
      {"CellJustBelowCapacity", Crowd(119), "crowded-cell", {}, {0, 2, 2}},
      {"ConsecutiveIsolated", Pair().Node(5, 500, 0, 0).Node(6, 600, 0, 0), "consecutive-isolated",
       {{{5, 6}, "slot 5 (500, 0, 0): note: consecutive-isolated: slots 5 and 6 have no links and were created one "
                 "after the other, 100.0 units apart"}},
       {0, 2, 2}},
      // "No links" counts stored entries: slot 3's self-link keeps it out of the pairs.
      {"IsolatedNearNext", Pair().Node(2, 150, 0, 0).Node(3, 160, 0, 0, {3}), "isolated-near-next",
       {{{2, 1}, "slot 2 (150, 0, 0): note: isolated-near-next: slot 2 has no links and lies 50.0 units from slot 1, "
                 "created just before it"},
        {{2, 3}, "slot 2 (150, 0, 0): note: isolated-near-next: slot 2 has no links and lies 10.0 units from slot 3, "
                 "created just after it"}},
       {0, 2, 2}},
      // A node without entries that another links to has no link out, not no links.
      {"IsolatedNearNextLinkedTo", Pair().Node(1, 100, 0, 0, {0, 2}).Node(2, 150, 0, 0), "isolated-near-next",
       {{{2, 1}, "slot 2 (150, 0, 0): note: isolated-near-next: slot 2 has no link out and lies 50.0 units from "
                 "slot 1, created just before it"}},
       {0, 2, 2}},
      {"Truncated", Pair().Length(1000), "damaged-file",
       {{{}, "error: damaged-file: Node file map.tzk is truncated: 1000 bytes, expected 327684"}},
       {1, 1, 1}, {}, "map.tzk: not checked: 1 error, 0 warnings, 0 notes"},
      {"OtherVersion", Pair().Version(2), "damaged-file",
       {{{}, "error: damaged-file: Node file map.tzk has version 2, expected 1"}},
       {1, 1, 1}},
      {"NoLinkToMeasure", NodeFile().Node(3, 5, 5, 5), "isolated",
       {{{3}, "slot 3 (5, 5, 5): warning: isolated: no link to or from another node; no walkable link joins it (no node "
              "to link to)"}},
       {0, 2, 2}, {}, "map.tzk: 1 node, 0 links: 0 errors, 1 warning, 0 notes; no link to measure"},
  };
}
// clang-format on

class CheckFindings : public testing::TestWithParam<Row> {};

// Takes the last line without its newline. The last character is dropped whatever it is, so the
// text must end with a newline, as the report does. For "a\nbc\n" end is 4, the newline before the
// line is found at 1, and the result is the two characters from 2, "bc".
std::string SummaryOf(const std::string& text) {
  const std::size_t end = text.empty() ? 0 : text.size() - 1;
  // The search starts one before the final newline, or it would find that one and give an empty
  // line. A report of a single line has no earlier newline, and the line then starts at 0.
  const std::size_t begin = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1));
}

// The JSON value of one coordinate: its number, or null when not finite.
nlohmann::json Coordinate(float value) {
  // JSON has no infinity or NaN, so the document holds null for them. The expected value must be
  // null too, since a NaN would compare unequal even to itself. The BadPosition row, at (inf, 0,
  // nan), expects null, 0 and null.
  return std::isfinite(value) ? nlohmann::json(static_cast<double>(value)) : nlohmann::json(nullptr);
}

// "slot 0 (0, 0, 0): warning: kind: message" split at ": kind: ".
struct LineParts {
  // The two parts of a text line that the JSON document gives as fields of their own.
  std::string severity, message;
};

// Takes the severity and the message out of the expected text line, so that a row states them once
// for both forms. The line must hold the kind between ": " and ": ". In "slot 0 (0, 0, 0):
// warning: self-link: link entry 1" the kind's separator is at 25 and the one before the severity
// at 16, so the severity is the 7 characters from 18 and the message starts at 25 + 9 + 4 = 38.
LineParts SplitLine(const std::string& line, const std::string& kind) {
  const std::size_t at = line.find(": " + kind + ": ");
  // Looks backwards from just before the kind's own separator, so that this one is not found
  // again. A damaged-file line starts with its severity and has no earlier ": "; the severity then
  // begins at 0.
  const std::size_t before = at == 0 ? std::string::npos : line.rfind(": ", at - 1);
  const std::size_t begin = before == std::string::npos ? 0 : before + 2;
  // The 4 skips the two ": " around the kind.
  return {line.substr(begin, at - begin), line.substr(at + kind.size() + 4)};
}

// Compares the JSON findings of the row's kind with the row's list, one by one and in order.
// Findings of other kinds that the same map gives are passed over, as they are in the text run.
void ExpectJsonFindings(const Row& row, const nlohmann::json& file) {
  std::vector<nlohmann::json> found;
  for (const nlohmann::json& f : file["findings"]) {
    if (f["kind"] == row.kind) found.push_back(f);
  }
  // Stops before the loop below, which uses one index for both lists. It leaves this function
  // only; the calling test goes on with its other checks.
  ASSERT_EQ(found.size(), row.findings.size());
  for (std::size_t i = 0; i < found.size(); i++) {
    const Expected& e = row.findings[i];
    const LineParts parts = SplitLine(e.line, row.kind);
    EXPECT_EQ(found[i]["severity"], parts.severity);
    EXPECT_EQ(found[i]["message"], parts.message);
    // An empty list of slots becomes an empty array here, which is what a damaged file's finding
    // must have.
    EXPECT_EQ(found[i]["slots"], nlohmann::json(e.slots));
    // Made an array from the start. A default json value is null, and a finding without slots
    // would then be expected to have null positions instead of an empty list.
    nlohmann::json positions = nlohmann::json::array();
    for (int32_t slot : e.slots) {
      // The positions come from the map as it was set up, in the order of the slots. A ring that
      // names its first slot twice must also give that slot's position twice.
      const Vector p = row.file.Origin(slot);
      positions.push_back({Coordinate(p.x), Coordinate(p.y), Coordinate(p.z)});
    }
    EXPECT_EQ(found[i]["positions"], positions);
  }
}

TEST_P(CheckFindings, TextJsonAndExitStatus) {
  const Row& row = GetParam();
  TempDir dir;
  row.file.Write(dir.File("map.tzk"));

  std::vector<std::string> args = row.options;
  args.push_back("map.tzk");
  const RunResult text = RunCheck(args, dir.path());
  EXPECT_EQ(text.status, row.status[0]) << text.err;
  // The text gives each finding's place, severity and kind on its first
  // line (the layout of the rest is held by text_layout_test.cpp); the kind
  // alone, so that no note is folded into another finding.
  std::vector<std::string> notes_args = {"--notes", "--select", row.kind.empty() ? "error" : row.kind};
  notes_args.insert(notes_args.end(), args.begin(), args.end());
  const std::vector<std::string> heads = LinesOfKind(RunCheck(notes_args, dir.path()).out, row.kind);
  if (!row.kind.empty()) {
    ASSERT_EQ(heads.size(), row.findings.size()) << text.out;
    for (std::size_t i = 0; i < heads.size(); i++) {
      const std::string& line = row.findings[i].line;
      const std::string place = "map.tzk: " + line.substr(0, line.find(": " + row.kind + ": ") + row.kind.size() + 4);
      EXPECT_EQ(heads[i].rfind(place, 0), 0u) << heads[i];
    }
  }
  if (!row.summary.empty()) {
    EXPECT_EQ(SummaryOf(text.out), row.summary) << text.out;
  }

  std::vector<std::string> json_args = {"--json", "--fail-on", "warning"};
  json_args.insert(json_args.end(), args.begin(), args.end());
  const RunResult json = RunCheck(json_args, dir.path());
  EXPECT_EQ(json.status, row.status[1]) << json.err;
  const nlohmann::json document = ParseJson(json.out);
  ASSERT_EQ(document["files"].size(), 1u) << json.out;
  if (!row.kind.empty()) ExpectJsonFindings(row, document["files"][0]);
  EXPECT_EQ(document["files"][0]["status"], row.status[0] == 1 ? "damaged" : "checked");

  std::vector<std::string> quiet_args = {"--quiet", "--fail-on", "note"};
  quiet_args.insert(quiet_args.end(), args.begin(), args.end());
  const RunResult quiet = RunCheck(quiet_args, dir.path());
  EXPECT_EQ(quiet.status, row.status[2]) << quiet.err;
  // Quiet keeps why a damaged file was not checked.
  EXPECT_EQ(quiet.out, row.status[0] == 1 ? text.out : SummaryOf(text.out) + "\n");
  // A damaged file says why on standard output only, as a finding.
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"map.tzk"});
}

// The limits a map was checked with, in the JSON document: the median and
// the default limits from the map, or the limits given; null without links.
TEST(CheckThresholds, JsonGivesTheLimitsUsed) {
  TempDir dir;
  // Links of 100, 100 and 300 units: median 100, default limit 400; level.
  NodeFile()
      .Node(0, 0, 0, 0, {1})
      .Node(1, 100, 0, 0, {0, 2})
      .Node(2, 200, 0, 0, {1, 3})
      .Node(3, 500, 0, 0, {2})
      .Write(dir.File("map.tzk"));
  NodeFile().Node(0, 0, 0, 0).Write(dir.File("lone.tzk"));
  // Straight up and down: two-way links climbing 30 and 10, one-way links
  // falling 100 (3 to 0) and rising 60 (2 to 3); median 45.
  NodeFile()
      .Node(0, 0, 0, 0, {1})
      .Node(1, 0, 0, 30, {0, 2})
      .Node(2, 0, 0, 40, {1, 3})
      .Node(3, 0, 0, 100, {0})
      .Write(dir.File("ramp.tzk"));
  const auto limits = [](double spacing, nlohmann::json median, nlohmann::json link, nlohmann::json climb,
                         nlohmann::json fall) {
    return nlohmann::json{{"min_spacing", spacing}, {"median_link", median}, {"max_link", link},
                          {"max_climb", climb},     {"max_fall", fall},      {"cell_capacity", 120}};
  };
  const struct {
    std::vector<std::string> args;
    nlohmann::json map, lone, ramp;
  } rows[] = {
      {{},
       limits(8.0, 100.0, 400.0, 0.0, 0.0),
       limits(8.0, nullptr, nullptr, nullptr, nullptr),
       limits(8.0, 45.0, 180.0, 30.0, 100.0)},
      // The fall is at least the climb.
      {{"--max-link", "250", "--min-spacing", "0.5", "--max-climb", "30"},
       limits(0.5, 100.0, 250.0, 30.0, 30.0),
       limits(0.5, nullptr, 250.0, 30.0, 30.0),
       limits(0.5, 45.0, 250.0, 30.0, 100.0)},
      // Links over the length limit teach nothing.
      {{"--max-link", "50"},
       limits(8.0, 100.0, 50.0, nullptr, nullptr),
       limits(8.0, nullptr, 50.0, nullptr, nullptr),
       limits(8.0, 45.0, 50.0, 30.0, 30.0)},
      {{"--max-fall", "5", "--max-climb", "0"},
       limits(8.0, 100.0, 400.0, 0.0, 5.0),
       limits(8.0, nullptr, nullptr, 0.0, 5.0),
       limits(8.0, 45.0, 180.0, 0.0, 5.0)},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args = {"--json", "map.tzk", "lone.tzk", "ramp.tzk"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const RunResult run = RunCheck(args, dir.path());
    const nlohmann::json document = ParseJson(run.out);
    ASSERT_EQ(document.value("files", nlohmann::json::array()).size(), 3u)
        << "status " << run.status << ", standard error:\n"
        << run.err;
    EXPECT_EQ(document["files"][0]["thresholds"], row.map);
    EXPECT_EQ(document["files"][1]["thresholds"], row.lone);
    EXPECT_EQ(document["files"][2]["thresholds"], row.ramp);
    EXPECT_EQ(document["files"][0]["links"], 6);
  }
}

// The row's name becomes part of the test's name. Names must therefore be unique and made of
// letters and digits, or GoogleTest refuses the suite.
INSTANTIATE_TEST_SUITE_P(EveryKind, CheckFindings, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

// The kinds a link mends carry their mend in the JSON document, each link
// walkable; one that no walkable link joins names the nearest link and the
// limits it breaks; other findings carry none.
TEST(CheckPieces, JsonGivesTheMend) {
  TempDir dir;
  // The trap of 2-4 with a climb of 50 allowed; 7 lies too high for a link
  // both ways: down to it falls 90, back up climbs 90.
  Pair()
      .Node(1, 100, 0, 0, {0, 2})
      .Node(2, 200, 0, -50, {3, 4})
      .Node(3, 300, 0, -50)
      .Node(4, 200, 100, -50)
      .Node(7, 0, 300, 90)
      .Write(dir.File("map.tzk"));
  const nlohmann::json document = ParseJson(RunCheck({"--json", "--max-climb", "50", "map.tzk"}, dir.path()).out);
  ASSERT_EQ(document["files"].size(), 1u);
  std::map<std::string, nlohmann::json> mended;
  for (const nlohmann::json& finding : document["files"][0]["findings"]) {
    if (finding["kind"] != "trap-area" && finding["kind"] != "isolated") {
      EXPECT_FALSE(finding.contains("suggested_links") || finding.contains("joined")) << finding;
      continue;
    }
    nlohmann::json mend = finding;
    for (const char* key : {"kind", "severity", "slots", "positions", "message"}) mend.erase(key);
    mended[finding["kind"]] = mend;
  }
  EXPECT_EQ(mended["trap-area"], nlohmann::json::parse(R"({"suggested_links": [
      {"from": 3, "to": 2, "length": 100.0, "rise": 0.0}, {"from": 4, "to": 1, "length": 150.0, "rise": 50.0}],
      "joined": true})"));
  EXPECT_EQ(mended["isolated"], nlohmann::json::parse(R"({"suggested_links": [], "joined": false,
      "nearest_candidate": {"from": 7, "to": 0, "length": 313.2, "rise": -90.0, "breaks": ["max_climb", "max_fall"]}})"));
}

// Every kind of the registry has a row above, and every row names a kind of it.
TEST(FindingKinds, EachHasATableRow) {
  // The comparison goes both ways. The first loop catches a row whose kind was renamed or
  // misspelt, the second a kind that was added without a row.
  std::set<std::string> tested;
  for (const Row& row : Rows()) {
    if (row.kind.empty()) continue;
    EXPECT_TRUE(nodetools::ParseKind(row.kind)) << row.name << ": " << row.kind << " is not in the registry";
    tested.insert(row.kind);
  }
  for (const nodetools::KindInfo& info : nodetools::FindingKinds()) {
    EXPECT_TRUE(tested.count(std::string(info.name))) << info.name << " has no row in the findings table";
  }
}

// The section "## Finding kinds" of docs/check.md, up to the next section.
std::string DocsKindsSection() {
  // If the file cannot be opened the text stays empty and the heading is not found. The message
  // returned then shows up as the difference in DocsTableIsTheRegistry.
  std::ifstream in(std::string(NODETOOLS_DOCS) + "/check.md");
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The newline in front ties the heading to the start of a line, so that a deeper "### Finding
  // kinds" does not match. The blank line after it is part of the match and not of the section.
  const std::string heading = "\n## Finding kinds\n\n";
  const std::size_t begin = text.find(heading);
  if (begin == std::string::npos) return "(no section \"## Finding kinds\")";
  const std::size_t body = begin + heading.size();
  const std::size_t end = text.find("\n## ", body);
  // The + 1 keeps the newline found before the next heading. A table followed by a blank line thus
  // ends in two newlines, its own and the blank line's, which is why the test adds "\n" to the
  // registry's text. Without a next heading the section runs to the end of the file.
  return text.substr(body, end == std::string::npos ? std::string::npos : end + 1 - body);
}

TEST(FindingKinds, DocsTableIsTheRegistry) {
  EXPECT_EQ(DocsKindsSection(), nodetools::KindsMarkdown() + "\n")
      << "docs/check.md must hold under \"## Finding kinds\" exactly:\n"
      << nodetools::KindsMarkdown();
}

// --list-kinds gives one line per kind; --explain any kind its paragraph; an
// unknown kind fails with the list.
TEST(FindingKinds, ListAndExplain) {
  TempDir dir;
  const RunResult list = RunCheck({"--list-kinds"}, dir.path());
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, nodetools::KindListText());
  std::size_t lines = 0;
  for (const nodetools::KindInfo& info : nodetools::FindingKinds()) {
    // The space after the name keeps "isolated" from being found in the line of
    // "isolated-near-next".
    const std::string line = std::string(info.name) + " ";
    EXPECT_NE(list.out.find(line), std::string::npos) << info.name;
    lines++;
    const RunResult explain = RunCheck({"--explain", std::string(info.name)}, dir.path());
    EXPECT_EQ(explain.status, 0) << info.name;
    // Searching backwards from position 0 can only match at the very start, so this asks that the
    // text begin with the name, the severity in parentheses and the summary, then a blank line.
    // What follows is not compared.
    EXPECT_EQ(explain.out.rfind(std::string(info.name) + " (" + std::string(nodetools::SeverityName(info.severity)) +
                                    "): " + std::string(info.summary) + "\n\n",
                                0),
              0u)
        << explain.out;
  }
  // One newline for each kind leaves no room for a heading or a closing line in the list.
  EXPECT_EQ(static_cast<std::size_t>(std::count(list.out.begin(), list.out.end(), '\n')), lines);
  const RunResult unknown = RunCheck({"--explain", "no-such-kind"}, dir.path());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  // The list in the message is the very text that --list-kinds prints, but on standard error.
  EXPECT_EQ(unknown.err, "nodetools check: no finding kind 'no-such-kind'; the kinds are:\n" + list.out);
  EXPECT_EQ(RunCheck({}, dir.path()).status, 1);  // no PATH and nothing to list
}

}  // namespace
