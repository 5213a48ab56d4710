// A check that keeps of each kind only what its output uses prints the same
// bytes as one that builds every finding: over dense, meshed, grid and
// chain maps full of one-way paths, under rules that ignore, re-rate,
// select and accept kinds, in every text mode and as JSON.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "checks/check_map.h"
#include "fixed_random.h"
#include "graph_of.h"
#include "report/json_report.h"
#include "report/text_report.h"

namespace {

using nodetools::AcceptedFinding;
using nodetools::CheckGraph;
using nodetools::FindingRules;
using nodetools::Kind;
using nodetools::Severity;

constexpr int32_t NODES = 400;
constexpr int32_t SIDE = 20;

using Random = test_random::Xorshift;

// Nodes on a jittered grid (some pairs stacked), linked by `links_of`.
template <typename LinksOf>
NodeFile MapOf(LinksOf links_of) {
  NodeFile file;
  Random random{0x5EEDu};
  for (int32_t slot = 0; slot < NODES; slot++) {
    const float x = static_cast<float>(slot % SIDE * 60 + static_cast<int32_t>(random.Below(9)));
    const int32_t row = slot / SIDE;
    const float y = static_cast<float>(row * 60 + (slot % 37 == 0 ? 3 : 0));
    const std::vector<int32_t> entries = links_of(slot, random);
    file.Node(slot, x, y, static_cast<float>(random.Below(40))).Entries(slot, entries);
  }
  return file;
}

std::vector<NodeFile> Maps() {
  return {
      // Random links: mostly one-way, thousands of one-way paths.
      MapOf([](int32_t, Random& random) {
        std::vector<int32_t> links;
        for (int i = 0; i < 8; i++) links.push_back(static_cast<int32_t>(random.Below(NODES)));
        return links;
      }),
      // Neighbours on the grid, some one way, some far.
      MapOf([](int32_t slot, Random& random) {
        std::vector<int32_t> links;
        for (int32_t step : {1, -1, SIDE, -SIDE})
          if (slot + step >= 0 && slot + step < NODES && random.Below(4) != 0) links.push_back(slot + step);
        if (random.Below(50) == 0) links.push_back(static_cast<int32_t>(random.Below(NODES)));
        return links;
      }),
      // A chain, one way every seventh link, with gaps.
      MapOf([](int32_t slot, Random&) {
        std::vector<int32_t> links;
        if (slot + 1 < NODES && slot % 53 != 0) links.push_back(slot + 1);
        if (slot > 0 && slot % 7 != 0) links.push_back(slot - 1);
        return links;
      }),
  };
}

struct RulesCase {
  const char* name;
  FindingRules rules;
};

std::vector<RulesCase> RulesCases() {
  FindingRules ignored, raised, selected, accepted, lowered;
  ignored.ignore = {Kind::one_way_path};
  raised.severities = {{Kind::one_way_path, Severity::warning}};
  selected.select = {Severity::note};
  accepted.accept = {AcceptedFinding{"*", ".", Kind::one_way_path, std::nullopt, "drops"}};
  lowered.severities = {{Kind::dead_end, Severity::note}, {Kind::stacked_nodes, Severity::note}};
  return {{"none", {}},           {"ignored", ignored},   {"raised", raised},
          {"selected", selected}, {"accepted", accepted}, {"lowered", lowered}};
}

TEST(CheckDemand, OutputIsThatOfEveryFindingBuilt) {
  const std::vector<nodetools::TextOptions> modes = {
      {false, false, false}, {true, false, false}, {false, false, true}, {false, true, false}};
  const std::vector<NodeFile> maps = Maps();
  for (std::size_t m = 0; m < maps.size(); m++) {
    const nodetools::NodeGraph graph = GraphOf(maps[m]);
    const nodetools::MapReport whole = CheckGraph(graph, {});
    for (const RulesCase& rules : RulesCases()) {
      SCOPED_TRACE("map " + std::to_string(m) + ", rules " + rules.name);
      for (const nodetools::TextOptions& mode : modes) {
        const auto demand = nodetools::TextDemand(rules.rules, graph.Path(), mode);
        EXPECT_EQ(nodetools::TextReport(Review(CheckGraph(graph, {}, demand), rules.rules), mode),
                  nodetools::TextReport(Review(whole, rules.rules), mode))
            << "quiet " << mode.quiet << ", accepted " << mode.show_accepted << ", notes " << mode.notes;
      }
      const auto kept = CheckGraph(graph, {}, nodetools::KeptDemand(rules.rules));
      EXPECT_EQ(nodetools::FileJsonText(Review(kept, rules.rules), true),
                nodetools::FileJsonText(Review(whole, rules.rules), true));
    }
  }
}

TEST(CheckDemand, TheDenseMapHasManyOneWayPaths) {
  // The comparison above means something only when the counted kinds are there.
  const nodetools::MapReport report = CheckGraph(GraphOf(Maps().front()), {});
  std::size_t paths = 0;
  for (const nodetools::Finding& finding : report.findings) paths += finding.kind == Kind::one_way_path ? 1 : 0;
  EXPECT_GT(paths, 100u);
}

}  // namespace
