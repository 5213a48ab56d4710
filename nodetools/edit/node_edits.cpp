// Checks and applies one edit operation at a time; a refused operation
// leaves the image untouched, because every check runs before any write.
#include "edit/node_edits.h"

#include <algorithm>
#include <utility>

namespace nodetools {

namespace {

using Pair = std::pair<int32_t, int32_t>;

bool Holds(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Works on its own copy and drops every occurrence, so a repeated entry goes completely.
std::vector<int32_t> Without(std::vector<int32_t> list, int32_t value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
  return list;
}

std::string Unused(int32_t slot) { return "slot " + std::to_string(slot) + " is unused"; }

std::string FirstUnused(const NodeImage& image, std::initializer_list<int32_t> slots) {
  for (int32_t slot : slots) {
    if (image.Record(slot).Unused()) return Unused(slot);
  }
  return "";
}

// Starts from the stored record, so the origin and whatever else it holds survive a change of
// list.
void SetList(NodeImage& image, int32_t slot, const std::vector<int32_t>& list) {
  NodeRecord node = image.Record(slot);
  WriteList(node, list);
  image.SetRecord(slot, node);
}

// Plans first and writes afterwards: when link-both finds the second node full, the first has not
// been linked yet. The pairs name the same two nodes, so checking the first pair covers both.
EditOutcome Links(NodeImage& image, std::initializer_list<Pair> pairs) {
  EditOutcome outcome;
  const auto [a, b] = *pairs.begin();
  if (!(outcome.refusal = FirstUnused(image, {a, b})).empty()) return outcome;
  if (a == b) return {"a node cannot link to itself", {}, {}};
  std::vector<Pair> planned;
  for (const auto& [from, to] : pairs) {
    const std::vector<int32_t> list = ListOf(image.Record(from));
    // Tested before the length, so a full node that already has the link yields a note instead of
    // a refusal. AddBridges in map_fixes.cpp relies on that note to tell an existing link from a
    // new one.
    if (Holds(list, to)) {
      outcome.notes.push_back("note: " + std::to_string(from) + " already links to " + std::to_string(to));
    } else if (list.size() == NEIGHBOUR_SLOTS) {
      return {"slot " + std::to_string(from) + " already has 16 links", {}, {}};
    } else {
      planned.emplace_back(from, to);
    }
  }
  // Each planned pair has a different source node, so the room found above is still there when its
  // list is written.
  for (const auto& [from, to] : planned) {
    std::vector<int32_t> list = ListOf(image.Record(from));
    list.push_back(to);
    SetList(image, from, list);
  }
  return outcome;
}

EditOutcome Unlinks(NodeImage& image, std::initializer_list<Pair> pairs) {
  EditOutcome outcome;
  // Only the source has to be used: a leftover entry for an unused slot can still be unlinked.
  // With both directions, each node is a source and both must be used.
  for (const auto& [from, to] : pairs) {
    if (image.Record(from).Unused()) return {Unused(from), {}, {}};
  }
  for (const auto& [from, to] : pairs) {
    const std::vector<int32_t> list = ListOf(image.Record(from));
    if (!Holds(list, to)) {
      outcome.notes.push_back("note: " + std::to_string(from) + " does not link to " + std::to_string(to));
    } else {
      SetList(image, from, Without(list, to));
    }
  }
  return outcome;
}

// Every used slot other than `except` whose list holds `target`: its list
// goes through `change`.
template <typename Change>
void ChangeListsHolding(NodeImage& image, int32_t target, std::initializer_list<int32_t> except, Change change) {
  // Links are stored only at their source, so finding those that point to a node takes a scan of
  // the whole table.
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (std::find(except.begin(), except.end(), slot) != except.end()) continue;
    const NodeRecord node = image.Record(slot);
    if (node.Unused()) continue;
    const std::vector<int32_t> list = ListOf(node);
    if (Holds(list, target)) SetList(image, slot, change(list));
  }
}

EditOutcome Delete(NodeImage& image, int32_t slot) {
  if (image.Record(slot).Unused()) return {Unused(slot), {}, {}};
  // Incoming links go too, because Add hands out freed slots again and the new node would
  // otherwise inherit them.
  ChangeListsHolding(image, slot, {slot}, [slot](const std::vector<int32_t>& list) { return Without(list, slot); });
  image.SetRecord(slot, UnusedRecord());
  return {};
}

// Takes the lowest unused slot and reports it in the outcome. The position must not be the one
// that marks an unused slot, which ParseEditLine refuses, or the new node would still count as
// unused.
EditOutcome Add(NodeImage& image, const std::array<uint32_t, 3>& position) {
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (!image.Record(slot).Unused()) continue;
    NodeRecord node = UnusedRecord();
    node.origin = position;
    image.SetRecord(slot, node);
    return {"", {}, slot};
  }
  return {"every slot is used", {}, {}};
}

// Only the origin changes; the node's own links and those pointing to it stay, since they go by
// slot.
EditOutcome Move(NodeImage& image, int32_t slot, const std::array<uint32_t, 3>& position) {
  NodeRecord node = image.Record(slot);
  if (node.Unused()) return {Unused(slot), {}, {}};
  node.origin = position;
  image.SetRecord(slot, node);
  return {};
}

// A's list without B, then B's entries (B read as A) that are neither A nor
// already there.
std::vector<int32_t> MergedList(const NodeImage& image, int32_t a, int32_t b) {
  // For A = 3 with list 5, 7 and B = 7 with list 3, 5, 7, 9: dropping B leaves 5; then 3 is A
  // itself, 5 is there already, 7 turns into 3 and is skipped, and 9 is appended, giving 5, 9.
  std::vector<int32_t> merged = Without(ListOf(image.Record(a)), b);
  for (int32_t entry : ListOf(image.Record(b))) {
    const int32_t target = entry == b ? a : entry;
    if (target != a && !Holds(merged, target)) merged.push_back(target);
  }
  return merged;
}

// An entry for B goes to A: the first one becomes A unless A is there, the others go.
std::vector<int32_t> Redirected(const std::vector<int32_t>& list, int32_t a, int32_t b) {
  // With A = 3 and B = 7, the list 7, 4, 7 becomes 3, 4, while 7, 4, 3 becomes 4, 3. The result is
  // never longer than the input, so Merge needs no length check for the other nodes.
  std::vector<int32_t> redirected;
  bool holds_a = Holds(list, a);
  for (int32_t entry : list) {
    if (entry != b) {
      redirected.push_back(entry);
    } else if (!holds_a) {
      redirected.push_back(a);
      holds_a = true;
    }
  }
  return redirected;
}

EditOutcome Merge(NodeImage& image, int32_t a, int32_t b) {
  if (std::string unused = FirstUnused(image, {a, b}); !unused.empty()) return {unused, {}, {}};
  if (a == b) return {"a node cannot be merged into itself", {}, {}};
  // Built and measured before the first write, as A's list is the only one a merge can lengthen.
  const std::vector<int32_t> merged = MergedList(image, a, b);
  if (merged.size() > NEIGHBOUR_SLOTS) {
    return {"merging " + std::to_string(b) + " into " + std::to_string(a) + " would give " + std::to_string(a) + " " +
                std::to_string(merged.size()) + " links (at most 16)",
            {},
            {}};
  }
  SetList(image, a, merged);
  // A and B are left out: A's new list no longer holds B, and B's record is cleared next. A keeps
  // its own position.
  ChangeListsHolding(image, b, {a, b}, [a, b](const std::vector<int32_t>& list) { return Redirected(list, a, b); });
  image.SetRecord(b, UnusedRecord());
  return {};
}

}  // namespace

// Returns a copy of the entries within the list length; whatever the record holds behind them is
// not shown.
std::vector<int32_t> ListOf(const NodeRecord& node) {
  const auto length = static_cast<std::size_t>(node.ListLength());
  return {node.entries.begin(), node.entries.begin() + static_cast<std::ptrdiff_t>(length)};
}

// Touches as few entries as it can. Shrinking from 3 to 1 sets entries 1 and 2 to -1 and leaves
// the rest. Growing from 2 to 3 overwrites the -1 that ended the list, so a leftover value of 0 or
// more in entry 3 would join it and is set to -1. The list may hold at most NEIGHBOUR_SLOTS
// entries.
void WriteList(NodeRecord& node, const std::vector<int32_t>& list) {
  const std::size_t old_length = static_cast<std::size_t>(node.ListLength());
  for (std::size_t n = 0; n < list.size(); n++) node.entries[n] = list[n];
  for (std::size_t n = list.size(); n < old_length; n++) node.entries[n] = -1;
  if (list.size() > old_length && list.size() < NEIGHBOUR_SLOTS && node.entries[list.size()] >= 0) {
    node.entries[list.size()] = -1;
  }
}

EditOutcome ApplyEdit(NodeImage& image, const EditOperation& operation) {
  const auto [a, b] = operation.slots;
  switch (operation.kind) {
    case EditKind::Link: return Links(image, {{a, b}});
    case EditKind::LinkBoth: return Links(image, {{a, b}, {b, a}});
    case EditKind::Unlink: return Unlinks(image, {{a, b}});
    case EditKind::UnlinkBoth: return Unlinks(image, {{a, b}, {b, a}});
    case EditKind::Delete: return Delete(image, a);
    case EditKind::Add: return Add(image, operation.position);
    case EditKind::Move: return Move(image, a, operation.position);
    case EditKind::Merge: return Merge(image, a, b);
  }
  return {};
}

// Edits take effect line by line, so a later line sees the results of earlier ones. The run stops
// at the first malformed or refused line, and the edits before it remain in the image: a caller
// wanting all or nothing must check the refusal before using the image.
EditRun ApplyEditLines(NodeImage& image, const std::vector<EditLine>& lines) {
  EditRun run;
  for (const EditLine& line : lines) {
    const ParsedLine parsed = ParseEditLine(line.text);
    if (const auto* malformed = std::get_if<std::string>(&parsed)) {
      run.refusal = line.place + ": " + *malformed;
      return run;
    }
    const auto& operation = std::get<std::optional<EditOperation>>(parsed);
    if (!operation) continue;
    EditOutcome outcome = ApplyEdit(image, *operation);
    if (!outcome.refusal.empty()) {
      run.refusal = line.place + ": " + outcome.refusal;
      return run;
    }
    for (const std::string& note : outcome.notes) run.notes.push_back(line.place + ": " + note);
    if (outcome.added) run.added.push_back(*outcome.added);
  }
  return run;
}

}  // namespace nodetools
