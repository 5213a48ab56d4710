// Checks and applies one edit operation at a time; a refused operation
// leaves the image untouched, because every check runs before any write.
// A run of lines keeps an index of the table beside the image.
#include "edit/node_edits.h"

#include <algorithm>
#include <utility>

namespace nodetools {

namespace {

using Pair = std::pair<int32_t, int32_t>;

// The distinct slots of the table that a record's list holds (none for an unused record).
std::vector<int32_t> Targets(const NodeRecord& node) {
  std::vector<int32_t> targets;
  if (node.Unused()) return targets;
  for (const int32_t entry : ListOf(node)) {
    if (entry < NODE_SLOTS && std::find(targets.begin(), targets.end(), entry) == targets.end())
      targets.push_back(entry);
  }
  return targets;
}

bool Holds(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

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
    if (built_) Reindex(slot, image_.Record(slot), node);
    image_.SetRecord(slot, node);
  }

  // The used slots whose list holds `target`, in increasing order.
  std::vector<int32_t> Holders(int32_t target) {
    if (indexed_) {
      BuildIndex();
      return holders_[static_cast<std::size_t>(target)];
    }
    std::vector<int32_t> holders;
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
      if (Holds(Targets(image_.Record(slot)), target)) holders.push_back(slot);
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
    if (built_) return;
    built_ = true;
    holders_.resize(NODE_SLOTS);
    unused_.assign(NODE_SLOTS, 0);
    std::vector<std::vector<int32_t>> targets(NODE_SLOTS);
    std::vector<std::size_t> count(NODE_SLOTS, 0);
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
      const NodeRecord node = image_.Record(slot);
      unused_[static_cast<std::size_t>(slot)] = node.Unused() ? 1 : 0;
      targets[static_cast<std::size_t>(slot)] = Targets(node);
      for (const int32_t target : targets[static_cast<std::size_t>(slot)]) count[static_cast<std::size_t>(target)]++;
    }
    for (std::size_t target = 0; target < NODE_SLOTS; target++) holders_[target].reserve(count[target]);
    // Slots in increasing order: each list of holders comes out sorted.
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++)
      for (const int32_t target : targets[static_cast<std::size_t>(slot)])
        holders_[static_cast<std::size_t>(target)].push_back(slot);
  }

  void Reindex(int32_t slot, const NodeRecord& before, const NodeRecord& after) {
    const std::vector<int32_t> old_targets = Targets(before), new_targets = Targets(after);
    for (const int32_t target : old_targets) {
      if (Holds(new_targets, target)) continue;
      std::vector<int32_t>& holders = holders_[static_cast<std::size_t>(target)];
      holders.erase(std::lower_bound(holders.begin(), holders.end(), slot));
    }
    for (const int32_t target : new_targets) {
      if (Holds(old_targets, target)) continue;
      std::vector<int32_t>& holders = holders_[static_cast<std::size_t>(target)];
      holders.insert(std::lower_bound(holders.begin(), holders.end(), slot), slot);
    }
    unused_[static_cast<std::size_t>(slot)] = after.Unused() ? 1 : 0;
  }

  NodeImage& image_;
  bool indexed_;
  bool built_ = false;                         // the index is there and kept
  std::vector<std::vector<int32_t>> holders_;  // indexed: for each slot, the used slots whose list holds it, sorted
  std::vector<char> unused_;                   // indexed: per slot, whether it is unused
};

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

std::vector<int32_t> ListOf(const NodeRecord& node) {
  const auto length = static_cast<std::size_t>(node.ListLength());
  return {node.entries.begin(), node.entries.begin() + static_cast<std::ptrdiff_t>(length)};
}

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
