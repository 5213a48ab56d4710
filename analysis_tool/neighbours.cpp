// Tumbrin's neighbour report.
#include "neighbours.h"

#include <cmath>
#include <cstdio>

#include "NodeMachine.h"
#include "meredian.h"

namespace {

// Entries before the first negative one, at most NEIGHBOUR_SLOTS.
int32_t NeighbourCount(const tNode& node) {
  int32_t k = 0;
  while (k < NEIGHBOUR_SLOTS && node.iNeighbour[k] >= 0) k++;
  return k;
}

// Looks at the first entry alone. This agrees with a count of zero from NeighbourCount, which
// stops at the first negative entry, so entries behind a leading negative one are ignored in both
// places.
bool IsIsolated(int32_t i) { return Nodes[i].iNeighbour[0] < 0; }

// Adds to Histogram without clearing it, so the caller must pass it zeroed. A full node has
// NEIGHBOUR_SLOTS links and needs a bucket of its own, hence the extra element.
void PrintStatistics(int32_t Histogram[NEIGHBOUR_SLOTS + 1]) {
  int32_t Count = 0;
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    const int32_t k = NeighbourCount(Nodes[i]);
    Count += k;
    Histogram[k]++;
  }
  // With no analysed slot the average is 0/0; show it as 0.0.
  const double average = iMaxUsedNodes == 0 ? 0.0 : static_cast<double>(Count) / static_cast<double>(iMaxUsedNodes);
  std::printf("There are %d neighbours (i.e. %.1f neighbour(s) per node out of %d)\n", Count, average, NEIGHBOUR_SLOTS);
  std::printf("Neighbours distribution\n");
  for (int32_t k = 0; k <= NEIGHBOUR_SLOTS; k++) std::printf("Nodes with %d neighbours: %d\n", k, Histogram[k]);
}

void PrintIsolatedNodes() {
  std::printf("Isolated nodes are at: ");
  for (int32_t i = 0; i < iMaxUsedNodes; i++) {
    if (!IsIsolated(i)) continue;
    const Vector& o = Nodes[i].origin;
    std::printf("%d(%.0f, %.0f, %.0f) ", i, static_cast<double>(o.x), static_cast<double>(o.y),
                static_cast<double>(o.z));
  }
  std::printf("\n");
}

// Prints the pair (iMe, iNext) unless the two lie farther apart than CLOSE_DISTANCE.
void PrintIfClose(int32_t iMe, int32_t iNext) {
  const Vector Me = Nodes[iMe].origin;
  const Vector Next = Nodes[iNext].origin;
  const float Distance = (Next - Me).Length();
  // The negated test also prints the pair when the distance is NaN, since each ordered comparison
  // with NaN is false. A distance of exactly 90 counts as close.
  if (!(Distance > CLOSE_DISTANCE)) PrintNodesPair(iMe, iNext, Me, Next);
}

// The passes overlap: isolated nodes 4 and 5 lying close together are printed as (4,5), (5,4) and
// (4,5) again. The first pass ignores distance but needs both nodes isolated; the other two need
// only the first index of the pair to be isolated.
void PrintSuspiciousPairs() {
  std::printf("Two consecutive isolated nodes that were created one after the other (HIGHLY suspicious):\n");
  // Stopping one short keeps i + 1 within the analysed slots; with no slot or a single one the
  // loop does not run.
  for (int32_t i = 0; i < iMaxUsedNodes - 1; i++) {
    if (IsIsolated(i) && IsIsolated(i + 1)) PrintNodesPair(i, i + 1, Nodes[i].origin, Nodes[i + 1].origin);
  }
  for (int32_t i = 1; i < iMaxUsedNodes; i++) {
    if (IsIsolated(i)) PrintIfClose(i, i - 1);
  }
  std::printf("Isolated nodes that are close to the next one (HIGHLY suspicious):\n");
  for (int32_t i = 0; i < iMaxUsedNodes - 1; i++) {
    if (IsIsolated(i)) PrintIfClose(i, i + 1);
  }
}

}  // namespace

void AnalyseNeighbours() {
  int32_t Histogram[NEIGHBOUR_SLOTS + 1] = {};
  PrintStatistics(Histogram);
  // Bucket 0 holds the number of isolated nodes, so PrintStatistics must have run before this
  // test.
  if (Histogram[0] == 0) return;
  PrintIsolatedNodes();
  PrintSuspiciousPairs();
}

void PrintNodesPair(int32_t iMe, int32_t iNext, Vector Me, Vector Next) {
  std::printf("  dist(%d,%d)=%.0f", iMe, iNext, static_cast<double>((Next - Me).Length()));
  int32_t MeX = 0;
  int32_t MeY = 0;
  int32_t NextX = 0;
  int32_t NextY = 0;
  VectorToMeredian(Me, MeX, MeY);
  VectorToMeredian(Next, NextX, NextY);
  const double altitude = std::fabs(static_cast<double>(Me.z) - static_cast<double>(Next.z));
  if (altitude > ALTITUDE_LIMIT) std::printf(", altitude diff=%.0f", altitude);
  // Cells (3,4) and (4,5) differ on both axes, (3,4) and (4,4) on one; equal cells add no remark.
  if (MeX != NextX && MeY != NextY) {
    std::printf(", Both meredians do not match!");
  } else if (MeX != NextX || MeY != NextY) {
    std::printf(", One Meredian does not match!");
  }
  std::printf("\n");
}
