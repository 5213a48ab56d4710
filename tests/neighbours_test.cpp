// Tumbrin's neighbour report on small node tables.
#include "neighbours.h"

#include <gtest/gtest.h>

#include <string>

#include "NodeMachine.h"
#include "test_support.h"

namespace {

// Only the analysis is captured, so the returned text begins with the line that gives the
// neighbour total.
std::string Report(const NodeFile& file) {
  LoadNodeTable(file);
  return CaptureOutput(AnalyseNeighbours).out;
}

// The reference to an array of 17 makes the compiler reject any other size, one count for each of
// 0 to 16 neighbours. Shorter initialisers in the tests leave the remaining counts at zero.
std::string Distribution(const int32_t (&counts)[17]) {
  std::string text = "Neighbours distribution\n";
  for (int k = 0; k <= 16; k++) {
    text += "Nodes with " + std::to_string(k) + " neighbours: " + std::to_string(counts[k]) + "\n";
  }
  return text;
}

// This heading and the next are both expected whenever an isolated node is listed, even with no
// pair beneath them.
const char* const CONSECUTIVE =
    "Two consecutive isolated nodes that were created one after the other (HIGHLY suspicious):\n";
const char* const CLOSE = "Isolated nodes that are close to the next one (HIGHLY suspicious):\n";

// The part of the report after the distribution, or "" when there is none.
std::string PairsPart(const std::string& report) {
  const std::size_t at = report.find("Isolated nodes are at: ");
  return at == std::string::npos ? "" : report.substr(at);
}

}  // namespace

TEST(NeighboursTest, FullReport) {
  // Slots 0 to 6 are analysed and hold 1, 2, 1, 0, 0, 1 and 4 neighbours: 9 in total, and 9 / 7
  // prints as 1.3. Slot 5 counts 1 because its list ends at the -1, and slot 6 counts 4 because
  // repeated zeros are entries like any other.
  const NodeFile file = NodeFile()
                            .Node(0, 0, 0, 0, {1})
                            .Node(1, 50, 0, 0, {0, 2})
                            .Node(2, 100, 0, 0, {1})
                            .Node(3, 130, 0, 0)
                            .Node(4, 400, 0, 10)
                            .Node(5, 400, 60, 16.25f, {6, -1, 9})
                            .Node(6, 400, 120, 0, {5, 0, 0, 0})
                            .Node(7, 0, 300, 0);  // highest used slot: never analysed
  const int32_t counts[17] = {2, 3, 1, 0, 1};
  // Slots 3 and 4 are both isolated, so their pair is printed despite the distance of 270; x = 130
  // lies in cell 32 and x = 400 in cell 33. Slot 3 is also near its linked predecessor, slot 2.
  // Slot 4 is near slot 5, and their height difference of 16.25 - 10 = 6.25 prints as 6.
  EXPECT_EQ(Report(file), "There are 9 neighbours (i.e. 1.3 neighbour(s) per node out of 16)\n" + Distribution(counts) +
                              "Isolated nodes are at: 3(130, 0, 0) 4(400, 0, 10) \n" + CONSECUTIVE +
                              "  dist(3,4)=270, altitude diff=10, One Meredian does not match!\n"
                              "  dist(3,2)=30\n" +
                              CLOSE + "  dist(4,5)=60, altitude diff=6\n");
}

TEST(NeighboursTest, NoAnalysedSlot) {
  const int32_t zeros[17] = {};
  const std::string expected =
      "There are 0 neighbours (i.e. 0.0 neighbour(s) per node out of 16)\n" + Distribution(zeros);
  // An empty table and a table with only slot 0, which is then the highest, both leave nothing to
  // analyse. The average must print as 0.0 and not as the result of dividing zero by zero.
  EXPECT_EQ(Report(NodeFile()), expected);
  EXPECT_EQ(Report(NodeFile().Node(0, 5, 5)), expected);
}

TEST(NeighboursTest, CountsStopAtFirstNegativeEntry) {
  // The counts are 1, 16 and 1, so 18 in total and 6.0 over three slots. Slot 1 has no negative
  // entry, so its count must end at the sixteenth. The smallest int32_t is written as a
  // subtraction because 2147483648 does not fit in an int.
  const NodeFile file = NodeFile()
                            .Entries(0, {5, -1, 7, 8})
                            .Entries(1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 4096})
                            .Entries(2, {0, -2147483647 - 1})
                            .Node(3, 0, 0, 0, {1});
  const std::string report = Report(file);
  // Slots 0 to 2 hold the unused origin yet are analysed with their entries.
  EXPECT_NE(report.find("There are 18 neighbours (i.e. 6.0 neighbour(s)"), std::string::npos) << report;
  EXPECT_NE(report.find("Nodes with 1 neighbours: 2\n"), std::string::npos);
  EXPECT_NE(report.find("Nodes with 16 neighbours: 1\n"), std::string::npos);
  EXPECT_EQ(PairsPart(report), "");
}

TEST(NeighboursTest, HighestSlotIsNeverAPartner) {
  // Slots 2 and 3 are consecutive isolated slots, but 3 is the highest.
  const NodeFile file = NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 10, 0, 0, {0}).Node(2, 20, 0, 0).Node(3, 30, 0);
  // Slot 2 may still be paired with slot 1 before it, 10 away, but not with slot 3 after it, so
  // the second heading stays empty.
  EXPECT_EQ(PairsPart(Report(file)),
            std::string("Isolated nodes are at: 2(20, 0, 0) \n") + CONSECUTIVE + "  dist(2,1)=10\n" + CLOSE);
  // Only the highest slot is isolated: nothing after the distribution.
  EXPECT_EQ(PairsPart(Report(NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 9, 9))), "");
}

TEST(NeighboursTest, CloseDistanceAndAltitudeLimits) {
  struct Case {
    const char* name;
    Vector next;
    std::string close_lines;
  };
  // The limit of 90 is inclusive. A height difference of 5 is not mentioned but 6.25 is. The
  // distance includes height: the root of 9 + 25 is about 5.8 and prints as 6. A coordinate just
  // below 0 falls in cell 31 and 0 in cell 32, which produces the mismatch notes.
  const Case cases[] = {
      {"exactly 90", Vector(90, 0, 0), "  dist(0,1)=90\n"},
      {"90.5", Vector(90.5f, 0, 0), ""},
      {"height 5.0", Vector(3, 0, 5), "  dist(0,1)=6\n"},
      {"height 6.25", Vector(3, 0, 6.25f), "  dist(0,1)=7, altitude diff=6\n"},
      {"both cells differ", Vector(-40, -30, 0), "  dist(0,1)=50, Both meredians do not match!\n"},
      {"one cell differs", Vector(0, -1, 0), "  dist(0,1)=1, One Meredian does not match!\n"},
  };
  for (const Case& c : cases) {
    // Slot 1 links back to slot 0, so only slot 0 is isolated. Slot 2 is there to be the highest
    // slot; without it slot 1 could not be a partner.
    const NodeFile file = NodeFile().Node(0, 0, 0, 0).Node(1, c.next.x, c.next.y, c.next.z, {0}).Node(2, 0, 0);
    EXPECT_EQ(PairsPart(Report(file)),
              std::string("Isolated nodes are at: 0(0, 0, 0) \n") + CONSECUTIVE + CLOSE + c.close_lines)
        << c.name;
  }
}

TEST(NeighboursTest, NotANumberDistanceCountsAsClose) {
  // Every ordered comparison with NaN is false, so the distance never tests as greater than the
  // limit. The mismatch note appears because x = NaN gives a cell far outside the grid while y
  // gives the same cell for both nodes.
  const NodeFile file = NodeFile().Node(0, 0, 0, 0, {1}).RawOrigin(1, FLOAT_NAN, 0, 0).Node(2, 0, 0);
  EXPECT_EQ(PairsPart(Report(file)), std::string("Isolated nodes are at: 1(nan, 0, 0) \n") + CONSECUTIVE +
                                         "  dist(1,0)=nan, One Meredian does not match!\n" + CLOSE);
}

TEST(NeighboursTest, ConsecutiveIsolatedPairs) {
  struct Case {
    float gap;
    std::string pairs;
  };
  // The pair is listed from the first slot at either distance, since both slots are isolated. At
  // 10 it is listed again from the second slot and once more under the second heading; at 100 both
  // of those drop out.
  const Case cases[] = {
      {10, std::string(CONSECUTIVE) + "  dist(0,1)=10\n  dist(1,0)=10\n" + CLOSE + "  dist(0,1)=10\n"},
      {100, std::string(CONSECUTIVE) + "  dist(0,1)=100\n" + CLOSE},
  };
  for (const Case& c : cases) {
    const NodeFile file = NodeFile().Node(0, 0, 0).Node(1, c.gap, 0).Node(2, 500, 0);
    // The cast to int is needed because std::to_string on a float would write 10.000000 where the
    // report has 10.
    EXPECT_EQ(PairsPart(Report(file)),
              "Isolated nodes are at: 0(0, 0, 0) 1(" + std::to_string(int(c.gap)) + ", 0, 0) \n" + c.pairs)
        << c.gap;
  }
}
