// Checks and applies one edit operation at a time; a refused operation
// leaves the image untouched, because every check runs before any write.
// A run of lines keeps an index of the table beside the image.
#include "edit/node_edits.h"

#include <algorithm>
#include <array>
#include <utility>

namespace nodetools {

namespace {

using Pair = std::pair<int32_t, int32_t>;

// The distinct slots of the table that a record's list holds, in the order
// of their first entries (none for an unused record).
struct DistinctTargets {
  explicit DistinctTargets(const NodeRecord& node) {
    if (node.Unused()) return;
    for (const int32_t entry : node.entries) {
      if (entry < 0) break;
      if (entry < NODE_SLOTS && !Holds(entry)) slots[count++] = entry;
    }
  }
  bool Holds(int32_t slot) const { return std::find(begin(), end(), slot) != end(); }
  const int32_t* begin() const { return slots.data(); }
  const int32_t* end() const { return slots.data() + count; }

  std::array<int32_t, NEIGHBOUR_SLOTS> slots{};
  std::size_t count = 0;
};

bool Holds(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// For each slot, the used slots whose list holds it, in increasing order.
// Built in two passes over the records into one packed array; a slot's
// holders move to a list of their own when they first change, so a run
// pays for the lists it changes, not for 4,096 lists.
class HolderIndex {
 public:
  explicit HolderIndex(const NodeImage& image) : start_(NODE_SLOTS + 1, 0), moved_(NODE_SLOTS, 0) {
    std::vector<int32_t> last_holder(NODE_SLOTS, -1);
    ForEachHolding(image, last_holder,
                   [&](int32_t, int32_t target) { start_[static_cast<std::size_t>(target) + 1]++; });
    for (std::size_t target = 0; target < NODE_SLOTS; target++) start_[target + 1] += start_[target];
    packed_.resize(start_[NODE_SLOTS]);
    std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
    last_holder.assign(NODE_SLOTS, -1);
    ForEachHolding(image, last_holder,
                   [&](int32_t slot, int32_t target) { packed_[next[static_cast<std::size_t>(target)]++] = slot; });
  }

  std::vector<int32_t> Of(int32_t target) const {
    const auto at = static_cast<std::size_t>(target);
    if (moved_[at] != 0) return own_[at];
    return {packed_.begin() + start_[at], packed_.begin() + start_[at + 1]};
  }

  void Remove(int32_t target, int32_t slot) {
    std::vector<int32_t>& holders = Own(target);
    holders.erase(std::lower_bound(holders.begin(), holders.end(), slot));
  }

  void Insert(int32_t target, int32_t slot) {
    std::vector<int32_t>& holders = Own(target);
    holders.insert(std::lower_bound(holders.begin(), holders.end(), slot), slot);
  }

 private:
  // Calls hold(slot, target) for each used slot and each distinct target
  // of its list, slots in increasing order; `last_holder` starts all -1.
  template <typename Hold>
  static void ForEachHolding(const NodeImage& image, std::vector<int32_t>& last_holder, Hold hold) {
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
      const NodeRecord node = image.Record(slot);
      if (node.Unused()) continue;
      for (const int32_t entry : node.entries) {
        if (entry < 0) break;
        if (entry >= NODE_SLOTS || last_holder[static_cast<std::size_t>(entry)] == slot) continue;
        last_holder[static_cast<std::size_t>(entry)] = slot;
        hold(slot, entry);
      }
    }
  }

  std::vector<int32_t>& Own(int32_t target) {
    const auto at = static_cast<std::size_t>(target);
    if (own_.empty()) own_.resize(NODE_SLOTS);
    if (moved_[at] == 0) {
      moved_[at] = 1;
      own_[at].assign(packed_.begin() + start_[at], packed_.begin() + start_[at + 1]);
    }
    return own_[at];
  }

  std::vector<uint32_t> start_;  // target's holders: packed_[start_[target]] up to packed_[start_[target + 1]]
  std::vector<int32_t> packed_;
  std::vector<char> moved_;                // per target: its holders are in own_
  std::vector<std::vector<int32_t>> own_;  // the holders changed since the index was built
};

// The image an operation edits, with the two questions the operations ask
// of the whole table: which used slots' lists hold a slot, and which slot
// is the first unused one. For one operation each answer is a pass over
// the table; indexed (for a run of lines) both are kept up to date, from
// the first question on, as each record is written, by what changed in it,
// so that a line costs what it changes even where thousands of lists hold
// one slot, and a run that never asks builds no index.
class EditedImage {
 public:
  EditedImage(NodeImage& image, bool indexed) : image_(image), indexed_(indexed) {}

  NodeRecord Record(int32_t slot) const { return image_.Record(slot); }

  void SetRecord(int32_t slot, const NodeRecord& node) {
    if (holders_) Reindex(slot, image_.Record(slot), node);
    image_.SetRecord(slot, node);
  }

  // The used slots whose list holds `target`, in increasing order.
  std::vector<int32_t> Holders(int32_t target) {
    if (indexed_) {
      BuildIndex();
      return holders_->Of(target);
    }
    std::vector<int32_t> holders;
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
      if (DistinctTargets(image_.Record(slot)).Holds(target)) holders.push_back(slot);
    }
    return holders;
  }

  std::optional<int32_t> FirstUnused() {
    if (indexed_) {
      BuildIndex();
      const auto first = std::find(unused_.begin(), unused_.end(), 1);
      if (first == unused_.end()) return std::nullopt;
      return static_cast<int32_t>(first - unused_.begin());
    }
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
      if (image_.Record(slot).Unused()) return slot;
    }
    return std::nullopt;
  }

 private:
  void BuildIndex() {
    if (holders_) return;
    holders_.emplace(image_);
    unused_.resize(NODE_SLOTS);
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++)
      unused_[static_cast<std::size_t>(slot)] = image_.Record(slot).Unused() ? 1 : 0;
  }

  void Reindex(int32_t slot, const NodeRecord& before, const NodeRecord& after) {
    const DistinctTargets old_targets(before), new_targets(after);
    for (const int32_t target : old_targets) {
      if (!new_targets.Holds(target)) holders_->Remove(target, slot);
    }
    for (const int32_t target : new_targets) {
      if (!old_targets.Holds(target)) holders_->Insert(target, slot);
    }
    unused_[static_cast<std::size_t>(slot)] = after.Unused() ? 1 : 0;
  }

  NodeImage& image_;
  bool indexed_;
  std::optional<HolderIndex> holders_;  // indexed, once asked: kept as the records change
  std::vector<char> unused_;            // indexed: per slot, whether it is unused
};

// Works on its own copy and drops every occurrence, so a repeated entry goes completely.
std::vector<int32_t> Without(std::vector<int32_t> list, int32_t value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
  return list;
}

std::string Unused(int32_t slot) { return "slot " + std::to_string(slot) + " is unused"; }

std::optional<std::string> FirstUnused(const EditedImage& image, std::initializer_list<int32_t> slots) {
  for (int32_t slot : slots) {
    if (image.Record(slot).Unused()) return Unused(slot);
  }
  return std::nullopt;
}

void SetList(EditedImage& image, int32_t slot, const std::vector<int32_t>& list) {
  NodeRecord node = image.Record(slot);
  WriteList(node, list);
  image.SetRecord(slot, node);
}

EditOutcome Links(EditedImage& image, std::initializer_list<Pair> pairs) {
  EditOutcome outcome;
  const auto [a, b] = *pairs.begin();
  if ((outcome.refusal = FirstUnused(image, {a, b}))) return outcome;
  if (a == b) return {"a node cannot link to itself", {}, {}};
  std::vector<Pair> planned;
  for (const auto& [from, to] : pairs) {
    const std::vector<int32_t> list = ListOf(image.Record(from));
    if (Holds(list, to)) {
      outcome.notes.push_back("note: " + std::to_string(from) + " already links to " + std::to_string(to));
    } else if (list.size() == NEIGHBOUR_SLOTS) {
      return {"slot " + std::to_string(from) + " already has 16 links", {}, {}};
    } else {
      planned.emplace_back(from, to);
    }
  }
  for (const auto& [from, to] : planned) {
    std::vector<int32_t> list = ListOf(image.Record(from));
    list.push_back(to);
    SetList(image, from, list);
  }
  return outcome;
}

EditOutcome Unlinks(EditedImage& image, std::initializer_list<Pair> pairs) {
  EditOutcome outcome;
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
void ChangeListsHolding(EditedImage& image, int32_t target, std::initializer_list<int32_t> except, Change change) {
  for (const int32_t slot : image.Holders(target)) {
    if (std::find(except.begin(), except.end(), slot) != except.end()) continue;
    SetList(image, slot, change(ListOf(image.Record(slot))));
  }
}

EditOutcome Delete(EditedImage& image, int32_t slot) {
  if (image.Record(slot).Unused()) return {Unused(slot), {}, {}};
  ChangeListsHolding(image, slot, {slot}, [slot](const std::vector<int32_t>& list) { return Without(list, slot); });
  image.SetRecord(slot, UnusedRecord());
  return {};
}

EditOutcome Add(EditedImage& image, const std::array<uint32_t, 3>& position) {
  const std::optional<int32_t> slot = image.FirstUnused();
  if (!slot) return {"every slot is used", {}, {}};
  NodeRecord node = UnusedRecord();
  node.origin = position;
  image.SetRecord(*slot, node);
  return {std::nullopt, {}, slot};
}

EditOutcome Move(EditedImage& image, int32_t slot, const std::array<uint32_t, 3>& position) {
  NodeRecord node = image.Record(slot);
  if (node.Unused()) return {Unused(slot), {}, {}};
  node.origin = position;
  image.SetRecord(slot, node);
  return {};
}

// A's list without B, then B's entries (B read as A) that are neither A nor
// already there.
std::vector<int32_t> MergedList(const EditedImage& image, int32_t a, int32_t b) {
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

EditOutcome Merge(EditedImage& image, int32_t a, int32_t b) {
  if (auto unused = FirstUnused(image, {a, b})) return {std::move(unused), {}, {}};
  if (a == b) return {"a node cannot be merged into itself", {}, {}};
  const std::vector<int32_t> merged = MergedList(image, a, b);
  if (merged.size() > NEIGHBOUR_SLOTS) {
    return {"merging " + std::to_string(b) + " into " + std::to_string(a) + " would give " + std::to_string(a) + " " +
                std::to_string(merged.size()) + " links (at most 16)",
            {},
            {}};
  }
  SetList(image, a, merged);
  ChangeListsHolding(image, b, {a, b}, [a, b](const std::vector<int32_t>& list) { return Redirected(list, a, b); });
  image.SetRecord(b, UnusedRecord());
  return {};
}

EditOutcome Apply(EditedImage& image, const EditOperation& operation) {
  const auto [a, b] = operation.slots;
  switch (operation.kind) {
    case EditKind::link: return Links(image, {{a, b}});
    case EditKind::link_both: return Links(image, {{a, b}, {b, a}});
    case EditKind::unlink: return Unlinks(image, {{a, b}});
    case EditKind::unlink_both: return Unlinks(image, {{a, b}, {b, a}});
    case EditKind::delete_node: return Delete(image, a);
    case EditKind::add: return Add(image, operation.position);
    case EditKind::move: return Move(image, a, operation.position);
    case EditKind::merge: return Merge(image, a, b);
  }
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
  EditedImage edited(image, false);
  return Apply(edited, operation);
}

EditLines EditLines::OfText(std::string name, std::string text) {
  EditLines lines;
  lines.from_text_ = true;
  lines.name_ = std::move(name);
  lines.text_ = std::move(text);
  return lines;
}

EditLines EditLines::OfArguments(std::vector<std::string> operations) {
  EditLines lines;
  lines.arguments_ = std::move(operations);
  return lines;
}

std::string EditLines::Place(std::size_t number) const {
  return from_text_ ? name_ + ":" + std::to_string(number) : "operation " + std::to_string(number);
}

EditRun ApplyEditLines(NodeImage& image, const EditLines& lines) {
  EditedImage edited(image, true);
  EditRun run;
  lines.ForEach([&](std::size_t number, std::string_view text) {
    const ParsedLine parsed = ParseEditLine(text);
    if (const auto* malformed = std::get_if<std::string>(&parsed)) {
      run.refusal = lines.Place(number) + ": " + *malformed;
      return false;
    }
    const auto& operation = std::get<std::optional<EditOperation>>(parsed);
    if (!operation) return true;
    EditOutcome outcome = Apply(edited, *operation);
    if (outcome.refusal) {
      run.refusal = lines.Place(number) + ": " + *outcome.refusal;
      return false;
    }
    for (const std::string& note : outcome.notes) {
      if (run.notes.size() < EditRun::KEPT_NOTES) run.notes.push_back(lines.Place(number) + ": " + note);
      else run.notes_left_out++;
    }
    if (outcome.added) run.added.push_back(*outcome.added);
    return true;
  });
  return run;
}

}  // namespace nodetools
