// The merge model judged on the region the edits reach gives the verdict
// of the model judged on the whole map: the same clean flag, graph and
// conflicts, over the random trials of merge_trials.h on small maps, and
// over many edits per side scattered over the demo map and a full map
// (MERGE_TRIALS_SCALE multiplies the number of trials).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_maps.h"
#include "demo_map.h"
#include "edit/node_edits.h"
#include "merge/merge_region.h"
#include "merge_trials.h"

namespace {

int Scale() {
  const char* scale = std::getenv("MERGE_TRIALS_SCALE");
  return scale ? std::max(1, std::atoi(scale)) : 1;
}

struct Random {
  std::mt19937 engine;
  int32_t Pick(int32_t n) { return static_cast<int32_t>(engine() % static_cast<uint32_t>(n)); }
};

std::map<int32_t, int32_t> TheirsMoved(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs) {
  std::map<int32_t, int32_t> moved;
  for (const nodetools::Renumbering& move : nodetools::MergeMaps(base, ours, theirs).renumbered) {
    moved[move.from] = move.to;
  }
  return moved;
}

void ExpectSameVerdict(const NodeImage& base, const NodeImage& ours, const NodeImage& theirs, const std::string& what) {
  const auto moved = TheirsMoved(base, ours, theirs);
  const nodetools::ModelVerdict whole = nodetools::JudgeMerge(base, ours, theirs, moved);
  const nodetools::ModelVerdict region = nodetools::JudgeMergeInRegion(base, ours, theirs, moved);
  EXPECT_EQ(whole.clean, region.clean) << what;
  EXPECT_EQ(whole.both_orders_apply, region.both_orders_apply) << what;
  EXPECT_TRUE(whole.graph == region.graph) << what;
  ASSERT_EQ(whole.conflicts.size(), region.conflicts.size()) << what;
  for (std::size_t n = 0; n < whole.conflicts.size(); n++) {
    EXPECT_EQ(whole.conflicts[n].slot, region.conflicts[n].slot) << what;
    EXPECT_EQ(whole.conflicts[n].reason, region.conflicts[n].reason) << what;
  }
}

// A random line of `edit`: delete, add, move, link, unlink or merge.
std::string RandomLine(Random& random, int32_t span) {
  const auto slot = [&] { return std::to_string(random.Pick(span)); };
  const auto coordinate = [&] { return std::to_string(random.Pick(4000) - 2000); };
  switch (random.Pick(6)) {
    case 0: return "delete " + slot();
    case 1: return "add " + coordinate() + " " + coordinate() + " 0";
    case 2: return "move " + slot() + " " + coordinate() + " " + coordinate() + " 0";
    case 3: return "unlink " + slot() + " " + slot();
    case 4: return "merge " + slot() + " " + slot();
    default: return "link " + slot() + " " + slot();
  }
}

// The base with `edits` lines that `edit` takes, each in turn.
NodeImage Edited(const NodeImage& base, Random& random, int32_t span, int edits) {
  NodeImage image = base;
  for (int made = 0, tried = 0; made < edits && tried < 20 * edits; tried++) {
    NodeImage next = image;
    const auto run = nodetools::ApplyEditLines(next, nodetools::EditLines::OfArguments({RandomLine(random, span)}));
    if (run.refusal) continue;
    image = next;
    made++;
  }
  return image;
}

TEST(MergeRegion, TrialsOnSmallMapsGiveTheWholeMapVerdict) {
  for (unsigned seed = 1; seed <= 20; seed++) {
    Random random{std::mt19937(seed)};
    for (int n = 0; n < 25 * Scale(); n++) {
      const int32_t nodes = 4 + random.Pick(20);
      const NodeImage base = merge_trials::RandomBase(random, nodes);
      const merge_trials::Trial trial = merge_trials::RandomTrial(random, base, random.Pick(nodes));
      ExpectSameVerdict(
          trial.base, trial.ours, trial.theirs,
          "ours " + merge_trials::Describe(trial.ours_list) + "; theirs " + merge_trials::Describe(trial.theirs_list));
    }
  }
}

TEST(MergeRegion, ScatteredEditsOnTheDemoMapAndAFullMapGiveTheWholeMapVerdict) {
  const DemoMap demo = MakeDemoMap();
  ASSERT_EQ(demo.error, "");
  Random random{std::mt19937(3)};
  const NodeImage full = merge_trials::RandomBase(random, NODE_SLOTS);
  struct Case {
    const char* name;
    NodeImage base;
    int32_t span;
  };
  const std::vector<Case> cases{{"demo", NodeImage(demo.file.Bytes()), demo.nodes}, {"full", full, NODE_SLOTS}};
  for (const Case& map : cases) {
    for (int trial = 0; trial < 4 * Scale(); trial++) {
      // Each side's edits in one part of the map or over all of it.
      const int32_t span = trial % 2 == 0 ? map.span : std::min<int32_t>(map.span, 60);
      const NodeImage ours = Edited(map.base, random, span, 30);
      const NodeImage theirs = Edited(map.base, random, span, 30);
      ExpectSameVerdict(map.base, ours, theirs, std::string(map.name) + " trial " + std::to_string(trial));
      ExpectSameVerdict(map.base, ours, ours, std::string(map.name) + " alike, trial " + std::to_string(trial));
    }
  }
}

// The lines of the edit benchmark: 33 nodes deleted, 33 added, 33 moved.
std::string BenchLines() {
  std::string text;
  for (int n = 100; n <= 132; n++) text += "delete " + std::to_string(n) + "\n";
  for (int n = 0; n <= 32; n++) text += "add " + std::to_string(n) + " " + std::to_string(n * 3) + " 7\n";
  for (int n = 200; n <= 232; n++) text += "move " + std::to_string(n) + " " + std::to_string(n) + " 5 9\n";
  return text;
}

TEST(MergeRegion, EditsOnDenseMapsGiveTheWholeMapVerdict) {
  for (const BenchMap kind : {BenchMap::Random16, BenchMap::Near16}) {
    const std::vector<unsigned char> bytes = MakeBenchMap(kind).bytes;
    const NodeImage base(std::string(bytes.begin(), bytes.end()));
    NodeImage ours = base;
    ASSERT_FALSE(nodetools::ApplyEditLines(ours, nodetools::EditLines::OfText("ours", BenchLines())).refusal);
    Random random{std::mt19937(5)};
    const NodeImage theirs = Edited(base, random, NODE_SLOTS, 30);
    const NodeImage nearby = Edited(base, random, 240, 30);
    ExpectSameVerdict(base, ours, theirs, "scattered");
    ExpectSameVerdict(base, ours, nearby, "nearby");
  }
}

}  // namespace
