// Rows of the bad-input matrix: origins that are not numbers, infinite,
// huge, negative zero, or far outside the frame.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bad_input.h"

namespace {

constexpr float FLT_BIG = std::numeric_limits<float>::max();

// Every slot holds the same origin bits and no link: all 4096 slots are in
// use, slots 0 to 4094 are analysed and each is isolated. The distances are
// not numbers, never greater than 90, so every pair line is printed, with
// `distance` as printf shows that NaN.
std::string EveryoneIsolatedReport(const std::string& origin_text, const std::string& distance) {
  const auto pair = [&distance](int me, int next) {
    return "  dist(" + std::to_string(me) + "," + std::to_string(next) + ")=" + distance + "\n";
  };
  std::string text = Loaded(4096) + Statistics(0, "0.0", {{0, 4095}}) + "Isolated nodes are at: ";
  for (int i = 0; i < 4095; i++) text += std::to_string(i) + "(" + origin_text + ") ";
  text += "\n" + FIRST_PAIRS_HEADING;
  for (int i = 0; i < 4094; i++) text += pair(i, i + 1);
  for (int i = 1; i < 4095; i++) text += pair(i, i - 1);
  text += SECOND_PAIRS_HEADING;
  for (int i = 0; i < 4094; i++) text += pair(i, i + 1);
  return text;
}

NodeFile EveryOrigin(uint32_t x, uint32_t y, uint32_t z) {
  NodeFile file;
  for (int32_t i = 0; i < NODE_SLOTS; i++) file.RawOrigin(i, x, y, z);
  return file;
}

}  // namespace

std::vector<BadInputRow> OddOriginRows() {
  // clang-format off
  return {
      // A NaN column or row is taken as -2147483648, so the first mark's
      // index is -2147483648 * 2048 - 2147483648.
      {"AllNaN", "map", EveryOrigin(FLOAT_NAN, FLOAT_NAN, FLOAT_NAN), {}, {"0", "0"},
       {EveryoneIsolatedReport("nan, nan, nan", "nan"), "", 0},
       {Loaded(4095), BadIndex("-4400193994752"), 1}},
      // inf - inf is the processor's default NaN, which has its sign bit set.
      {"AllInfinities", "map", EveryOrigin(FLOAT_INFINITY, FLOAT_MINUS_INFINITY, FLOAT_INFINITY), {}, {"0", "0"},
       {EveryoneIsolatedReport("inf, -inf, inf", "-nan"), "", 0},
       {Loaded(4095), BadIndex("-4400193994752"), 1}},
      // The frame spans the whole float range; only extended precision keeps
      // its width finite. Marks land at the canvas corners, the axes cross at
      // column and row 1013, no band is shaded. Slot 3 (the highest) is not
      // searched, so no start node is found.
      {"HugeCoordinates", "map",
       NodeFile()
           .Node(0, FLT_BIG, FLT_BIG, 0, {1})
           .Node(1, -FLT_BIG, -FLT_BIG, 0, {0})
           .Node(2, FLT_BIG, -FLT_BIG, -FLT_BIG)
           .Node(3, 0, 0),
       {}, {"0", "0"},
       {Loaded(4) + Statistics(2, "0.7", {{0, 1}, {1, 2}}) +
            "Isolated nodes are at: 2(340282346638528859811704183484516925440, "
            "-340282346638528859811704183484516925440, -340282346638528859811704183484516925440) \n" +
            FIRST_PAIRS_HEADING + SECOND_PAIRS_HEADING,
        "", 0},
       {Loaded(3), "Cannot find nodes (0,0,*)\n", 0},
       true, {{0, 0, 5}, {2027, 2027, 5}, {2027, 0, 5}, {1000, 1000, 0}, {5, 1013, 16}, {1013, 5, 16}, {100, 5, 14}}},
      {"MinusZeroOrigins", "map",
       NodeFile()
           .RawOrigin(0, FLOAT_MINUS_ZERO, FLOAT_MINUS_ZERO, FLOAT_MINUS_ZERO)
           .Entries(0, {1})
           .RawOrigin(1, FLOAT_MINUS_ZERO, FLOAT_MINUS_ZERO, FLOAT_MINUS_ZERO)
           .Node(2, 50, 0)
           .Node(3, 0, 0),
       {}, {"0", "0"},
       {Loaded(4) + Statistics(1, "0.3", {{0, 2}, {1, 1}}) + "Isolated nodes are at: 1(-0, -0, -0) 2(50, 0, 0) \n" +
            FIRST_PAIRS_HEADING + "  dist(1,2)=50\n  dist(1,0)=0\n  dist(2,1)=50\n" + SECOND_PAIRS_HEADING + "  dist(1,2)=50\n",
        "", 0},
       {Loaded(3) + WalkReport("0,0", 1, 1), "", 0},
       true},
      // The link from slot 0 runs left along row 395 into the highest slot,
      // far outside the frame, and leaves the canvas below index 0.
      {"HighestSlotOutsideTheFrame", "map",
       NodeFile().Node(0, 0, 0, 0, {2}).Node(1, 100, 0, 0, {0}).Node(2, -1e6f, 0), {}, {"0", "0"},
       {Loaded(3) + Statistics(2, "1.0", {{1, 2}}), "", 0},
       {Loaded(2), BadIndex("-1"), 1}},
  };
  // clang-format on
}
