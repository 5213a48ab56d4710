// The closure of a finding's mend over the findings its edits lead into,
// found through the mendable finding holding each slot.
#include "checks/mend_links.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace nodetools {

namespace {

std::size_t At(int32_t slot) { return static_cast<std::size_t>(slot); }

// Per slot, the mendable findings holding it.
std::vector<std::vector<std::size_t>> HoldersOf(const std::vector<Finding>& findings) {
  // Lists hold indexes into `findings`, in ascending order; a slot that no mendable finding holds
  // keeps an empty list.
  std::vector<std::vector<std::size_t>> holders(NODE_SLOTS);
  for (std::size_t i = 0; i < findings.size(); i++) {
    if (!findings[i].mendable) continue;
    for (int32_t slot : findings[i].slots) {
      // Slots outside the table are dropped here, since they would index past `holders`.
      if (slot >= 0 && slot < NODE_SLOTS) holders[At(slot)].push_back(i);
    }
  }
  return holders;
}

// The ends of a finding's edits.
std::vector<int32_t> EndsOf(const Finding& finding) {
  std::vector<int32_t> ends;
  for (const SuggestedMerge& merge : finding.suggested_merges) ends.insert(ends.end(), {merge.kept, merge.merged});
  for (const SuggestedLink& link : finding.suggested_links) ends.insert(ends.end(), {link.from, link.to});
  return ends;
}

// The findings taken: every mendable one, or the closure from those holding `only`.
std::vector<char> Taken(const std::vector<Finding>& findings, std::optional<int32_t> only) {
  // One flag per finding, at the same index as in `findings`.
  std::vector<char> taken(findings.size(), 0);
  if (!only) {
    for (std::size_t i = 0; i < findings.size(); i++) taken[i] = findings[i].mendable;
    return taken;
  }
  // A slot outside the table takes nothing, so the mend comes out empty.
  if (*only < 0 || *only >= NODE_SLOTS) return taken;
  const std::vector<std::vector<std::size_t>> holders = HoldersOf(findings);
  // A copy used as the work list; when it is empty the loop never runs and nothing is taken.
  std::vector<std::size_t> todo = holders[At(*only)];
  for (std::size_t i : todo) taken[i] = 1;
  while (!todo.empty()) {
    const std::size_t i = todo.back();
    todo.pop_back();
    // If finding 0 holds slot 10 and links it to 20, and finding 1 holds 20, asking for 10 takes
    // both. Asking for 20 takes finding 0 only if an edit of a taken finding ends in one of its
    // slots.
    for (int32_t end : EndsOf(findings[i])) {
      if (end < 0 || end >= NODE_SLOTS) continue;
      for (std::size_t j : holders[At(end)]) {
        // Marking before pushing keeps findings that lead into each other from being queued again,
        // so the loop ends.
        if (!taken[j]) taken[j] = 1, todo.push_back(j);
      }
    }
  }
  return taken;
}

}  // namespace

MendEdits MendEditsOf(const MapReport& report, std::optional<int32_t> only) {
  const std::vector<Finding>& findings = report.findings;
  const std::vector<char> taken = Taken(findings, only);
  // The pairs are ordered: links 3 to 8 and 8 to 3 are two different edits and both stay.
  std::set<std::pair<int32_t, int32_t>> seen_links, seen_merges;
  MendEdits edits;
  for (std::size_t i = 0; i < findings.size(); i++) {
    if (!taken[i]) continue;
    for (const SuggestedMerge& merge : findings[i].suggested_merges) {
      // When findings share a merge, the one from the earliest finding is kept, with its distance.
      if (seen_merges.insert({merge.kept, merge.merged}).second) edits.merges.push_back(merge);
    }
    for (const SuggestedLink& link : findings[i].suggested_links) {
      if (seen_links.insert({link.from, link.to}).second) edits.links.push_back(link);
    }
  }
  // Nearest merges come first, and equal distances fall back to the slots, so the order is fixed.
  std::sort(edits.merges.begin(), edits.merges.end(), [](const SuggestedMerge& a, const SuggestedMerge& b) {
    return std::tie(a.distance, a.kept, a.merged) < std::tie(b.distance, b.kept, b.merged);
  });
  std::sort(edits.links.begin(), edits.links.end(), [](const SuggestedLink& a, const SuggestedLink& b) {
    return std::pair(a.from, a.to) < std::pair(b.from, b.to);
  });
  return edits;
}

}  // namespace nodetools
