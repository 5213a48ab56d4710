// Writes the node file on which Varkel's reachability walk does the most
// work: all 4096 slots in use, every one with 16 links, arranged so that the
// walk reaches almost every slot once at each depth from 254 down to its
// shortest distance.
//
//   slots 0 to 254     a chain, slot d at depth d; each links to the next
//                      chain slot first, then to the 15 tree roots
//   slots 255 to 269   15 tree roots
//   the rest           the roots' children and grandchildren (16 each)
//
// The walk first runs down the chain, so each root is reached through chain
// slot 253, then 252, and so on down to 0: a strictly shorter path every
// time, and each time its whole tree is walked again at the new depths.
// Leaves link to chain slots 0 to 15; those paths are shorter than the
// chain's own for slots 5 and up, so the chain's tail is walked again too.
//
// With --stop-at-end, the highest slot lies far outside the frame and the
// start slot's last link leads there: the walk's first line off the canvas
// comes after all the rest of the recursion, which a run must go through to
// find where the drawing stops.
//
// Usage: worst_case_walk OUT.tzk [--stop-at-end]. Prints the start position
// for Varkel and the number of slot walks and link drawings the walk makes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "NodeMachine.h"
#include "node_file.h"
#include "plot.h"
#include "walk_census.h"

namespace {

constexpr int32_t SLOTS = NODE_SLOTS;
constexpr int32_t LINKS = NEIGHBOUR_SLOTS;
constexpr int32_t CHAIN = 255;
constexpr int32_t ROOTS = LINKS - 1;
constexpr int32_t FIRST_ROOT = CHAIN;
constexpr int32_t FIRST_CHILD = FIRST_ROOT + ROOTS;

struct Slot {
  float x, y;
  std::vector<int32_t> links = std::vector<int32_t>(LINKS);
};

std::vector<Slot> Build(bool stop_at_end) {
  std::vector<Slot> slots(SLOTS);
  for (int32_t i = 0; i < SLOTS; i++) {
    // A spiral over about 8000 x 8000 world units, so links are long lines.
    const double r = 4000.0 * std::sqrt((i + 1.0) / SLOTS);
    const double angle = i * 2.399963229728653;  // golden angle
    slots[i].x = i == 0 ? 0.0f : static_cast<float>(std::round(r * std::cos(angle)));
    slots[i].y = i == 0 ? 0.0f : static_cast<float>(std::round(r * std::sin(angle)));
  }
  for (int32_t d = 0; d < CHAIN; d++) {
    std::vector<int32_t>& links = slots[d].links;
    links[0] = d + 1 < CHAIN ? d + 1 : 0;
    for (int32_t k = 0; k < ROOTS; k++) links[1 + k] = FIRST_ROOT + k;
  }
  // Tree nodes in breadth-first order: node t's children are the next free slots.
  const int32_t tree_end = stop_at_end ? SLOTS - 1 : SLOTS;
  int32_t next_free = FIRST_CHILD;
  for (int32_t t = FIRST_ROOT; t < tree_end; t++) {
    for (int32_t k = 0; k < LINKS; k++) {
      slots[t].links[k] = next_free < tree_end ? next_free++ : k;  // leaves: chain slots 0 to 15
    }
  }
  if (stop_at_end) {
    Slot& far = slots[SLOTS - 1];
    far.x = far.y = 1e6f;
    far.links.assign(LINKS, 0);
    slots[0].links[LINKS - 1] = SLOTS - 1;
  }
  return slots;
}

NodeFile Encode(const std::vector<Slot>& slots) {
  NodeFile file;
  for (int32_t i = 0; i < SLOTS; i++) file.Node(i, slots[i].x, slots[i].y).Entries(i, slots[i].links);
  return file;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool stop_at_end = argc == 3 && std::strcmp(argv[2], "--stop-at-end") == 0;
  if (argc != 2 && !stop_at_end) {
    std::fprintf(stderr, "Usage is %s OUT.tzk [--stop-at-end]\n", argv[0]);
    return 1;
  }
  const NodeFile file = Encode(Build(stop_at_end));
  if (!file.TryWrite(argv[1])) {
    std::perror(argv[1]);
    return 1;
  }
  // The work of the walk's rule, counted by the literal walk on the file's table.
  const std::string bytes = file.Bytes();
  DecodeNodeTable(reinterpret_cast<const unsigned char*>(bytes.data()));
  FindMinMax();
  const Vector start = file.Origin(0);
  const WalkCensus work = CountWalk(start.x, start.y);
  std::printf("start position: %.0f %.0f\n", static_cast<double>(start.x), static_cast<double>(start.y));
  std::printf("slot walks: %llu (at most %d x 255 = %d), link drawings: %llu\n",
              static_cast<unsigned long long>(work.walks), SLOTS, SLOTS * 255,
              static_cast<unsigned long long>(work.records));
  return 0;
}
