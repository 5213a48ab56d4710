// The demo map's tables and the three loops that build them: halls (each
// followed by its stray nodes), then corridors, then the node file.
#include "demo_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <vector>

#include "NodeMachine.h"
#include "meredian.h"
#include "numeric.h"
#include "xorshift32.h"

namespace {

// ---------------------------------------------------------------------------
// Tables

// Node bits are carried by the tools without being interpreted; these merely
// look like the flags a bot would store.
constexpr int32_t BIT_JUMP = 0x1;    // a one-way drop starts here
constexpr int32_t BIT_CROUCH = 0x2;  // low ceiling (the crowded hall)
constexpr int32_t BIT_CAMP = 0x4;    // hall corner
constexpr int32_t BIT_GOAL = 0x8;    // hub of the centre hall

constexpr uint32_t RANDOM_SEED = 0x5EED2024u;
constexpr double DOOR_GAP = 50.0;                 // corridor end to the hall edge
constexpr int32_t CORRIDOR_JITTER_QUARTERS = 16;  // +-4 units
constexpr int32_t NONE = -1;

struct Point {
  double x, y, z;
};

// A rectangular grid of nodes, each linked to its eight grid neighbours.
// A hub gets 8 more links, to the nodes two steps away: 16 in all.
struct Hall {
  double centre_x, centre_y;
  int32_t columns, rows;
  double spacing;
  double floor_z;
  double rise_per_row;  // non-zero turns the hall into a ramp along y
  int32_t jitter_quarters;
  int32_t bits;
  bool hub;
};

// The rows of HALLS, in order.
enum HallName { SOUTH_WEST, SOUTH, SOUTH_EAST, EAST, CENTRE, WEST, NORTH_WEST, NORTH, NORTH_EAST, CROWDED, ROOFTOP };

// Halls sit on a rough 3 x 3 pattern spanning about -3000..3000, in slot order.
// Centre x, y; columns, rows; spacing; floor z; rise per row; jitter in
// quarter units; bits; hub.
const Hall HALLS[] = {
    {-2300, -2350, 10, 10, 50, 0, 0, 8, 0, false},           // SOUTH_WEST
    {150, -2400, 11, 8, 45, 48, 0, 8, 0, false},             // SOUTH
    {2400, -2350, 12, 11, 55, 96, 0, 8, 0, false},           // SOUTH_EAST
    {2350, 100, 12, 9, 40, 160, 0, 6, 0, false},             // EAST
    {150, 120, 13, 13, 50, 0, 10, 8, 0, true},               // CENTRE: a ramp with the hub, the start
    {-2350, 50, 9, 12, 60, 64, 0, 8, 0, false},              // WEST
    {-2300, 2350, 11, 9, 50, 200, 0, 8, 0, false},           // NORTH_WEST
    {100, 2400, 11, 11, 45, 320, 0, 8, 0, false},            // NORTH
    {2400, 2350, 10, 12, 55, 256, 0, 8, 0, false},           // NORTH_EAST
    {1144, -1938, 12, 11, 20, 96, 0, 8, BIT_CROUCH, false},  // CROWDED: 132 nodes in meredian cell (36, 24)
    {1250, 1250, 6, 6, 50, 400, 0, 8, 0, false},             // ROOFTOP: reachable from nothing else
};
constexpr int32_t HALL_COUNT = static_cast<int32_t>(std::size(HALLS));

// Nodes without links, placed in the slots right after hall `after`, for
// Tumbrin's isolated-node report: consecutive ones form a suspicious pair.
struct Stray {
  int32_t after;
  Point at;
};

const Stray STRAYS[] = {
    {SOUTH_WEST, {-2040, -2090, 0}},  // about 50 units off the hall's last node, across a cell border
    {SOUTH, {600, -1200, 0}},         // a pair 120 apart, level, in one cell
    {SOUTH, {720, -1200, 2}},
    {SOUTH_EAST, {2088, -102, 160}},  // about 58 units before the first node of the east hall
    {CENTRE, {2000, -1100, 96}},      // a pair 100 apart across a cell border
    {CENTRE, {2100, -1100, 96}},
    {WEST, {-1500, -900, 30}},        // alone
    {NORTH_WEST, {-1000, 1300, 40}},  // a pair 120 units apart in height
    {NORTH_WEST, {-970, 1300, 160}},
};

enum Side { WEST_SIDE, EAST_SIDE, SOUTH_SIDE, NORTH_SIDE };

// Where a corridor ends: at the doorway outside a hall side, joined to the
// hall's nearest node; or at a point, joined to the nearest node of an
// earlier corridor, or to nothing (a dead end).
struct CorridorEnd {
  int32_t hall = NONE;
  Side side = WEST_SIDE;
  Point at = {0, 0, 0};
  int32_t corridor = NONE;
};

CorridorEnd Door(int32_t hall, Side side) { return {hall, side, {0, 0, 0}, NONE}; }
CorridorEnd DeadEnd(Point at) { return {NONE, WEST_SIDE, at, NONE}; }
CorridorEnd OnCorridor(int32_t corridor, Point at) { return {NONE, WEST_SIDE, at, corridor}; }

// A chain of nodes `step` apart along from, via..., to. Each entry of
// `drops` makes a one-way drop down a rising corridor: node k+2 lists node k.
struct Corridor {
  CorridorEnd from;
  std::vector<Point> via;
  CorridorEnd to;
  double step;
  std::vector<std::size_t> drops;
};

// One long snake through the halls (so that link distances from the start
// run far past the colour gradient), a spur, one shortcut, the rooftop's
// walkway and a lookout whose far end is the highest used slot, which the
// tools' slot loops leave out. From, via, to, step, drops.
constexpr int32_t SOUTH_TO_SOUTH_EAST = 2;  // the row the spur to the crowded hall starts on
const std::vector<Corridor> CORRIDORS = {
    {DeadEnd({-2880, -2900, 0}), {{-2880, -2350, 0}}, Door(SOUTH_WEST, WEST_SIDE), 60, {}},  // the entry
    {Door(SOUTH_WEST, EAST_SIDE), {}, Door(SOUTH, WEST_SIDE), 60, {}},
    {Door(SOUTH, EAST_SIDE), {}, Door(SOUTH_EAST, WEST_SIDE), 58, {}},
    {OnCorridor(SOUTH_TO_SOUTH_EAST, {1144, -2318, 72}), {}, Door(CROWDED, SOUTH_SIDE), 55, {}},
    {Door(SOUTH_EAST, NORTH_SIDE), {}, Door(EAST, SOUTH_SIDE), 58, {10, 22}},
    {Door(EAST, WEST_SIDE), {}, Door(CENTRE, EAST_SIDE), 60, {}},
    {Door(SOUTH, NORTH_SIDE), {{-400, -1700, 40}, {-400, -700, 20}}, Door(CENTRE, SOUTH_SIDE), 60, {}},  // shortcut
    {Door(CENTRE, WEST_SIDE), {{-1130, 380, 62}}, Door(WEST, EAST_SIDE), 62, {}},
    {Door(WEST, NORTH_SIDE), {}, Door(NORTH_WEST, SOUTH_SIDE), 58, {6, 13, 20}},
    {Door(NORTH_WEST, EAST_SIDE), {{-1100, 2150, 260}}, Door(NORTH, WEST_SIDE), 60, {}},
    {Door(NORTH, EAST_SIDE), {{1250, 2550, 290}}, Door(NORTH_EAST, WEST_SIDE), 60, {}},
    {Door(ROOFTOP, NORTH_SIDE), {{1250, 1800, 420}}, DeadEnd({1700, 1800, 440}), 55, {}},    // the walkway
    {Door(NORTH_EAST, EAST_SIDE), {{2950, 2350, 256}}, DeadEnd({2950, 2950, 256}), 60, {}},  // the lookout
};

// ---------------------------------------------------------------------------
// The graph being built

// Up to `quarters` quarter units either way, so that hall nodes keep
// coordinates that a float holds exactly.
double Jitter(Xorshift32& random, int32_t quarters) {
  if (quarters <= 0) return 0.0;
  const uint32_t choices = static_cast<uint32_t>(2 * quarters + 1);
  return (static_cast<int32_t>(random.Next() % choices) - quarters) / 4.0;
}

struct GraphNode {
  Point at;
  std::vector<int32_t> links;
  int32_t bits;
};

struct Graph {
  std::vector<GraphNode> nodes;
  std::vector<std::vector<int32_t>> hall_slots;      // per hall, row by row from the south-west
  std::vector<std::vector<int32_t>> corridor_slots;  // per corridor, from its start
  Xorshift32 random{RANDOM_SEED};
  std::string error;
};

int32_t AddNode(Graph& graph, const Point& at, int32_t bits = 0) {
  graph.nodes.push_back({at, {}, bits});
  return static_cast<int32_t>(graph.nodes.size() - 1);
}

void LinkOneWay(Graph& graph, int32_t from, int32_t to) {
  std::vector<int32_t>& links = graph.nodes[static_cast<std::size_t>(from)].links;
  for (const int32_t listed : links) {
    if (listed == to) return;
  }
  if (links.size() == NEIGHBOUR_SLOTS) {
    graph.error = "node " + std::to_string(from) + " needs more than 16 links";
    return;
  }
  links.push_back(to);
}

void LinkBothWays(Graph& graph, int32_t a, int32_t b) {
  LinkOneWay(graph, a, b);
  LinkOneWay(graph, b, a);
}

double Distance(const Point& a, const Point& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

void LinkToNearest(Graph& graph, int32_t slot, const std::vector<int32_t>& among) {
  const Point& at = graph.nodes[static_cast<std::size_t>(slot)].at;
  int32_t nearest = among.front();
  double best = std::numeric_limits<double>::max();
  for (const int32_t other : among) {
    const double d = Distance(at, graph.nodes[static_cast<std::size_t>(other)].at);
    if (d < best) {
      best = d;
      nearest = other;
    }
  }
  LinkBothWays(graph, slot, nearest);
}

// ---------------------------------------------------------------------------
// Halls and strays

double MinX(const Hall& h) { return h.centre_x - (h.columns - 1) * h.spacing / 2.0; }
double MaxX(const Hall& h) { return h.centre_x + (h.columns - 1) * h.spacing / 2.0; }
double MinY(const Hall& h) { return h.centre_y - (h.rows - 1) * h.spacing / 2.0; }
double MaxY(const Hall& h) { return h.centre_y + (h.rows - 1) * h.spacing / 2.0; }
double HeightAtRow(const Hall& h, double row) { return h.floor_z + h.rise_per_row * row; }

// The point just outside the middle of one hall side, where a corridor ends.
Point Doorway(const Hall& h, Side side) {
  const double middle_row = (h.rows - 1) / 2.0;
  switch (side) {
    case WEST_SIDE: return {MinX(h) - DOOR_GAP, h.centre_y, HeightAtRow(h, middle_row)};
    case EAST_SIDE: return {MaxX(h) + DOOR_GAP, h.centre_y, HeightAtRow(h, middle_row)};
    case SOUTH_SIDE: return {h.centre_x, MinY(h) - DOOR_GAP, HeightAtRow(h, 0)};
    case NORTH_SIDE: return {h.centre_x, MaxY(h) + DOOR_GAP, HeightAtRow(h, h.rows - 1)};
  }
  return {h.centre_x, h.centre_y, h.floor_z};
}

bool IsCorner(const Hall& h, int32_t column, int32_t row) {
  return (column == 0 || column == h.columns - 1) && (row == 0 || row == h.rows - 1);
}

// Links a hall node to its grid neighbours east, north-west, north and
// north-east: over all nodes, each of the eight neighbours once.
void LinkForward(Graph& graph, const Hall& h, const std::vector<int32_t>& slots, int32_t column, int32_t row) {
  const int32_t forward[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (const auto& [dx, dy] : forward) {
    const int32_t c = column + dx;
    const int32_t r = row + dy;
    if (c >= 0 && c < h.columns && r >= 0 && r < h.rows) {
      LinkBothWays(graph, slots[static_cast<std::size_t>(row * h.columns + column)],
                   slots[static_cast<std::size_t>(r * h.columns + c)]);
    }
  }
}

// The hub in the middle of the hall: linked to the eight nodes two steps away.
void AddHub(Graph& graph, const Hall& h, const std::vector<int32_t>& slots) {
  const int32_t column = h.columns / 2;
  const int32_t row = h.rows / 2;
  const int32_t hub = slots[static_cast<std::size_t>(row * h.columns + column)];
  for (int32_t dy = -2; dy <= 2; dy += 2) {
    for (int32_t dx = -2; dx <= 2; dx += 2) {
      const int32_t c = column + dx;
      const int32_t r = row + dy;
      if ((dx != 0 || dy != 0) && c >= 0 && c < h.columns && r >= 0 && r < h.rows) {
        LinkBothWays(graph, hub, slots[static_cast<std::size_t>(r * h.columns + c)]);
      }
    }
  }
  graph.nodes[static_cast<std::size_t>(hub)].bits |= BIT_GOAL;
}

void AddHall(Graph& graph, const Hall& h) {
  std::vector<int32_t> slots;
  for (int32_t row = 0; row < h.rows; row++) {
    for (int32_t column = 0; column < h.columns; column++) {
      const double dx = Jitter(graph.random, h.jitter_quarters);
      const double dy = Jitter(graph.random, h.jitter_quarters);
      const Point at{MinX(h) + column * h.spacing + dx, MinY(h) + row * h.spacing + dy, HeightAtRow(h, row)};
      slots.push_back(AddNode(graph, at, h.bits | (IsCorner(h, column, row) ? BIT_CAMP : 0)));
    }
  }
  for (int32_t row = 0; row < h.rows; row++) {
    for (int32_t column = 0; column < h.columns; column++) LinkForward(graph, h, slots, column, row);
  }
  if (h.hub) AddHub(graph, h, slots);
  graph.hall_slots.push_back(slots);
}

// ---------------------------------------------------------------------------
// Corridors

Point EndPoint(const CorridorEnd& end) { return end.hall == NONE ? end.at : Doorway(HALLS[end.hall], end.side); }

double Length(const std::vector<Point>& points) {
  double length = 0.0;
  for (std::size_t i = 1; i < points.size(); i++) length += Distance(points[i - 1], points[i]);
  return length;
}

// The point `distance` along the polyline, its height interpolated.
Point PointAlong(const std::vector<Point>& points, double distance) {
  for (std::size_t i = 1; i < points.size(); i++) {
    const Point& a = points[i - 1];
    const Point& b = points[i];
    const double segment = Distance(a, b);
    if (distance <= segment || i + 1 == points.size()) {
      const double t = segment > 0.0 ? distance / segment : 0.0;
      return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    distance -= segment;
  }
  return points.back();
}

void JoinEnd(Graph& graph, const CorridorEnd& end, int32_t slot) {
  if (end.hall != NONE) LinkToNearest(graph, slot, graph.hall_slots[static_cast<std::size_t>(end.hall)]);
  if (end.corridor != NONE) LinkToNearest(graph, slot, graph.corridor_slots[static_cast<std::size_t>(end.corridor)]);
}

// Both end nodes sit exactly on the end points; the nodes in between wobble
// a little so that the corridor does not look ruled.
void AddCorridor(Graph& graph, const Corridor& c) {
  std::vector<Point> points{EndPoint(c.from)};
  points.insert(points.end(), c.via.begin(), c.via.end());
  points.push_back(EndPoint(c.to));
  const double length = Length(points);
  const int32_t segments = std::max(1, RoundToInt32(length / c.step));
  std::vector<int32_t> chain;
  for (int32_t i = 0; i <= segments; i++) {
    Point at = i == segments ? points.back() : PointAlong(points, length * i / segments);
    if (i > 0 && i < segments) {
      at.x += Jitter(graph.random, CORRIDOR_JITTER_QUARTERS);
      at.y += Jitter(graph.random, CORRIDOR_JITTER_QUARTERS);
    }
    chain.push_back(AddNode(graph, at));
    if (i > 0) LinkBothWays(graph, chain[static_cast<std::size_t>(i - 1)], chain.back());
  }
  for (const std::size_t lower : c.drops) {
    const int32_t upper = chain.at(lower + 2);
    LinkOneWay(graph, upper, chain.at(lower));
    graph.nodes[static_cast<std::size_t>(upper)].bits |= BIT_JUMP;
  }
  JoinEnd(graph, c.from, chain.front());
  JoinEnd(graph, c.to, chain.back());
  graph.corridor_slots.push_back(chain);
}

// ---------------------------------------------------------------------------
// Checks and the node file

// Whether every node of the crowded hall lies in one meredian cell, and
// there are enough of them for Tumbrin to report the cell.
bool CrowdedHallFillsOneCell(const Graph& graph) {
  const std::vector<int32_t>& slots = graph.hall_slots[CROWDED];
  int32_t first_x = 0;
  int32_t first_y = 0;
  for (const int32_t slot : slots) {
    const Point& at = graph.nodes[static_cast<std::size_t>(slot)].at;
    int32_t x = 0;
    int32_t y = 0;
    VectorToMeredian(Vector(static_cast<float>(at.x), static_cast<float>(at.y), 0.0f), x, y);
    if (slot == slots.front()) {
      first_x = x;
      first_y = y;
    }
    if (x != first_x || y != first_y) return false;
  }
  return static_cast<int32_t>(slots.size()) >= MEREDIAN_CAPACITY;
}

NodeFile Encode(const Graph& graph) {
  NodeFile file;
  for (std::size_t i = 0; i < graph.nodes.size(); i++) {
    const GraphNode& node = graph.nodes[i];
    const int32_t slot = static_cast<int32_t>(i);
    file.Node(slot, static_cast<float>(node.at.x), static_cast<float>(node.at.y), static_cast<float>(node.at.z));
    file.Entries(slot, node.links).Bits(slot, node.bits);
  }
  return file;
}

}  // namespace

DemoMap MakeDemoMap() {
  Graph graph;
  for (int32_t h = 0; h < HALL_COUNT; h++) {
    AddHall(graph, HALLS[h]);
    for (const Stray& stray : STRAYS) {
      if (stray.after == h) AddNode(graph, stray.at);
    }
  }
  for (const Corridor& corridor : CORRIDORS) AddCorridor(graph, corridor);

  DemoMap map;
  map.nodes = static_cast<int32_t>(graph.nodes.size());
  if (!graph.error.empty()) {
    map.error = graph.error;
  } else if (map.nodes > NODE_SLOTS) {
    map.error = "the tables need more than 4096 slots";
  } else if (!CrowdedHallFillsOneCell(graph)) {
    map.error = "the crowded hall does not fill one meredian cell";
  } else {
    map.file = Encode(graph);
  }
  const Hall& centre = HALLS[CENTRE];
  const std::size_t hub = static_cast<std::size_t>((centre.rows / 2) * centre.columns + centre.columns / 2);
  const Point& start = graph.nodes[static_cast<std::size_t>(graph.hall_slots[CENTRE][hub])].at;
  map.start_x = RoundToInt32(start.x);
  map.start_y = RoundToInt32(start.y);
  return map;
}
