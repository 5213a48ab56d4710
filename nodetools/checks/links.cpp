// Checks of each link entry: where it leads, and repeats.
#include <algorithm>

#include "checks/checks.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

// Entries that lead to another used node pass; the rest get one finding each, from the first test
// that fits. The table bound is tested first, so with 4096 slots an entry of 5000 is reported as
// outside the table, not as an empty slot.
void CheckEntryTargets(const NodeGraph& graph, int32_t slot, FindingList& findings) {
  const std::span<const int32_t> entries = graph.Entries(slot);
  for (std::size_t n = 0; n < entries.size(); n++) {
    const int32_t target = entries[n];
    if (graph.IsUsed(target) && target != slot) continue;
    const std::string entry = "link entry " + std::to_string(n) + " ";
    if (target >= NODE_SLOTS) {
      findings.Add(Kind::link_out_of_table, {slot},
                   entry + "is " + std::to_string(target) + ", outside the node table (0-4095)");
    } else if (!graph.IsUsed(target)) {
      findings.Add(Kind::link_to_empty_slot, {slot},
                   entry + "leads to slot " + std::to_string(target) + ", which holds no node");
    } else if (target == slot) {
      findings.Add(Kind::self_link, {slot}, entry + "links the node to itself");
    }
  }
}

void CheckDuplicates(const NodeGraph& graph, int32_t slot, FindingList& findings) {
  const std::span<const int32_t> entries = graph.Entries(slot);
  for (std::size_t n = 0; n < entries.size(); n++) {
    const auto first = std::find(entries.begin(), entries.end(), entries[n]);
    // With entries 5, 7, 5 the first 5 counts two and is reported; the last finds its first match
    // at index 0 and is skipped.
    if (first != entries.begin() + static_cast<std::ptrdiff_t>(n)) continue;  // reported at its first entry
    const auto times = std::count(entries.begin(), entries.end(), entries[n]);
    if (times < 2) continue;
    std::vector<int32_t> slots = {slot};
    // The target joins the finding only when it is another node; repeats to an empty slot or to
    // the node itself name this node alone.
    if (graph.IsUsed(entries[n]) && entries[n] != slot) slots.push_back(entries[n]);
    findings.Add(Kind::duplicate_link, std::move(slots),
                 std::to_string(times) + " links to slot " + std::to_string(entries[n]));
  }
}

}  // namespace

// Both checks see the same entries, so two entries to one empty slot give two target findings and
// one duplicate finding.
void CheckLinks(const NodeGraph& graph, FindingList& findings) {
  for (int32_t slot : graph.Nodes()) {
    // As many edges as entries: every entry leads to a distinct other node.
    if (graph.Out(slot).size() == graph.Entries(slot).size()) continue;
    CheckEntryTargets(graph, slot, findings);
    CheckDuplicates(graph, slot, findings);
  }
}

}  // namespace nodetools
