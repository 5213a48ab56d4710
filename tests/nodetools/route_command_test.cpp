// `nodetools route` and `reach` as commands: the text forms, the reasons
// given when there is no route, and the exit statuses of bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

RunResult Nodetools(const TempDir& dir, const std::vector<std::string>& args) {
  return RunProgram(NODETOOLS_PROGRAM, args, dir.path());
}

// The main ring 0-4 (two-way, 100 units apart along x), the ring 10-12 that
// 0 enters one way and cannot leave (a trap), and 20 without any link.
NodeFile TrapMap() {
  NodeFile file;
  for (int32_t slot = 0; slot < 5; slot++)
    file.Node(slot, 100.0f * static_cast<float>(slot), 0, 0, {(slot + 1) % 5, (slot + 4) % 5});
  file.Entries(0, {1, 4, 10});
  file.Node(10, 0, 300, 0, {11, 12}).Node(11, 100, 300, 0, {10, 12}).Node(12, 50, 390, 0, {10, 11});
  file.Node(20, 2000, 2000, 0);
  return file;
}

TEST(RouteCommand, TextListsEachNodeWithTheLengthSoFar) {
  TempDir dir;
  TrapMap().Write(dir.File("m.tzk"));
  const RunResult r = Nodetools(dir, {"route", "m", "1", "3"});
  EXPECT_EQ(r.out,
            "m.tzk: slot 1 to slot 3: 2 links, 200.0 units\n"
            "       0.0  slot 1 (100, 0, 0)\n"
            "     100.0  slot 2 (200, 0, 0)\n"
            "     200.0  slot 3 (300, 0, 0)\n");
  EXPECT_EQ(r.status, 0);
  // A position takes the nearest node, and says so.
  const RunResult near = Nodetools(dir, {"route", "m.tzk", "98,2", "3", "--json"});
  EXPECT_EQ(near.out, "{\"slots\":[1,2,3],\"length\":200.0,\"links\":2}\n");
  EXPECT_EQ(near.err, "nodetools route: nearest node to 98,2 is slot 1 at (100, 0, 0)\n");
}

TEST(RouteCommand, NoRouteSaysWhyAndExitsTwo) {
  TempDir dir;
  TrapMap().Write(dir.File("m.tzk"));
  const RunResult trapped = Nodetools(dir, {"route", "m.tzk", "11", "3"});
  EXPECT_EQ(trapped.status, 2);
  EXPECT_EQ(trapped.out, "");
  EXPECT_NE(trapped.err.find("nodetools route: no route from slot 11 to slot 3\n"), std::string::npos);
  // Whatever kind check gives the trap, it is an area and FROM lies in it.
  EXPECT_NE(trapped.err.find("  check reports FROM slot 11 in a"), std::string::npos) << trapped.err;
  EXPECT_NE(trapped.err.find("-area: "), std::string::npos) << trapped.err;
  // Of the trap's nodes 11 itself lies nearest to 3 (300, 0).
  EXPECT_NE(trapped.err.find("slot 11 reaches no node nearer to slot 3 than itself, 360.6 units from it\n"),
            std::string::npos)
      << trapped.err;
  // The area in a short line: check shows the rest.
  for (const std::string& line : Lines(trapped.err)) EXPECT_LE(line.size(), 200u) << line;
  const RunResult lone = Nodetools(dir, {"route", "m.tzk", "0", "20"});
  EXPECT_EQ(lone.status, 2);
  EXPECT_NE(lone.err.find("  check reports TO slot 20 as isolated: "), std::string::npos) << lone.err;
}

TEST(RouteCommand, BadInputExitsOne) {
  TempDir dir;
  TrapMap().Write(dir.File("m.tzk"));
  TrapMap().Length(811).Write(dir.File("short.tzk"));
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
      {{"route", "m.tzk", "0", "99"}, "nodetools route: slot 99 holds no node\n"},
      {{"route", "m.tzk", "5000", "1"}, "nodetools route: slot 5000 is outside the table (0-4095)\n"},
      {{"route", "m.tzk", "0", "x"}, "nodetools route: TO takes SLOT, X,Y or X,Y,Z, not 'x'\n"},
      {{"reach", "m.tzk", "1,2,3,4"}, "nodetools reach: FROM takes SLOT, X,Y or X,Y,Z, not '1,2,3,4'\n"},
  };
  for (const auto& [args, message] : rows) {
    const RunResult r = Nodetools(dir, args);
    EXPECT_EQ(r.status, 1) << args[3];
    EXPECT_EQ(r.err, message);
    EXPECT_EQ(r.out, "");
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"route", "short.tzk", "0", "1"}, std::vector<std::string>{"reach", "short", "0"}}) {
    const RunResult r = Nodetools(dir, args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("is truncated"), std::string::npos) << r.err;
  }
}

TEST(ReachCommand, FromAndToListNearestFirst) {
  TempDir dir;
  TrapMap().Write(dir.File("m.tzk"));
  const RunResult from = Nodetools(dir, {"reach", "m.tzk", "11"});
  EXPECT_EQ(from.out,
            "m.tzk: slot 11 (100, 300, 0) reaches 2 of the other 8 nodes (deepest 1 link, farthest 103.0 units)\n"
            " links    length  node\n"
            "     0       0.0  slot 11 (100, 300, 0)\n"
            "     1     100.0  slot 10 (0, 300, 0)\n"
            "     1     103.0  slot 12 (50, 390, 0)\n");
  // A length wider than its column stays apart from the links before it.
  NodeFile().Node(0, 0, 0, 0, {1}).Node(1, 1.5e8f, 0, 0, {0}).Write(dir.File("wide.tzk"));
  const RunResult wide = Nodetools(dir, {"reach", "wide.tzk", "0"});
  EXPECT_NE(wide.out.find("\n     1 150000000.0  slot 1 "), std::string::npos) << wide.out;
  // Everything but 20 reaches the trap's nodes, the main ring by way of 0:
  // farthest from 4 (400 back to 0, 300 up to 10, 100 on to 11).
  const RunResult to = Nodetools(dir, {"reach", "m.tzk", "11", "--to"});
  EXPECT_EQ(to.out.substr(0, to.out.find('\n')),
            "m.tzk: slot 11 (100, 300, 0) is reached from 7 of the other 8 nodes (deepest 4 links, farthest 800.0 "
            "units)");
}

}  // namespace
