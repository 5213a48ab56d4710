// The fixes, each made through the same list rule as the edit operations,
// so that an untouched entry, record or byte stays as it was.
#include "edit/map_fixes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <tuple>

#include "edit/node_edits.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

// Used slots grouped by position, exactly equal as floats (-0 equals 0, a
// NaN equals nothing); groups of two or more, slots increasing.
std::vector<std::vector<int32_t>> StackedGroups(const NodeImage& image) {
  std::map<std::tuple<float, float, float>, std::vector<int32_t>> at;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord node = image.Record(slot);
    if (node.Unused()) continue;
    const float x = std::bit_cast<float>(node.origin[0]) + 0.0f;  // + 0 turns -0 into 0
    const float y = std::bit_cast<float>(node.origin[1]) + 0.0f;
    const float z = std::bit_cast<float>(node.origin[2]) + 0.0f;
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) continue;
    at[{x, y, z}].push_back(slot);
  }
  std::vector<std::vector<int32_t>> groups;
  for (auto& [position, slots] : at) {
    if (slots.size() > 1) groups.push_back(std::move(slots));
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

// A merge can shorten another node's list (its links to the merged slot go
// to the kept one), so a merge refused early may fit later: the passes
// repeat until one merges nothing, and the notes are those of that pass.
void MergeStacked(NodeImage& image, FixRun& run) {
  for (bool merged = true; merged;) {
    merged = false;
    std::vector<std::string> refused;
    for (const std::vector<int32_t>& group : StackedGroups(image)) {
      for (std::size_t n = 1; n < group.size(); n++) {
        EditOperation merge{EditKind::merge, {group[0], group[n]}, {}};
        const EditOutcome outcome = ApplyEdit(image, merge);
        if (!outcome.refusal) {
          run.fixes.push_back({FixKind::stacked_nodes, group[0], group[n]});
          merged = true;
        } else {
          refused.push_back("slots " + std::to_string(group[0]) + " and " + std::to_string(group[n]) +
                            " share a position, left apart: " + *outcome.refusal);
        }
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
      for (const Bridge& bridge : added) run.fixes.push_back({FixKind::bridge, bridge.from, bridge.to, bridge.length, bridge.rise});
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
  if (options.merge_stacked) MergeStacked(image, run);
  if (options.bridges) AddBridges(image, options.bridges(image), options, run);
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
    case FixKind::stacked_nodes: return slot + "merged slot " + target + " into it (same position)";
    case FixKind::bridge:
      return slot + "added a link to " + target + " (suggested bridge: " +
             (std::isnan(fix.length) ? std::string("length unknown") : FormatLength(fix.length) + " units") + ", " +
             FormatRise(fix.rise) + ")";
  }
  return "";
}

}  // namespace nodetools
