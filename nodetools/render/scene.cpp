// Works out what a picture shows: nodes in view, framing, depths, findings.
#include "render/scene.h"

#include <algorithm>
#include <cmath>

#include "checks/check_map.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

// The smallest side of a framed box, in world units: a single node or a
// straight row of nodes still gets an area around it.
constexpr double MINIMUM_SIDE = 64.0;

// A number as given (the shortest decimal that reads back as the same
// double): as a float, 1e-300 would read 0.
std::string Number(double value) { return FormatDouble(value); }

bool InWindow(const std::optional<HeightWindow>& window, float z) {
  return !window || (z >= window->min && z <= window->max);
}

bool InBox(const WorldBox& box, const Vector& p) {
  return p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1;
}

// Needs `shown` filled in. The pair counts cover the whole graph, while the median length takes
// only pairs with both ends shown.
void CountLinks(Scene& scene) {
  const NodeGraph& graph = *scene.graph;
  std::vector<double> lengths;
  ForEachLinkedPair(graph, [&](int32_t from, int32_t to, bool two_way) {
    (two_way ? scene.two_way_pairs : scene.one_way_links)++;
    if (!scene.shown[static_cast<std::size_t>(from)] || !scene.shown[static_cast<std::size_t>(to)]) return;
    const Vector& a = graph.Position(from);
    const Vector& b = graph.Position(to);
    // Widened to double before subtracting, so that large float coordinates neither overflow nor
    // lose more digits in the difference.
    lengths.push_back(std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y));
  });
  if (lengths.empty()) return;
  // The upper median, found without a full sort: for lengths 3, 1, 2, 9 the index is 2 and the
  // result 3.
  const auto half = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
  std::nth_element(lengths.begin(), half, lengths.end());
  scene.link_length = *half;
}

// `deepest` covers every used node, even those hidden by the height window, whereas `unreached`
// counts only shown ones. A depth of -1 cannot lower `deepest`, which starts at 0.
void MeasureDepths(Scene& scene, int32_t start) {
  scene.depth = BreadthFirstDepths(*scene.graph, start);
  for (int32_t slot : scene.graph->Nodes()) {
    const int32_t depth = scene.depth[static_cast<std::size_t>(slot)];
    scene.deepest = std::max(scene.deepest, depth);
    if (depth < 0 && scene.shown[static_cast<std::size_t>(slot)]) scene.unreached++;
  }
}

}  // namespace

// The scene keeps a pointer to `graph`, which must outlive it. `shown` is filled first because
// CountLinks, MeasureDepths and FitBox all read it.
std::variant<Scene, std::string> BuildScene(const NodeGraph& graph, const SceneOptions& options) {
  Scene scene;
  scene.graph = &graph;
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  scene.name = graph.Path().substr(graph.Path().find_last_of('/') + 1);
  scene.options = options;
  scene.shown.assign(NODE_SLOTS, false);
  bool any_in_region = false;
  for (int32_t slot : graph.Nodes()) {
    const Vector& p = graph.Position(slot);
    if (HasBadPosition(p)) {
      scene.bad_positions++;
      continue;
    }
    if (!InWindow(options.heights, p.z)) continue;
    scene.shown[static_cast<std::size_t>(slot)] = true;
    scene.shown_count++;
    // The region does not hide nodes: those outside it stay in `shown` and in the counts, and it
    // only sets the frame.
    if (options.region && InBox(*options.region, p)) any_in_region = true;
  }
  // Tested before the region, so that an empty height window is not reported as an empty region. A
  // graph without nodes is refused only when a window or region is given.
  if (options.heights && scene.shown_count == 0)
    return "no node in the height window " + Number(options.heights->min) + ":" + Number(options.heights->max);
  if (options.region && !any_in_region) {
    const WorldBox& r = *options.region;
    return "no node in the region " + Number(r.x0) + "," + Number(r.y0) + "," + Number(r.x1) + "," + Number(r.y1) +
           (options.heights ? " within the height window" : "");
  }
  CountLinks(scene);
  if (options.start) MeasureDepths(scene, options.start->slot);
  if (options.mark) scene.report = CheckGraph(graph, CheckOptions{});
  // A given region is framed exactly as it is; only a fitted box is widened.
  scene.world = options.region ? *options.region : FitBox(scene, MINIMUM_SIDE);
  return scene;
}

// With no node shown the box starts as a point at the origin, so a minimum of 64 gives -32..32 on
// both axes.
WorldBox FitBox(const Scene& scene, double minimum) {
  WorldBox box{0, 0, 0, 0};
  bool first = true;
  for (int32_t slot : scene.graph->Nodes()) {
    if (!scene.shown[static_cast<std::size_t>(slot)]) continue;
    const Vector& p = scene.graph->Position(slot);
    if (first) box = {p.x, p.y, p.x, p.y};
    first = false;
    box = {std::min<double>(box.x0, p.x), std::min<double>(box.y0, p.y), std::max<double>(box.x1, p.x),
           std::max<double>(box.y1, p.y)};
  }
  // Grows a short side equally both ways, keeping its centre: 100..100 with a minimum of 64
  // becomes 68..132.
  const auto widen = [minimum](double& low, double& high) {
    const double missing = minimum - (high - low);
    if (missing > 0) {
      low -= missing / 2;
      high += missing / 2;
    }
    // Far from the origin the widening can vanish in rounding.
    if (!(high > low)) {
      // At 1e20 neighbouring doubles are 16384 apart, so adding 32 changes nothing; a millionth of
      // the coordinate, 1e14, does.
      const double pad = std::max(minimum, std::abs(low) * 1e-6);
      low -= pad;
      high += pad;
    }
  };
  widen(box.x0, box.x1);
  widen(box.y0, box.y1);
  return box;
}

}  // namespace nodetools
