// The fixes, each made through the same list rule as the edit operations,
// so that an untouched entry, record or byte stays as it was.
#include "edit/map_fixes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <tuple>

#include "checks/walk_limits.h"
#include "edit/node_edits.h"
#include "format/text_format.h"
#include "model/geometry.h"

namespace nodetools {

namespace {

// The position of a used slot with finite coordinates (-0 as 0).
std::optional<Vector> FinitePosition(const NodeRecord& node) {
  if (node.Unused()) return std::nullopt;
  const float x = std::bit_cast<float>(node.origin[0]) + 0.0f;  // + 0 turns -0 into 0
  const float y = std::bit_cast<float>(node.origin[1]) + 0.0f;
  const float z = std::bit_cast<float>(node.origin[2]) + 0.0f;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return std::nullopt;
  return Vector{x, y, z};
}

struct StackedPair {
  double distance;
  int32_t a, b;  // a < b
};

// The pairs of used slots closer than `spacing` (or at one position when
// it is not above 0), nearest first: a sweep along x.
std::vector<StackedPair> StackedPairs(const NodeImage& image, double spacing) {
  std::vector<std::pair<Vector, int32_t>> placed;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (auto at = FinitePosition(image.Record(slot))) placed.emplace_back(*at, slot);
  }
  std::sort(placed.begin(), placed.end(), [](const auto& p, const auto& q) {
    return std::pair(p.first.x, p.second) < std::pair(q.first.x, q.second);
  });
  std::vector<StackedPair> pairs;
  for (std::size_t i = 0; i < placed.size(); i++) {
    for (std::size_t j = i + 1; j < placed.size() && placed[j].first.x - placed[i].first.x <= std::max(spacing, 0.0);
         j++) {
      const double distance = Distance(placed[i].first, placed[j].first);
      if (spacing > 0 ? distance < spacing : distance == 0) {
        pairs.push_back(
            {distance, std::min(placed[i].second, placed[j].second), std::max(placed[i].second, placed[j].second)});
      }
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const StackedPair& p, const StackedPair& q) {
    return std::tie(p.distance, p.a, p.b) < std::tie(q.distance, q.a, q.b);
  });
  return pairs;
}

// Per slot, its links out and in.
std::vector<int32_t> LinkCounts(const NodeImage& image) {
  std::vector<int32_t> counts(NODE_SLOTS, 0);
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord node = image.Record(slot);
    if (node.Unused()) continue;
    for (int32_t entry : ListOf(node)) {
      if (entry < 0 || entry >= NODE_SLOTS || entry == slot) continue;
      counts[static_cast<std::size_t>(slot)]++;
      counts[static_cast<std::size_t>(entry)]++;
    }
  }
  return counts;
}

// A merge can shorten another node's list (its links to the merged slot go
// to the kept one), so a merge refused early may fit later: the passes
// repeat until one merges nothing, and the notes are those of that pass.
// Of a pair the node with more links stays (KeptOfPair).
void MergeStacked(NodeImage& image, double spacing, FixRun& run) {
  for (bool merged = true; merged;) {
    merged = false;
    std::vector<std::string> refused;
    std::vector<char> gone(NODE_SLOTS, 0);
    const std::vector<int32_t> counts = LinkCounts(image);
    for (const StackedPair& pair : StackedPairs(image, spacing)) {
      if (gone[static_cast<std::size_t>(pair.a)] || gone[static_cast<std::size_t>(pair.b)]) continue;
      const int32_t kept = KeptOfPair(pair.a, counts[static_cast<std::size_t>(pair.a)], pair.b,
                                      counts[static_cast<std::size_t>(pair.b)]);
      const int32_t merged_slot = kept == pair.a ? pair.b : pair.a;
      const EditOutcome outcome = ApplyEdit(image, EditOperation{EditKind::merge, {kept, merged_slot}, {}});
      if (!outcome.refusal) {
        run.fixes.push_back({FixKind::stacked_nodes, kept, merged_slot, pair.distance});
        gone[static_cast<std::size_t>(merged_slot)] = gone[static_cast<std::size_t>(kept)] = 1;
        merged = true;
      } else {
        refused.push_back("slots " + std::to_string(pair.a) + " and " + std::to_string(pair.b) +
                          (pair.distance == 0 ? std::string(" share a position")
                                              : " are " + FormatLength(pair.distance) + " units apart") +
                          ", left apart: " + *outcome.refusal);
      }
    }
    if (!merged) run.notes.insert(run.notes.end(), refused.begin(), refused.end());
  }
}

void RemoveBadEntries(NodeImage& image, FixRun& run) {
  std::vector<char> used(NODE_SLOTS);
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) used[static_cast<std::size_t>(slot)] = !image.Record(slot).Unused();
  std::vector<int32_t> kept;  // one buffer for every slot's list
  kept.reserve(NEIGHBOUR_SLOTS);
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (!used[static_cast<std::size_t>(slot)]) continue;
    NodeRecord node = image.Record(slot);
    kept.clear();
    const std::size_t before = run.fixes.size();
    for (int32_t entry : ListOf(node)) {
      FixKind kind = FixKind::duplicate_link;
      if (entry >= NODE_SLOTS) kind = FixKind::link_out_of_table;
      else if (!used[static_cast<std::size_t>(entry)]) kind = FixKind::link_to_empty_slot;
      else if (entry == slot) kind = FixKind::self_link;
      else if (std::find(kept.begin(), kept.end(), entry) == kept.end()) {
        kept.push_back(entry);
        continue;
      }
      run.fixes.push_back({kind, slot, entry});
    }
    if (run.fixes.size() == before) continue;
    WriteList(node, kept);
    image.SetRecord(slot, node);
  }
}

// The merges a mend plans, each as `merge KEPT MERGED`; one refused is noted.
void MergePlanned(NodeImage& image, const std::vector<SuggestedMerge>& merges, FixRun& run) {
  for (const SuggestedMerge& merge : merges) {
    const EditOutcome outcome = ApplyEdit(image, EditOperation{EditKind::merge, {merge.kept, merge.merged}, {}});
    if (!outcome.refusal) {
      run.fixes.push_back({FixKind::stacked_nodes, merge.kept, merge.merged, merge.distance});
      continue;
    }
    run.notes.push_back("merge " + std::to_string(merge.kept) + " " + std::to_string(merge.merged) +
                        " left out: " + *outcome.refusal);
  }
}

// Adds what of `bridges` fits to a copy of `image`; the bridges added.
std::vector<Bridge> TryBridges(NodeImage& trial, std::vector<Bridge>& bridges, FixRun& run) {
  std::vector<Bridge> added, kept;
  for (const Bridge& bridge : bridges) {
    EditOperation link{EditKind::link, {bridge.from, bridge.to}, {}};
    const EditOutcome outcome = ApplyEdit(trial, link);
    if (outcome.refusal) {
      run.notes.push_back("bridge " + std::to_string(bridge.from) + " -> " + std::to_string(bridge.to) +
                          " left out: " + *outcome.refusal);
      continue;
    }
    kept.push_back(bridge);
    if (outcome.notes.empty()) added.push_back(bridge);
  }
  bridges = std::move(kept);
  return added;
}

// Each round adds the bridges left and takes out those refused, until a
// round refuses none: every bridge refused leaves at least one round early.
void AddBridges(NodeImage& image, std::vector<Bridge> bridges, const FixOptions& options, FixRun& run) {
  for (;;) {
    NodeImage trial = image;
    const std::vector<Bridge> added = TryBridges(trial, bridges, run);
    std::vector<std::pair<std::size_t, std::string>> refused;
    if (options.refuse_bridges && !added.empty()) refused = options.refuse_bridges(image, trial, added);
    if (refused.empty()) {
      for (const Bridge& bridge : added)
        run.fixes.push_back({FixKind::bridge, bridge.from, bridge.to, bridge.length, bridge.rise});
      image = std::move(trial);
      return;
    }
    std::vector<char> out(added.size(), 0);
    for (const auto& [index, why] : refused) {
      if (index >= added.size() || out[index]) continue;
      out[index] = 1;
      run.notes.push_back("bridge " + std::to_string(added[index].from) + " -> " + std::to_string(added[index].to) +
                          " left out: " + why);
    }
    std::vector<Bridge> left;
    for (std::size_t i = 0; i < added.size(); i++) {
      if (!out[i]) left.push_back(added[i]);
    }
    bridges = std::move(left);
  }
}

}  // namespace

FixRun FixMap(NodeImage& image, const FixOptions& options) {
  FixRun run;
  // The bad entries go first: counted in a merge, they could refuse one
  // that a second run, on the cleaned lists, would make.
  if (options.remove_bad_entries) RemoveBadEntries(image, run);
  if (options.merge_stacked) MergeStacked(image, options.merge_spacing, run);
  if (options.bridges) {
    MendPlan plan = options.bridges(image);
    MergePlanned(image, plan.merges, run);
    AddBridges(image, std::move(plan.bridges), options, run);
  }
  return run;
}

const char* FixKindName(FixKind kind) {
  switch (kind) {
    case FixKind::link_out_of_table: return "outside-table";
    case FixKind::link_to_empty_slot: return "unused-slot";
    case FixKind::self_link: return "self-link";
    case FixKind::duplicate_link: return "repeated";
    case FixKind::stacked_nodes: return "merged-stacked";
    case FixKind::bridge: return "bridge";
  }
  return "";
}

std::string FixText(const Fix& fix) {
  const std::string slot = "slot " + std::to_string(fix.slot) + ": ";
  const std::string target = std::to_string(fix.target);
  switch (fix.kind) {
    case FixKind::link_out_of_table: return slot + "removed entry " + target + " (outside the table)";
    case FixKind::link_to_empty_slot: return slot + "removed entry " + target + " (an unused slot)";
    case FixKind::self_link: return slot + "removed entry " + target + " (a link to itself)";
    case FixKind::duplicate_link: return slot + "removed entry " + target + " (repeated)";
    case FixKind::stacked_nodes:
      return slot + "merged slot " + target + " into it (" +
             (fix.length == 0 ? std::string("same position")
                              : "stacked, " + FormatLength(fix.length) + " units apart") +
             ")";
    case FixKind::bridge:
      return slot + "added a link to " + target + " (suggested bridge: " +
             (std::isnan(fix.length) ? std::string("length unknown") : FormatLength(fix.length) + " units") + ", " +
             FormatRise(fix.rise) + ")";
  }
  return "";
}

}  // namespace nodetools
