// Rows of the bad-input matrix: neighbour entries that name the unused
// last slot or no slot at all, full lists without terminator, self-links.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bad_input.h"

namespace {

constexpr int32_t INT_MAX32 = std::numeric_limits<int32_t>::max();
constexpr int32_t INT_MIN32 = std::numeric_limits<int32_t>::min();

// Slots 0 (0, 0) and 1 (100, 0) whose 16 entries all hold `entry`; the
// highest used slot 2 at (50, 50).
NodeFile EveryEntry(int32_t entry) {
  NodeFile file;
  file.Node(0, 0, 0).Node(1, 100, 0).Node(2, 50, 50);
  file.Entries(0, std::vector<int32_t>(16, entry)).Entries(1, std::vector<int32_t>(16, entry));
  return file;
}

std::string SkippedLinks(int32_t entry) {
  std::string text;
  for (int slot = 0; slot < 2; slot++) {
    for (int n = 0; n < 16; n++) {
      text += "PlotNodes(): node " + std::to_string(slot) + " links to slot " + std::to_string(entry) +
              ", outside the node table; link skipped\n";
    }
  }
  return text;
}

// Slots 0 to 16 each link to all 16 others; slot 17 is the highest.
NodeFile Clique() {
  NodeFile clique;
  for (int32_t i = 0; i < 17; i++) {
    std::vector<int32_t> links;
    for (int32_t j = 0; j < 17; j++) {
      if (j != i) links.push_back(j);
    }
    clique.Node(i, static_cast<float>(i) * 100.0f, static_cast<float>(i % 2) * 100.0f).Entries(i, links);
  }
  return clique.Node(17, 0, 0);
}

}  // namespace

std::vector<BadInputRow> OddEntryRows() {
  // clang-format off
  return {
      // Slot 4095 holds the unused-slot origin, inside the frame thanks to
      // slot 1: every link leads there and is drawn and walked.
      {"EveryEntry4095", "map",
       NodeFile()
           .Node(0, 0, 0)
           .Entries(0, std::vector<int32_t>(16, 4095))
           .Node(1, 9999, 9999, 0)
           .Entries(1, std::vector<int32_t>(16, 4095))
           .Node(2, 5000, 5000),
       {}, {"0", "0"},
       {Loaded(3) + Statistics(32, "16.0", {{16, 2}}), "", 0},
       {Loaded(2) + WalkReport("0,0", 0, 1), "", 0},
       true},
      {"EveryEntry4096", "map", EveryEntry(4096), {}, {"0", "0"},
       {Loaded(3) + Statistics(32, "16.0", {{16, 2}}), "", 0},
       {Loaded(2) + WalkReport("0,0", 0, 1), SkippedLinks(4096), 0},
       true, {}, true},
      {"EveryEntryInt32Max", "map", EveryEntry(INT_MAX32), {}, {"0", "0"},
       {Loaded(3) + Statistics(32, "16.0", {{16, 2}}), "", 0},
       {Loaded(2) + WalkReport("0,0", 0, 1), SkippedLinks(INT_MAX32), 0},
       true, {}, true},
      {"EveryEntryInt32Min", "map", EveryEntry(INT_MIN32), {}, {"0", "0"},
       {Loaded(3) + Statistics(0, "0.0", {{0, 2}}) + "Isolated nodes are at: 0(0, 0, 0) 1(100, 0, 0) \n" +
            FIRST_PAIRS_HEADING + "  dist(0,1)=100\n" + SECOND_PAIRS_HEADING,
        "", 0},
       {Loaded(2) + WalkReport("0,0", 0, 1), "", 0},
       true, {}, true},
      {"ListsWithoutTerminator", "map", Clique(), {}, {"0", "0"},
       {Loaded(18) + Statistics(272, "16.0", {{16, 17}}), "", 0},
       {Loaded(17) + WalkReport("0,0", 1, 0), "", 0},
       true},
      {"SelfLinks", "map", NodeFile().Node(0, 0, 0, 0, {0, 0, 1}).Node(1, 100, 100, 0, {1}).Node(2, 50, 50), {},
       {"0", "0"},
       {Loaded(3) + Statistics(4, "2.0", {{1, 1}, {3, 1}}), "", 0},
       {Loaded(2) + WalkReport("0,0", 1, 0), "", 0},
       true},
  };
  // clang-format on
}
