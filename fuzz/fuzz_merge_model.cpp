// Fuzz target: the merge held to both sides' edit lists applied in both
// orders. The input's bytes are the random choices of the trials of
// tests/nodetools/merge_trials.h (a base of a few to a few dozen nodes, now
// and then a full map; two lists of every operation in one neighbourhood).
// A clean merge that no valid order of the lists gives is a finding; so is
// a merge that does not end in the time limit tools/fuzz.sh sets.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "harness.h"
#include "merge_trials.h"

namespace {

// Choices read from the input, two bytes each; 0 once it is used up.
struct BytePicks {
  const uint8_t* data;
  std::size_t size, at = 0;
  int Pick(int n) {
    if (n <= 1) return 0;
    unsigned value = 0;
    for (int byte = 0; byte < 2; byte++) value = value << 8 | (at < size ? data[at++] : 0u);
    return static_cast<int>(value % static_cast<unsigned>(n));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  BytePicks picks{data, size};
  const int32_t nodes = picks.Pick(16) == 0 ? NODE_SLOTS : 4 + picks.Pick(40);
  const NodeImage base = merge_trials::RandomBase(picks, nodes);
  const merge_trials::Trial trial = merge_trials::RandomTrial(picks, base, picks.Pick(nodes));
  if (trial.outcome == merge_trials::Outcome::wrong) {
    std::fprintf(stderr, "ours %s; theirs %s\n", merge_trials::Describe(trial.ours_list).c_str(),
                 merge_trials::Describe(trial.theirs_list).c_str());
  }
  FUZZ_CHECK(trial.outcome != merge_trials::Outcome::wrong);
  return 0;
}
