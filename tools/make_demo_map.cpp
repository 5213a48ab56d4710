// Writes a deterministic demo node file (.tzk) for Varkel and Tumbrin: nine halls joined
// by corridors, one crowded hall, a detached rooftop area and a few stray nodes.
// Good Varkel start positions: 148 118 (node 791, the middle of the centre hall) and
// -2880 -2900 (slot 0, the far end of the entry corridor).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr int32_t VERSION_WORD = 1;
constexpr int32_t NODE_SLOTS = 4096;
constexpr std::size_t NEIGHBOUR_SLOTS = 16;
constexpr std::size_t RECORD_BYTES = 80;
constexpr std::size_t FILE_BYTES = 4 + static_cast<std::size_t>(NODE_SLOTS) * RECORD_BYTES;
constexpr float UNUSED_COORDINATE = 9999.0f;
constexpr int32_t NO_NEIGHBOUR = -1;

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "node origins are stored as IEEE-754 single precision");

// Node bits are carried by the tools without being interpreted; these merely
// look like the flags a bot would store.
constexpr int32_t BIT_JUMP = 0x1;    // a one-way drop starts here
constexpr int32_t BIT_CROUCH = 0x2;  // low ceiling (the crowded hall)
constexpr int32_t BIT_CAMP = 0x4;    // hall corner
constexpr int32_t BIT_GOAL = 0x8;    // hub of the centre hall

// Where the entry corridor starts; the README passes this to Varkel.
constexpr int32_t START_X = -2880;
constexpr int32_t START_Y = -2900;

constexpr uint32_t RANDOM_SEED = 0x5EED2024u;
constexpr double DOOR_GAP = 50.0;                 // corridor end to the hall edge
constexpr int32_t CORRIDOR_JITTER_QUARTERS = 16;  // +-4 units

// Meredian cells as Tumbrin computes them, so the crowded hall can be checked
// at compile time to sit inside one cell.
constexpr double MEREDIAN_OFFSET = 8192.0;
constexpr int32_t MEREDIAN_CELL_SIZE = 256;
constexpr int32_t MEREDIAN_CAPACITY = 120;

constexpr int32_t roundHalfAway(double value) {
  return value < 0.0 ? -static_cast<int32_t>(-value + 0.5) : static_cast<int32_t>(value + 0.5);
}

constexpr int32_t meredianCell(double coordinate) {
  return roundHalfAway(coordinate + MEREDIAN_OFFSET) / MEREDIAN_CELL_SIZE;
}

struct Point {
  double x;
  double y;
  double z;
};

constexpr Point offsetBy(const Point& p, double dx, double dy, double dz) { return {p.x + dx, p.y + dy, p.z + dz}; }

// xorshift32: tiny, fixed seed, same sequence on every platform.
class Xorshift32 {
 public:
  explicit constexpr Xorshift32(uint32_t seed) : state_(seed) {}

  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

  // Offset of at most limitQuarters quarter units either way, so hall nodes
  // keep coordinates that float holds exactly.
  double jitter(int32_t limitQuarters) {
    if (limitQuarters <= 0) return 0.0;
    const auto choices = static_cast<uint32_t>(2 * limitQuarters + 1);
    const int32_t quarters = static_cast<int32_t>(next() % choices) - limitQuarters;
    return quarters / 4.0;
  }

 private:
  uint32_t state_;
};

struct GraphNode {
  Point origin;
  std::vector<int32_t> neighbours;
  int32_t bits;
};

// Nodes in slot order with their neighbour lists; refuses anything the file
// format cannot hold.
class NodeGraph {
 public:
  int32_t add(const Point& origin, int32_t bits = 0) {
    if (nodes_.size() >= static_cast<std::size_t>(NODE_SLOTS))
      throw std::length_error("demo map needs more than 4096 slots");
    nodes_.push_back({origin, {}, bits});
    return static_cast<int32_t>(nodes_.size() - 1);
  }

  void linkOneWay(int32_t from, int32_t to) {
    std::vector<int32_t>& list = at(from).neighbours;
    for (const int32_t listed : list)
      if (listed == to) return;
    if (list.size() >= NEIGHBOUR_SLOTS) throw std::length_error("neighbour list overflow");
    list.push_back(to);
  }

  void linkBothWays(int32_t a, int32_t b) {
    linkOneWay(a, b);
    linkOneWay(b, a);
  }

  void addBits(int32_t slot, int32_t bits) { at(slot).bits |= bits; }

  const GraphNode& node(int32_t slot) const { return nodes_.at(static_cast<std::size_t>(slot)); }

  int32_t size() const { return static_cast<int32_t>(nodes_.size()); }

  int32_t nearest(const Point& p, const std::vector<int32_t>& among) const {
    int32_t best = among.at(0);
    double bestSquared = std::numeric_limits<double>::max();
    for (const int32_t slot : among) {
      const Point& q = node(slot).origin;
      const double squared = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
      if (squared < bestSquared) {
        bestSquared = squared;
        best = slot;
      }
    }
    return best;
  }

 private:
  GraphNode& at(int32_t slot) { return nodes_.at(static_cast<std::size_t>(slot)); }

  std::vector<GraphNode> nodes_;
};

// ---------------------------------------------------------------------------
// Halls: rectangular grids of nodes, each linked to its eight grid neighbours.

struct HallPlan {
  double centreX;
  double centreY;
  int32_t columns;
  int32_t rows;
  double spacing;
  double floorZ;
  double risePerRow;  // non-zero turns the hall into a ramp along y
  int32_t jitterQuarters;
  int32_t bits;
};

constexpr double hallMinX(const HallPlan& h) { return h.centreX - (h.columns - 1) * h.spacing / 2.0; }
constexpr double hallMaxX(const HallPlan& h) { return h.centreX + (h.columns - 1) * h.spacing / 2.0; }
constexpr double hallMinY(const HallPlan& h) { return h.centreY - (h.rows - 1) * h.spacing / 2.0; }
constexpr double hallMaxY(const HallPlan& h) { return h.centreY + (h.rows - 1) * h.spacing / 2.0; }
constexpr double hallZ(const HallPlan& h, double row) { return h.floorZ + h.risePerRow * row; }

constexpr Point hallGridPoint(const HallPlan& h, int32_t column, int32_t row) {
  return {hallMinX(h) + column * h.spacing, hallMinY(h) + row * h.spacing, hallZ(h, row)};
}

enum class Side { West, East, South, North };

// Point just outside the middle of one hall side, where a corridor ends.
constexpr Point doorway(const HallPlan& h, Side side) {
  const double midRow = (h.rows - 1) / 2.0;
  switch (side) {
    case Side::West:
      return {hallMinX(h) - DOOR_GAP, h.centreY, hallZ(h, midRow)};
    case Side::East:
      return {hallMaxX(h) + DOOR_GAP, h.centreY, hallZ(h, midRow)};
    case Side::South:
      return {h.centreX, hallMinY(h) - DOOR_GAP, hallZ(h, 0)};
    case Side::North:
      return {h.centreX, hallMaxY(h) + DOOR_GAP, hallZ(h, h.rows - 1)};
  }
  return {h.centreX, h.centreY, h.floorZ};
}

struct Hall {
  std::vector<int32_t> slots;  // row by row, west to east, south to north
  int32_t columns;
  int32_t rows;

  int32_t at(int32_t column, int32_t row) const { return slots.at(static_cast<std::size_t>(row * columns + column)); }
  bool contains(int32_t column, int32_t row) const { return column >= 0 && column < columns && row >= 0 && row < rows; }
};

bool isCorner(const HallPlan& h, int32_t column, int32_t row) {
  return (column == 0 || column == h.columns - 1) && (row == 0 || row == h.rows - 1);
}

void linkHallGrid(NodeGraph& graph, const Hall& hall) {
  constexpr int32_t forwardSteps[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (int32_t row = 0; row < hall.rows; ++row)
    for (int32_t column = 0; column < hall.columns; ++column)
      for (const auto& step : forwardSteps)
        if (hall.contains(column + step[0], row + step[1]))
          graph.linkBothWays(hall.at(column, row), hall.at(column + step[0], row + step[1]));
}

Hall buildHall(NodeGraph& graph, Xorshift32& random, const HallPlan& plan) {
  Hall hall{{}, plan.columns, plan.rows};
  for (int32_t row = 0; row < plan.rows; ++row) {
    for (int32_t column = 0; column < plan.columns; ++column) {
      const Point grid = hallGridPoint(plan, column, row);
      const double dx = random.jitter(plan.jitterQuarters);
      const double dy = random.jitter(plan.jitterQuarters);
      const int32_t bits = plan.bits | (isCorner(plan, column, row) ? BIT_CAMP : 0);
      hall.slots.push_back(graph.add(offsetBy(grid, dx, dy, 0.0), bits));
    }
  }
  linkHallGrid(graph, hall);
  return hall;
}

// Extra links from one node to the eight nodes two grid steps away: a hub
// with the full 16 neighbours.
void addHub(NodeGraph& graph, const Hall& hall, int32_t column, int32_t row) {
  const int32_t hub = hall.at(column, row);
  for (int32_t dy = -2; dy <= 2; dy += 2)
    for (int32_t dx = -2; dx <= 2; dx += 2)
      if ((dx != 0 || dy != 0) && hall.contains(column + dx, row + dy))
        graph.linkBothWays(hub, hall.at(column + dx, row + dy));
  graph.addBits(hub, BIT_GOAL);
}

// ---------------------------------------------------------------------------
// Corridors: chains of nodes along a polyline, evenly spaced, with the height
// interpolated along each segment.

double distanceXYZ(const Point& a, const Point& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

double polylineLength(const std::vector<Point>& waypoints) {
  double length = 0.0;
  for (std::size_t i = 1; i < waypoints.size(); ++i) length += distanceXYZ(waypoints[i - 1], waypoints[i]);
  return length;
}

Point pointAlong(const std::vector<Point>& waypoints, double distance) {
  for (std::size_t i = 1; i < waypoints.size(); ++i) {
    const Point& a = waypoints[i - 1];
    const Point& b = waypoints[i];
    const double segment = distanceXYZ(a, b);
    if (distance <= segment || i + 1 == waypoints.size()) {
      const double t = segment > 0.0 ? distance / segment : 0.0;
      return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    distance -= segment;
  }
  return waypoints.back();
}

// Both end nodes sit exactly on the first and last waypoint; the nodes in
// between wobble a little so the corridor does not look ruled.
std::vector<int32_t> buildCorridor(NodeGraph& graph, Xorshift32& random, const std::vector<Point>& waypoints,
                                   double step) {
  const double length = polylineLength(waypoints);
  const int32_t segments = std::max<int32_t>(1, static_cast<int32_t>(std::lround(length / step)));
  std::vector<int32_t> chain;
  for (int32_t i = 0; i <= segments; ++i) {
    Point p = i == segments ? waypoints.back() : pointAlong(waypoints, length * i / segments);
    if (i > 0 && i < segments) {
      p.x += random.jitter(CORRIDOR_JITTER_QUARTERS);
      p.y += random.jitter(CORRIDOR_JITTER_QUARTERS);
    }
    chain.push_back(graph.add(p));
    if (i > 0) graph.linkBothWays(chain[static_cast<std::size_t>(i - 1)], chain.back());
  }
  return chain;
}

void joinToNearest(NodeGraph& graph, int32_t slot, const std::vector<int32_t>& among) {
  graph.linkBothWays(slot, graph.nearest(graph.node(slot).origin, among));
}

std::vector<int32_t> connectHalls(NodeGraph& graph, Xorshift32& random, const Hall& from,
                                  const std::vector<Point>& waypoints, const Hall& to, double step) {
  std::vector<int32_t> chain = buildCorridor(graph, random, waypoints, step);
  joinToNearest(graph, chain.front(), from.slots);
  joinToNearest(graph, chain.back(), to.slots);
  return chain;
}

// One-way drops down a rising corridor: node k+2 lists node k, not the reverse.
void addDrops(NodeGraph& graph, const std::vector<int32_t>& chain, std::initializer_list<std::size_t> lowerIndices) {
  for (const std::size_t lower : lowerIndices) {
    const int32_t upperSlot = chain.at(lower + 2);
    graph.linkOneWay(upperSlot, chain.at(lower));
    graph.addBits(upperSlot, BIT_JUMP);
  }
}

// ---------------------------------------------------------------------------
// The demo layout. Halls sit on a rough 3x3 pattern spanning about -3000..3000,
// visited by one long snake of corridors (so link distances from the start run
// far past the colour gradient) plus one shortcut.

constexpr HallPlan SOUTH_WEST_HALL{-2300.0, -2350.0, 10, 10, 50.0, 0.0, 0.0, 8, 0};
constexpr HallPlan SOUTH_HALL{150.0, -2400.0, 11, 8, 45.0, 48.0, 0.0, 8, 0};
constexpr HallPlan SOUTH_EAST_HALL{2400.0, -2350.0, 12, 11, 55.0, 96.0, 0.0, 8, 0};
constexpr HallPlan EAST_HALL{2350.0, 100.0, 12, 9, 40.0, 160.0, 0.0, 6, 0};
constexpr HallPlan CENTRE_HALL{150.0, 120.0, 13, 13, 50.0, 0.0, 10.0, 8, 0};
constexpr HallPlan WEST_HALL{-2350.0, 50.0, 9, 12, 60.0, 64.0, 0.0, 8, 0};
constexpr HallPlan NORTH_WEST_HALL{-2300.0, 2350.0, 11, 9, 50.0, 200.0, 0.0, 8, 0};
constexpr HallPlan NORTH_HALL{100.0, 2400.0, 11, 11, 45.0, 320.0, 0.0, 8, 0};
constexpr HallPlan NORTH_EAST_HALL{2400.0, 2350.0, 10, 12, 55.0, 256.0, 0.0, 8, 0};
// 132 nodes 20 units apart, all inside meredian cell (36, 24).
constexpr HallPlan CROWDED_HALL{1144.0, -1938.0, 12, 11, 20.0, 96.0, 0.0, 8, BIT_CROUCH};
// The second component: reachable from nothing else.
constexpr HallPlan ROOFTOP{1250.0, 1250.0, 6, 6, 50.0, 400.0, 0.0, 8, 0};

constexpr double CROWDED_JITTER = CROWDED_HALL.jitterQuarters / 4.0;
static_assert(CROWDED_HALL.columns * CROWDED_HALL.rows >= MEREDIAN_CAPACITY);
static_assert(meredianCell(hallMinX(CROWDED_HALL) - CROWDED_JITTER) ==
              meredianCell(hallMaxX(CROWDED_HALL) + CROWDED_JITTER));
static_assert(meredianCell(hallMinY(CROWDED_HALL) - CROWDED_JITTER) ==
              meredianCell(hallMaxY(CROWDED_HALL) + CROWDED_JITTER));

// Stray nodes without neighbours, for Tumbrin's isolated-node report.
constexpr Point PLAIN_PAIR_FIRST{600.0, -1200.0, 0.0};  // a pair in one cell, level
constexpr Point PLAIN_PAIR_SECOND{720.0, -1200.0, 2.0};
constexpr Point STACKED_PAIR_FIRST{-1000.0, 1300.0, 40.0};  // a pair 120 units apart in height
constexpr Point STACKED_PAIR_SECOND{-970.0, 1300.0, 160.0};
constexpr Point SPLIT_PAIR_FIRST{2000.0, -1100.0, 96.0};  // a pair across a cell border
constexpr Point SPLIT_PAIR_SECOND{2100.0, -1100.0, 96.0};
constexpr Point LONE_STRAY{-1500.0, -900.0, 30.0};
// Left beside the last node of the south-west hall (offset from that node).
constexpr double STRAY_BESIDE_PREVIOUS_OFFSET = 35.0;
// Placed just before the east hall, 42 units diagonally off its first node.
constexpr Point STRAY_BEFORE_EAST_HALL = offsetBy(hallGridPoint(EAST_HALL, 0, 0), -42.0, -42.0, 0.0);

static_assert(meredianCell(PLAIN_PAIR_FIRST.x) == meredianCell(PLAIN_PAIR_SECOND.x));
static_assert(meredianCell(STACKED_PAIR_FIRST.x) == meredianCell(STACKED_PAIR_SECOND.x));
static_assert(meredianCell(SPLIT_PAIR_FIRST.x) != meredianCell(SPLIT_PAIR_SECOND.x));

struct Halls {
  Hall southWest, south, southEast, east, centre, west, northWest, north, northEast;
};

void addIsolatedPair(NodeGraph& graph, const Point& first, const Point& second) {
  graph.add(first);
  graph.add(second);
}

// Entry corridor (slot 0 is the start), the south-west hall and the stray
// node beside its last slot.
void buildEntry(NodeGraph& graph, Xorshift32& random, Halls& halls) {
  const Point start{START_X, START_Y, 0.0};
  const std::vector<int32_t> entry = buildCorridor(
      graph, random, {start, {START_X, SOUTH_WEST_HALL.centreY, 0.0}, doorway(SOUTH_WEST_HALL, Side::West)}, 60.0);
  halls.southWest = buildHall(graph, random, SOUTH_WEST_HALL);
  joinToNearest(graph, entry.back(), halls.southWest.slots);
  const Point& corner = graph.node(halls.southWest.slots.back()).origin;
  graph.add(offsetBy(corner, STRAY_BESIDE_PREVIOUS_OFFSET, STRAY_BESIDE_PREVIOUS_OFFSET, 0.0));
}

// South and south-east halls, the crowded hall on a spur, then the climb to
// the east hall.
void buildSouthWing(NodeGraph& graph, Xorshift32& random, Halls& halls) {
  halls.south = buildHall(graph, random, SOUTH_HALL);
  connectHalls(graph, random, halls.southWest, {doorway(SOUTH_WEST_HALL, Side::East), doorway(SOUTH_HALL, Side::West)},
               halls.south, 60.0);
  const std::vector<int32_t> southToSouthEast =
      buildCorridor(graph, random, {doorway(SOUTH_HALL, Side::East), doorway(SOUTH_EAST_HALL, Side::West)}, 58.0);
  joinToNearest(graph, southToSouthEast.front(), halls.south.slots);
  const Point spurFoot{CROWDED_HALL.centreX, -2318.0, 72.0};
  const std::vector<int32_t> spur = buildCorridor(graph, random, {spurFoot, doorway(CROWDED_HALL, Side::South)}, 55.0);
  joinToNearest(graph, spur.front(), southToSouthEast);
  const Hall crowded = buildHall(graph, random, CROWDED_HALL);
  joinToNearest(graph, spur.back(), crowded.slots);
  halls.southEast = buildHall(graph, random, SOUTH_EAST_HALL);
  joinToNearest(graph, southToSouthEast.back(), halls.southEast.slots);
  addIsolatedPair(graph, SPLIT_PAIR_FIRST, SPLIT_PAIR_SECOND);
  const std::vector<int32_t> climb =
      buildCorridor(graph, random, {doorway(SOUTH_EAST_HALL, Side::North), doorway(EAST_HALL, Side::South)}, 58.0);
  addDrops(graph, climb, {10, 22});
  joinToNearest(graph, climb.front(), halls.southEast.slots);
  graph.add(STRAY_BEFORE_EAST_HALL);
  halls.east = buildHall(graph, random, EAST_HALL);
  joinToNearest(graph, climb.back(), halls.east.slots);
}

// Centre hall (a ramp with a 16-link hub), the shortcut back south, and the
// way west.
void buildMiddle(NodeGraph& graph, Xorshift32& random, Halls& halls) {
  const std::vector<int32_t> eastToCentre =
      buildCorridor(graph, random, {doorway(EAST_HALL, Side::West), doorway(CENTRE_HALL, Side::East)}, 60.0);
  joinToNearest(graph, eastToCentre.front(), halls.east.slots);
  halls.centre = buildHall(graph, random, CENTRE_HALL);
  joinToNearest(graph, eastToCentre.back(), halls.centre.slots);
  addHub(graph, halls.centre, CENTRE_HALL.columns / 2, CENTRE_HALL.rows / 2);
  addIsolatedPair(graph, PLAIN_PAIR_FIRST, PLAIN_PAIR_SECOND);
  connectHalls(graph, random, halls.south,
               {doorway(SOUTH_HALL, Side::North),
                {-400.0, -1700.0, 40.0},
                {-400.0, -700.0, 20.0},
                doorway(CENTRE_HALL, Side::South)},
               halls.centre, 60.0);
  graph.add(LONE_STRAY);
  const std::vector<int32_t> centreToWest = buildCorridor(
      graph, random, {doorway(CENTRE_HALL, Side::West), {-1130.0, 380.0, 62.0}, doorway(WEST_HALL, Side::East)}, 62.0);
  joinToNearest(graph, centreToWest.front(), halls.centre.slots);
  halls.west = buildHall(graph, random, WEST_HALL);
  joinToNearest(graph, centreToWest.back(), halls.west.slots);
}

// The climb north with its drops, then the three northern halls.
void buildNorthWing(NodeGraph& graph, Xorshift32& random, Halls& halls) {
  const std::vector<int32_t> climb =
      buildCorridor(graph, random, {doorway(WEST_HALL, Side::North), doorway(NORTH_WEST_HALL, Side::South)}, 58.0);
  addDrops(graph, climb, {6, 13, 20});
  joinToNearest(graph, climb.front(), halls.west.slots);
  addIsolatedPair(graph, STACKED_PAIR_FIRST, STACKED_PAIR_SECOND);
  halls.northWest = buildHall(graph, random, NORTH_WEST_HALL);
  joinToNearest(graph, climb.back(), halls.northWest.slots);
  const std::vector<int32_t> toNorth = buildCorridor(
      graph, random, {doorway(NORTH_WEST_HALL, Side::East), {-1100.0, 2150.0, 260.0}, doorway(NORTH_HALL, Side::West)},
      60.0);
  joinToNearest(graph, toNorth.front(), halls.northWest.slots);
  halls.north = buildHall(graph, random, NORTH_HALL);
  joinToNearest(graph, toNorth.back(), halls.north.slots);
  const std::vector<int32_t> toNorthEast = buildCorridor(
      graph, random, {doorway(NORTH_HALL, Side::East), {1250.0, 2550.0, 290.0}, doorway(NORTH_EAST_HALL, Side::West)},
      60.0);
  joinToNearest(graph, toNorthEast.front(), halls.north.slots);
  halls.northEast = buildHall(graph, random, NORTH_EAST_HALL);
  joinToNearest(graph, toNorthEast.back(), halls.northEast.slots);
}

// A rooftop with a walkway, linked to nothing else: the second component.
void buildRooftop(NodeGraph& graph, Xorshift32& random) {
  const Hall roof = buildHall(graph, random, ROOFTOP);
  const std::vector<int32_t> walkway = buildCorridor(
      graph, random, {doorway(ROOFTOP, Side::North), {1250.0, 1800.0, 420.0}, {1700.0, 1800.0, 440.0}}, 55.0);
  joinToNearest(graph, walkway.front(), roof.slots);
}

// A dead-end lookout off the north-east hall; its far end is the highest used
// slot, which the tools' slot loops leave out, so nothing there matters.
void buildLookout(NodeGraph& graph, Xorshift32& random, const Halls& halls) {
  const Point bend{2950.0, NORTH_EAST_HALL.centreY, NORTH_EAST_HALL.floorZ};
  const Point end{2950.0, 2950.0, NORTH_EAST_HALL.floorZ};
  const std::vector<int32_t> lookout =
      buildCorridor(graph, random, {doorway(NORTH_EAST_HALL, Side::East), bend, end}, 60.0);
  joinToNearest(graph, lookout.front(), halls.northEast.slots);
}

NodeGraph buildDemoMap() {
  NodeGraph graph;
  Xorshift32 random(RANDOM_SEED);
  Halls halls;
  buildEntry(graph, random, halls);
  buildSouthWing(graph, random, halls);
  buildMiddle(graph, random, halls);
  buildNorthWing(graph, random, halls);
  buildRooftop(graph, random);
  buildLookout(graph, random, halls);
  return graph;
}

// ---------------------------------------------------------------------------
// Little-endian encoding of the node file.

void putUint32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>((value >> (8 * i)) & 0xFFu);
}

void putInt32(std::vector<uint8_t>& bytes, std::size_t offset, int32_t value) {
  putUint32(bytes, offset, static_cast<uint32_t>(value));
}

void putFloat32(std::vector<uint8_t>& bytes, std::size_t offset, float value) {
  putUint32(bytes, offset, std::bit_cast<uint32_t>(value));
}

void putRecord(std::vector<uint8_t>& bytes, std::size_t offset, const Point& origin,
               const std::vector<int32_t>& neighbours, int32_t bits) {
  putFloat32(bytes, offset + 0, static_cast<float>(origin.x));
  putFloat32(bytes, offset + 4, static_cast<float>(origin.y));
  putFloat32(bytes, offset + 8, static_cast<float>(origin.z));
  for (std::size_t i = 0; i < NEIGHBOUR_SLOTS; ++i)
    putInt32(bytes, offset + 12 + 4 * i, i < neighbours.size() ? neighbours[i] : NO_NEIGHBOUR);
  putInt32(bytes, offset + 12 + 4 * NEIGHBOUR_SLOTS, bits);
}

std::vector<uint8_t> encodeNodeFile(const NodeGraph& graph) {
  std::vector<uint8_t> bytes(FILE_BYTES, 0);
  putInt32(bytes, 0, VERSION_WORD);
  const Point unused{UNUSED_COORDINATE, UNUSED_COORDINATE, UNUSED_COORDINATE};
  for (int32_t slot = 0; slot < NODE_SLOTS; ++slot) {
    const std::size_t offset = 4 + static_cast<std::size_t>(slot) * RECORD_BYTES;
    if (slot < graph.size()) {
      const GraphNode& node = graph.node(slot);
      putRecord(bytes, offset, node.origin, node.neighbours, node.bits);
    } else {
      putRecord(bytes, offset, unused, {}, 0);
    }
  }
  return bytes;
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  const bool closed = std::fclose(file) == 0;
  return written == bytes.size() && closed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_map OUTPUT_PATH\n");
    return 1;
  }
  try {
    const NodeGraph graph = buildDemoMap();
    if (!writeFile(argv[1], encodeNodeFile(graph))) {
      std::fprintf(stderr, "make_demo_map: cannot write %s\n", argv[1]);
      return 1;
    }
    std::printf("%s written: %d nodes; start positions 148 118 (centre hall) and %d %d (entry corridor)\n", argv[1],
                static_cast<int>(graph.size()), static_cast<int>(START_X), static_cast<int>(START_Y));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_demo_map: %s\n", error.what());
    return 1;
  }
  return 0;
}
