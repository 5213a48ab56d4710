// Reads each side's edits from its file (every plausible reading), applies
// both lists to the base in both orders and compares what comes out.
#include "merge/merge_model.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "merge/model_edits.h"
#include "merge/slot_merge.h"

namespace nodetools {

namespace {

constexpr int OURS = 1, THEIRS = 2;
// A reading is plausible when it takes at most this many edits more than
// the likeliest one: a person's list is read as what it most nearly is,
// and one edit of difference is too little to tell two readings apart
// (a delete and an add against a move and relinks). A merge into another
// node is plausible only as short as the likeliest reading: the whole
// list is counted for it, and each merge longer than that is one more
// reading of a slot that two sides' edits rarely meet.
constexpr int READING_MARGIN = 1;
constexpr int MERGE_MARGIN = 0;
constexpr std::size_t MOST_HEIRS = 4;  // merge readings tried for one deleted node
// Work is bounded by the size of the map: each reading tried copies the
// graph, so a full map tries fewer readings (one whose slot is left
// untried is a conflict) and counts fewer lists whole.
constexpr std::size_t MOST_READING_PAIRS = 32;
constexpr std::size_t MOST_JOINT_READINGS = 256;   // whole readings of one side counted jointly
constexpr std::size_t CHAINED_PAIRS = 4;           // pairs tried with chains of merges, per pair tried without
constexpr std::size_t READING_PAIR_NODES = 60000;  // reading pairs times nodes
constexpr std::size_t COUNTED_LIST_NODES =
    100000;  // lists counted whole times nodes  // tried in full; beyond, one element at a time

bool InTable(int64_t slot) { return slot >= 0 && slot < NODE_SLOTS; }

bool Holds(const std::vector<int32_t>& list, int32_t target) {
  return std::find(list.begin(), list.end(), target) != list.end();
}

// The links and the nodes linking to each slot of one file.
struct FileLinks {
  const NodeImage* image = nullptr;
  std::vector<std::vector<int32_t>> links, holders;
  std::vector<char> used;  // per slot, decoded once: the readings ask it of every slot many times
  explicit FileLinks(const NodeImage& file)
      : image(&file), links(NODE_SLOTS), holders(NODE_SLOTS), used(NODE_SLOTS, 0) {
    std::vector<NodeRecord> records;
    records.reserve(NODE_SLOTS);
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
      records.push_back(file.Record(slot));
      used[static_cast<std::size_t>(slot)] = !records.back().Unused();
    }
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
      for (int32_t target : LinksOf(records[static_cast<std::size_t>(slot)])) {
        auto& list = links[static_cast<std::size_t>(slot)];
        if (Holds(list, target)) continue;
        list.push_back(target);
        if (InTable(target) && used[static_cast<std::size_t>(target)])
          holders[static_cast<std::size_t>(target)].push_back(slot);
      }
    }
  }
  bool Used(int32_t slot) const { return used[static_cast<std::size_t>(slot)] != 0; }
  const std::vector<int32_t>& Links(int32_t slot) const { return links[static_cast<std::size_t>(slot)]; }
  const std::vector<int32_t>& Holders(int32_t slot) const { return holders[static_cast<std::size_t>(slot)]; }
};

// One way to read what a side did to a slot.
struct Option {
  bool refill = false;  // the base's node went and an add filled its slot
  int32_t heir = -1;    // the base's node was merged into the node of this slot of the side's file
  int cost = 0;         // edits beyond the likeliest reading's
  bool chain = false;   // a merge tried only as a link of a chain of merges (see ChainVariants)
  bool shown = false;   // the file bears a sign of it: plausible however many edits it takes
};

// A slot the side's file reads more than one way; options[0] is the likeliest.
struct Element {
  int32_t slot = 0;
  bool gone = false;            // the side left the slot unused (else it holds a node there, changed)
  std::vector<Option> options;  // the chain options last
  std::size_t Readings() const {
    return static_cast<std::size_t>(
        std::count_if(options.begin(), options.end(), [](const Option& option) { return !option.chain; }));
  }
};

struct Side {
  int side = OURS;
  FileLinks file;
  std::vector<Element> elements;
  // Theirs: the element of ours read the same way (both sides made the
  // same change to the slot), or -1; and the slots whose new node is
  // ours' too.
  std::vector<int> tied;
  std::vector<bool> shared_new = std::vector<bool>(NODE_SLOTS, false);
};

// Edits a merge of the base's node `gone` into `heir` makes that the
// side's file does not show, less the ones it shows that a delete does not.
int MergeCost(const FileLinks& base, const FileLinks& side, int32_t gone, int32_t heir) {
  int cost = 0;
  const auto& heir_base = base.Used(heir) ? base.Links(heir) : std::vector<int32_t>{};
  for (int32_t target : base.Links(gone)) {
    const int32_t read = target == gone ? heir : target;
    if (read == heir || Holds(heir_base, read)) continue;
    const bool kept = !InTable(read) || side.Used(read);
    if (Holds(side.Links(heir), read)) cost--;
    else if (kept) cost++;
  }
  for (int32_t holder : base.Holders(gone)) {
    if (holder == heir || !side.Used(holder) || Holds(base.Links(holder), heir)) continue;
    cost += Holds(side.Links(holder), heir) ? -1 : 1;
  }
  return cost;
}

// Nodes the base's node `gone` may have been merged into: ones a former
// neighbour of it now links to, or that now link to one of its targets.
std::vector<int32_t> DirectHeirCandidates(const FileLinks& base, const FileLinks& side, int32_t gone) {
  std::vector<int32_t> candidates;
  const auto consider = [&](int32_t slot) {
    if (InTable(slot) && slot != gone && side.Used(slot) && !Holds(candidates, slot)) candidates.push_back(slot);
  };
  // A slot the side may have refilled holds a new node under the old number.
  const auto moved = [&](int32_t slot) {
    return InTable(slot) && base.image->Record(slot).origin != side.image->Record(slot).origin;
  };
  for (int32_t holder : base.Holders(gone)) {
    if (!side.Used(holder)) continue;
    for (int32_t target : side.Links(holder)) {
      if (!Holds(base.Links(holder), target) || moved(target)) consider(target);
    }
  }
  for (int32_t target : base.Links(gone)) {
    if (!InTable(target) || !side.Used(target)) continue;
    for (int32_t holder : side.Holders(target)) {
      if (!base.Used(holder) || !Holds(base.Links(holder), target)) consider(holder);
    }
  }
  return candidates;
}

// As DirectHeirCandidates, and the nodes that now link (by a link the
// base did not hold) to where a removed target of `gone` may have gone:
// merged on, `gone`'s link to that target led there.
std::vector<int32_t> HeirCandidates(const FileLinks& base, const FileLinks& side, int32_t gone) {
  std::vector<int32_t> candidates = DirectHeirCandidates(base, side, gone);
  const auto moved = [&](int32_t slot) { return base.image->Record(slot).origin != side.image->Record(slot).origin; };
  const auto is_new = [&](int32_t slot) { return !base.Used(slot) || moved(slot); };
  for (int32_t target : base.Links(gone)) {
    if (!InTable(target) || target == gone || !base.Used(target) || (side.Used(target) && !moved(target))) continue;
    for (int32_t heir : DirectHeirCandidates(base, side, target)) {
      for (int32_t holder : side.Holders(heir)) {
        const bool new_link = is_new(holder) || is_new(heir) || !Holds(base.Links(holder), heir);
        if (holder != gone && new_link && !Holds(candidates, holder)) candidates.push_back(holder);
      }
    }
  }
  return candidates;
}

// Keeps the options within the margin of the cheapest, cheapest first.
std::vector<Option> Plausible(std::vector<Option> options) {
  std::stable_sort(options.begin(), options.end(), [](const Option& a, const Option& b) { return a.cost < b.cost; });
  const int cheapest = options.front().cost;
  std::erase_if(options, [&](const Option& option) {
    return !option.shown && option.cost > cheapest + (option.heir >= 0 ? MERGE_MARGIN : READING_MARGIN);
  });
  return options;
}

std::vector<Option> GoneOptions(const FileLinks& base, const FileLinks& side, int32_t slot, bool refill, int cost) {
  std::vector<Option> options{{refill, -1, cost}};
  std::vector<Option> merges;
  for (int32_t heir : HeirCandidates(base, side, slot))
    merges.push_back({refill, heir, cost + MergeCost(base, side, slot, heir)});
  std::stable_sort(merges.begin(), merges.end(), [](const Option& a, const Option& b) { return a.cost < b.cost; });
  if (merges.size() > MOST_HEIRS) merges.resize(MOST_HEIRS);
  options.insert(options.end(), merges.begin(), merges.end());
  return options;
}

int Differing(const std::vector<int32_t>& from, const std::vector<int32_t>& to, const FileLinks& side) {
  int count = 0;
  for (int32_t target : from) {
    if (!Holds(to, target) && (!InTable(target) || side.Used(target))) count++;
  }
  for (int32_t target : to) count += Holds(from, target) ? 0 : 1;
  return count;
}

// Whether an add could have filled the slot after the base's node there
// went: the node stands elsewhere (an add at the very same position is not
// told from a node kept), and no slot below it is free in both files (an
// add takes the lowest free slot).
bool CouldRefill(const FileLinks& base, const FileLinks& side, int32_t slot) {
  if (base.image->Record(slot).origin == side.image->Record(slot).origin) return false;
  for (int32_t below = 0; below < slot; below++) {
    if (!base.Used(below) && !side.Used(below)) return false;
  }
  return true;
}

// Whether a node that linked to `slot` in the base and still does holds
// the entry elsewhere among the entries it kept: the link was removed and
// made again, as when the node there was deleted and an added one linked.
bool RelinkedByHolder(const FileLinks& base, const FileLinks& side, int32_t slot) {
  const auto kept_order = [&](const std::vector<int32_t>& list, const std::vector<int32_t>& other) {
    std::vector<int32_t> kept;
    for (int32_t target : list) {
      if (Holds(other, target)) kept.push_back(target);
    }
    return kept;
  };
  for (int32_t holder : base.Holders(slot)) {
    if (!side.Used(holder) || !Holds(side.Links(holder), slot)) continue;
    if (kept_order(base.Links(holder), side.Links(holder)) != kept_order(side.Links(holder), base.Links(holder))) {
      return true;
    }
  }
  return false;
}

// The edits that keep the node and change it, against deleting it and
// adding another node in its slot.
std::vector<Option> ChangedOptions(const FileLinks& base, const FileLinks& side, int32_t slot) {
  const NodeRecord b = base.image->Record(slot), s = side.image->Record(slot);
  std::vector<int32_t> kept_holders;
  for (int32_t holder : base.Holders(slot)) {
    if (side.Used(holder)) kept_holders.push_back(holder);
  }
  const int same = (b.origin != s.origin) + (b.bits != s.bits) + Differing(base.Links(slot), side.Links(slot), side) +
                   Differing(kept_holders, side.Holders(slot), side);
  const int refill = 2 + (s.bits != 0) + static_cast<int>(side.Links(slot).size() + side.Holders(slot).size());
  std::vector<Option> options{{false, -1, same}};
  if (!CouldRefill(base, side, slot)) return options;
  for (const Option& gone : GoneOptions(base, side, slot, true, refill)) options.push_back(gone);
  options[1].shown = RelinkedByHolder(base, side, slot);
  return options;
}

Side ReadSide(int which, const FileLinks& base, const NodeImage& image) {
  Side side{which, FileLinks(image), {}, {}};
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (!base.Used(slot)) continue;
    const NodeRecord now = image.Record(slot), was = base.image->Record(slot);
    std::vector<Option> options;
    if (now.Unused()) {
      options = GoneOptions(base, side.file, slot, false, 0);
    } else if (now.origin != was.origin || now.bits != was.bits || side.file.Links(slot) != base.Links(slot)) {
      options = ChangedOptions(base, side.file, slot);
    } else {
      continue;
    }
    std::stable_sort(options.begin(), options.end(), [](const Option& a, const Option& b) { return a.cost < b.cost; });
    const bool gone = now.Unused();
    if (options.size() > 1 || options[0].refill || options[0].heir >= 0) side.elements.push_back({slot, gone, options});
  }
  return side;
}

// Nodes H the base's node `gone` may have been merged into although the
// side's file shows a plain delete: every node that linked to it still
// links to H and H to each of its targets, so the merge added nothing.
// Such a merge makes again the links of H that the other side removed;
// only there does it read otherwise than the delete.
std::vector<int32_t> SilentHeirs(const FileLinks& base, const FileLinks& side, const FileLinks& other, int32_t gone) {
  std::vector<int32_t> holders, targets, heirs;
  for (int32_t holder : base.Holders(gone)) {
    if (holder != gone && side.Used(holder)) holders.push_back(holder);
  }
  for (int32_t target : base.Links(gone)) {
    if (InTable(target) && target != gone && side.Used(target)) targets.push_back(target);
  }
  std::vector<int32_t> candidates = !holders.empty()   ? side.Links(holders.front())
                                    : !targets.empty() ? side.Holders(targets.front())
                                                       : std::vector<int32_t>{};
  if (!holders.empty()) candidates.push_back(holders.front());
  if (!targets.empty()) candidates.push_back(targets.front());
  for (int32_t heir : candidates) {
    if (!InTable(heir) || heir == gone || !base.Used(heir) || !side.Used(heir) || !other.Used(heir) ||
        base.image->Record(heir).origin != side.image->Record(heir).origin) {
      continue;
    }
    const auto links_heir = [&](int32_t holder) { return holder == heir || Holds(side.Links(holder), heir); };
    const auto heir_links = [&](int32_t target) { return target == heir || Holds(side.Links(heir), target); };
    if (!std::all_of(holders.begin(), holders.end(), links_heir) ||
        !std::all_of(targets.begin(), targets.end(), heir_links)) {
      continue;
    }
    // The other side removed h -> H and kept h -> gone (or H -> t, and gone -> t).
    const bool kept = other.Used(gone);
    const bool removed = kept && (std::any_of(holders.begin(), holders.end(),
                                              [&](int32_t holder) {
                                                return holder != heir && other.Used(holder) &&
                                                       !Holds(other.Links(holder), heir) &&
                                                       Holds(other.Links(holder), gone);
                                              }) ||
                                  std::any_of(targets.begin(), targets.end(), [&](int32_t target) {
                                    return target != heir && other.Used(target) && !Holds(other.Links(heir), target) &&
                                           Holds(other.Links(gone), target);
                                  }));
    if (removed && heirs.size() < MOST_HEIRS) heirs.push_back(heir);
  }
  return heirs;
}

// Adds the merges SilentHeirs finds as readings of the slots the side
// emptied, into the nodes another removed node may have been merged into:
// a merge that adds nothing on its own is the delete it equals, but one
// of a chain (X merged into G, G into H) carried X's links.
void AddSilentMerges(Side& side, const FileLinks& base, const FileLinks& other) {
  std::vector<int32_t> merged_into;
  for (const Element& element : side.elements) {
    for (const Option& option : element.options) {
      if (option.heir >= 0) merged_into.push_back(option.heir);
    }
  }
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (!base.Used(slot) || side.file.Used(slot)) continue;
    std::vector<int32_t> heirs = SilentHeirs(base, side.file, other, slot);
    std::erase_if(heirs, [&](int32_t heir) { return !Holds(merged_into, heir); });
    if (heirs.empty()) continue;
    auto element = std::find_if(side.elements.begin(), side.elements.end(),
                                [&](const Element& found) { return found.slot >= slot; });
    if (element == side.elements.end() || element->slot != slot) {
      element = side.elements.insert(element, {slot, true, {{false, -1, 0}}});
    }
    const int cost = element->options.front().cost;
    for (int32_t heir : heirs) {
      const bool known = std::any_of(element->options.begin(), element->options.end(),
                                     [&](const Option& option) { return option.heir == heir; });
      if (!known) element->options.push_back({false, heir, cost});
    }
  }
}

// A reading: one option per element.
using Choice = std::vector<std::size_t>;

struct SideReading {
  std::vector<ModelEdit> edits;
  ModelGraph result;  // the base with the edits applied: the side's file
};

NodeId IdOf(const Side& side, int32_t slot, const std::vector<bool>& refilled, const FileLinks& base) {
  const auto at = static_cast<std::size_t>(slot);
  if (base.Used(slot) && !refilled[at]) return slot;
  return (side.shared_new[at] ? OURS : side.side) * SIDE_STRIDE + slot;
}

bool SameOptions(const Element& a, const Element& b) {
  if (a.options.size() != b.options.size()) return false;
  for (std::size_t n = 0; n < a.options.size(); n++) {
    if (a.options[n].refill != b.options[n].refill || a.options[n].heir != b.options[n].heir) return false;
  }
  return true;
}

// Slots both sides changed alike are read alike: the node one added there
// is the node the other added.
void TieTheirsToOurs(const Side& ours, Side& theirs, const FileLinks& base) {
  std::map<int32_t, int> ours_element;
  for (std::size_t n = 0; n < ours.elements.size(); n++) ours_element[ours.elements[n].slot] = static_cast<int>(n);
  for (const Element& element : theirs.elements) {
    const auto found = ours_element.find(element.slot);
    const bool alike = found != ours_element.end() &&
                       ours.file.image->Record(element.slot) == theirs.file.image->Record(element.slot) &&
                       SameOptions(ours.elements[static_cast<std::size_t>(found->second)], element);
    theirs.tied.push_back(alike ? found->second : -1);
    if (alike) theirs.shared_new[static_cast<std::size_t>(element.slot)] = true;
  }
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    const NodeRecord o = ours.file.image->Record(slot);
    if (!base.Used(slot) && !o.Unused() && o == theirs.file.image->Record(slot)) {
      theirs.shared_new[static_cast<std::size_t>(slot)] = true;
    }
  }
}

// Built in bulk (the model builds one for every reading it tries): each
// node's targets sorted once, and each target's holders gathered in the
// ascending order of the nodes, so that they need no sorting.
ModelGraph GraphOf(const FileLinks& file, const std::function<NodeId(int32_t)>& id_of) {
  ModelGraph graph;
  std::vector<NodeId> targets;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (!file.Used(slot)) continue;
    targets.clear();
    for (int32_t target : file.Links(slot)) {
      const bool node = InTable(target) && file.Used(target);
      targets.push_back(node ? id_of(target) : RAW_TARGET + target);
    }
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    const NodeRecord record = file.image->Record(slot);
    graph.nodes[id_of(slot)] = {record.origin, record.bits, NodeSet(targets)};
  }
  std::unordered_map<NodeId, std::vector<NodeId>> held;
  held.reserve(graph.nodes.size());
  for (const auto& [id, node] : graph.nodes) {
    for (NodeId target : node.links) held[target].push_back(id);
  }
  std::vector<NodeId> order;
  order.reserve(held.size());
  for (const auto& entry : held) order.push_back(entry.first);
  std::sort(order.begin(), order.end());
  for (NodeId target : order) graph.holders.emplace_hint(graph.holders.end(), target, NodeSet(std::move(held[target])));
  return graph;
}

// The moves, bits, unlinks and links that take `from` to `to`, which holds
// the same nodes; false when it does not.
bool FixUps(const ModelGraph& from, const ModelGraph& to, std::vector<ModelEdit>& edits) {
  if (from.nodes.size() != to.nodes.size()) return false;
  for (const auto& [id, node] : to.nodes) {
    const auto found = from.nodes.find(id);
    if (found == from.nodes.end()) return false;
    const ModelNode& was = found->second;
    if (was.origin != node.origin) edits.push_back({ModelEditKind::move, id, 0, node.origin, 0});
    if (was.bits != node.bits) edits.push_back({ModelEditKind::bits, id, 0, {}, node.bits});
    for (NodeId target : was.links) {
      if (node.links.count(target) == 0) edits.push_back({ModelEditKind::unlink, id, target, {}, 0});
    }
    for (NodeId target : node.links) {
      if (was.links.count(target) == 0) edits.push_back({ModelEditKind::link, id, target, {}, 0});
    }
  }
  return true;
}

// The deletes and merges of the base's nodes the side removed, in slot
// order except that a node merged into another removed node goes first;
// false when such merges lead round in a circle.
bool AppendRemovals(const Side& side, const FileLinks& base, const std::map<int32_t, int32_t>& heirs,
                    const std::function<NodeId(int32_t)>& id_of, std::vector<ModelEdit>& edits) {
  std::vector<int32_t> pending;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (base.Used(slot) && (id_of(slot) != slot || !side.file.Used(slot))) pending.push_back(slot);
  }
  // A pending node -> how many pending nodes merge into it (a refilled
  // slot's heir is the added node, not the base's node it replaced).
  std::map<int32_t, int> merged_into;
  for (int32_t slot : pending) {
    const auto heir = heirs.find(slot);
    if (heir != heirs.end()) merged_into[heir->second]++;
  }
  while (!pending.empty()) {
    const auto next = std::find_if(pending.begin(), pending.end(), [&](int32_t slot) {
      const auto count = merged_into.find(slot);
      return count == merged_into.end() || count->second == 0 || id_of(slot) != slot;
    });
    if (next == pending.end()) return false;
    const int32_t slot = *next;
    pending.erase(next);
    const auto heir = heirs.find(slot);
    if (heir == heirs.end()) {
      edits.push_back({ModelEditKind::remove, slot, 0, {}, 0});
    } else {
      edits.push_back({ModelEditKind::merge, id_of(heir->second), slot, {}, 0});
      merged_into[heir->second]--;
    }
  }
  return true;
}

// The side's edits under one reading, or nothing when that reading does
// not give the side's file (a merge that would overfill a list).
std::optional<SideReading> EditsOf(const Side& side, const Choice& choice, const FileLinks& base,
                                   const ModelGraph& base_graph) {
  std::vector<bool> refilled(NODE_SLOTS, false);
  std::map<int32_t, int32_t> heirs;  // base slot gone -> heir slot of the side's file
  for (std::size_t n = 0; n < side.elements.size(); n++) {
    const Element& element = side.elements[n];
    const Option& option = element.options[choice[n]];
    refilled[static_cast<std::size_t>(element.slot)] = option.refill;
    if (option.heir >= 0) heirs[element.slot] = option.heir;
  }
  const auto id_of = [&](int32_t slot) { return IdOf(side, slot, refilled, base); };
  SideReading reading;
  ModelGraph graph = base_graph;
  for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
    if (side.file.Used(slot) && id_of(slot) != slot) {
      reading.edits.push_back({ModelEditKind::add, id_of(slot), 0, side.file.image->Record(slot).origin, 0});
    }
  }
  if (!AppendRemovals(side, base, heirs, id_of, reading.edits)) return std::nullopt;
  for (const ModelEdit& edit : reading.edits) {
    if (!ApplyModelEdit(graph, edit)) return std::nullopt;
  }
  reading.result = GraphOf(side.file, id_of);
  reading.result.gone = graph.gone;
  if (!FixUps(graph, reading.result, reading.edits)) return std::nullopt;
  return reading;
}

// For each option of each element, the length of the list it gives with
// the other elements read as `around` reads them; nothing where that
// reading does not give the side's file.
std::vector<std::vector<std::optional<int>>> CountReadings(const Side& side, const Choice& around,
                                                           const FileLinks& base, const ModelGraph& base_graph) {
  std::vector<std::vector<std::optional<int>>> counts(side.elements.size());
  for (std::size_t n = 0; n < side.elements.size(); n++) {
    for (std::size_t option = 0; option < side.elements[n].options.size(); option++) {
      Choice choice = around;
      choice[n] = option;
      const auto reading = EditsOf(side, choice, base, base_graph);
      counts[n].push_back(reading ? std::optional(static_cast<int>(reading->edits.size())) : std::nullopt);
    }
  }
  return counts;
}

// Counts each element's options twice: around the likeliest reading, then
// around the reading that takes each element's shortest option (where it
// gives the side's file), so that two elements read together count as
// one list.
void CountPlausible(Side& side, const FileLinks& base, const ModelGraph& base_graph) {
  const auto first = CountReadings(side, Choice(side.elements.size(), 0), base, base_graph);
  Choice shortest(side.elements.size(), 0);
  for (std::size_t n = 0; n < side.elements.size(); n++) {
    for (std::size_t option = 0; option < first[n].size(); option++) {
      if (first[n][option] && (!first[n][shortest[n]] || *first[n][option] < *first[n][shortest[n]])) {
        shortest[n] = option;
      }
    }
  }
  const bool again = shortest != Choice(side.elements.size(), 0) && EditsOf(side, shortest, base, base_graph);
  const auto second = again ? CountReadings(side, shortest, base, base_graph) : first;
  for (std::size_t n = 0; n < side.elements.size(); n++) {
    std::vector<Option> counted;
    for (std::size_t option = 0; option < first[n].size(); option++) {
      const std::optional<int> count = second[n][option] ? second[n][option] : first[n][option];
      if (!count) continue;
      counted.push_back(side.elements[n].options[option]);
      counted.back().cost = *count;
    }
    if (counted.empty()) continue;
    std::stable_sort(counted.begin(), counted.end(), [](const Option& a, const Option& b) { return a.cost < b.cost; });
    side.elements[n].options = std::move(counted);
  }
}

// With few readings in all: each option costs the length of the shortest
// whole list of a reading that takes it; options no reading that gives
// the side's file takes are dropped. False when there are too many
// readings to count, or none gives the file.
bool CountJointly(Side& side, const FileLinks& base, const ModelGraph& base_graph) {
  std::size_t readings = 1;
  for (const Element& element : side.elements) {
    readings = std::min(readings * element.options.size(), MOST_JOINT_READINGS + 1);
  }
  if (readings > MOST_JOINT_READINGS || readings * (base_graph.nodes.size() + 1) > COUNTED_LIST_NODES) return false;
  std::vector<std::vector<std::optional<int>>> costs(side.elements.size());
  for (std::size_t n = 0; n < side.elements.size(); n++) costs[n].resize(side.elements[n].options.size());
  Choice choice(side.elements.size(), 0);
  bool any = false;
  while (true) {
    if (const auto reading = EditsOf(side, choice, base, base_graph)) {
      const auto count = static_cast<int>(reading->edits.size());
      for (std::size_t n = 0; n < choice.size(); n++) {
        auto& cost = costs[n][choice[n]];
        if (!cost || count < *cost) cost = count;
      }
      any = true;
    }
    std::size_t n = 0;
    while (n < choice.size() && ++choice[n] == side.elements[n].options.size()) choice[n++] = 0;
    if (n == choice.size()) break;
  }
  if (!any) return false;
  for (std::size_t n = 0; n < side.elements.size(); n++) {
    std::vector<Option> counted;
    for (std::size_t option = 0; option < costs[n].size(); option++) {
      if (!costs[n][option]) continue;
      counted.push_back(side.elements[n].options[option]);
      counted.back().cost = *costs[n][option];
    }
    std::stable_sort(counted.begin(), counted.end(), [](const Option& a, const Option& b) { return a.cost < b.cost; });
    side.elements[n].options = std::move(counted);
  }
  return true;
}

// Keeps each element's plausible readings. With few elements, a reading's
// cost is the length of the whole list it gives (see CountJointly and
// CountPlausible), so that two merges do not both count the links one of
// them explains; with many, each element's own count stands.
void KeepPlausible(Side& side, const FileLinks& base, const ModelGraph& base_graph) {
  std::size_t lists = 0;
  for (const Element& element : side.elements) lists += element.options.size();
  if (!CountJointly(side, base, base_graph) && lists * (base_graph.nodes.size() + 1) <= COUNTED_LIST_NODES) {
    CountPlausible(side, base, base_graph);
  }
  for (Element& element : side.elements) element.options = Plausible(std::move(element.options));
  std::erase_if(side.elements, [](const Element& element) {
    return element.options.size() == 1 && !element.options[0].refill && element.options[0].heir < 0;
  });
}

// Reads the likeliest way the elements whose readings cannot matter: the
// other side changed no slot near them (the slot, its links and the nodes linking to it in
// either file, the nodes it may have been merged into).
void KeepThoseTheOtherSideMeets(Side& side, const FileLinks& base, const FileLinks& other_file) {
  const NodeImage& other = *other_file.image;
  const auto changed = [&](int32_t slot) { return InTable(slot) && other.Record(slot) != base.image->Record(slot); };
  const auto any_changed = [&](const std::vector<int32_t>& slots) {
    return std::any_of(slots.begin(), slots.end(), changed);
  };
  const auto meets = [&](const Element& element) {
    const int32_t slot = element.slot;
    if (changed(slot) || any_changed(base.Links(slot)) || any_changed(base.Holders(slot)) ||
        any_changed(side.file.Links(slot)) || any_changed(side.file.Holders(slot)) ||
        any_changed(other_file.Holders(slot))) {
      return true;
    }
    return std::any_of(element.options.begin(), element.options.end(), [&](const Option& option) {
      return option.heir >= 0 && (changed(option.heir) || any_changed(side.file.Links(option.heir)));
    });
  };
  for (Element& element : side.elements) {
    if (!meets(element)) element.options.resize(1);  // read the likeliest way
  }
  std::erase_if(side.elements, [](const Element& element) {
    return element.options.size() == 1 && !element.options[0].refill && element.options[0].heir < 0;
  });
}

struct Placement {
  const std::map<int32_t, int32_t>* theirs_moved = nullptr;
  int32_t SlotOf(NodeId id) const {
    if (id < SIDE_STRIDE) return static_cast<int32_t>(id);
    const auto slot = static_cast<int32_t>(id % SIDE_STRIDE);
    if (id / SIDE_STRIDE == THEIRS) {
      const auto moved = theirs_moved->find(slot);
      if (moved != theirs_moved->end()) return moved->second;
    }
    return slot;
  }
  int64_t TargetOf(NodeId id) const { return id >= RAW_TARGET ? id - RAW_TARGET : SlotOf(id); }
};

// The graph in slots; the slots two nodes would share are `clashes`.
PlacedGraph Place(const ModelGraph& graph, const Placement& placement, std::vector<int32_t>& clashes) {
  PlacedGraph placed(NODE_SLOTS);
  for (const auto& [id, node] : graph.nodes) {
    const int32_t slot = placement.SlotOf(id);
    auto& at = placed[static_cast<std::size_t>(slot)];
    if (at) clashes.push_back(slot);
    at = PlacedNode{node.origin, node.bits, {}};
    for (NodeId target : node.links) at->links.push_back(placement.TargetOf(target));
    std::sort(at->links.begin(), at->links.end());
    at->links.erase(std::unique(at->links.begin(), at->links.end()), at->links.end());
  }
  return placed;
}

// One order: the second side's edits on the first side's file.
struct Order {
  std::optional<PlacedGraph> graph;
  std::optional<ModelEdit> refused;  // the first edit that did not apply
  int refused_side = 0;
};

bool SameEdit(const ModelEdit& a, const ModelEdit& b) {
  return a.kind == b.kind && a.a == b.a && a.b == b.b && a.origin == b.origin && a.bits == b.bits;
}

// An edit of the second side that does not apply is no clash when the
// first side made the same edit: the same change made twice.
Order Apply(const SideReading& first, const SideReading& second, int second_side, const Placement& placement,
            std::vector<int32_t>& clashes) {
  ModelGraph graph = first.result;
  for (const ModelEdit& edit : second.edits) {
    if (ApplyModelEdit(graph, edit)) continue;
    const bool twice = std::any_of(first.edits.begin(), first.edits.end(),
                                   [&](const ModelEdit& made) { return SameEdit(made, edit); });
    if (!twice) return {std::nullopt, edit, second_side};
  }
  return {Place(graph, placement, clashes), std::nullopt, 0};
}

std::string SideName(int side) { return side == OURS ? "ours" : "theirs"; }

std::string OptionText(const Element& element, const Option& option) {
  const std::string node = "node " + std::to_string(element.slot);
  std::string text = option.heir >= 0                ? node + " merged into " + std::to_string(option.heir)
                     : option.refill || element.gone ? node + " deleted"
                                                     : node + " moved or relinked";
  if (option.refill) text += " and its slot filled by an added node";
  return text;
}

std::string Readings(const Side& side, const Element& element) {
  std::string text = SideName(side.side) + "' file reads more than one way here: ";
  for (std::size_t n = 0; n < element.options.size(); n++) {
    text += (n == 0 ? "" : n + 1 == element.options.size() ? ", or " : ", ") + OptionText(element, element.options[n]);
  }
  return text;
}

// Every pair of readings to try: all of them when few, else the likeliest
// pair and each element's other options on its own.
std::vector<std::pair<Choice, Choice>> UntiedPairs(const Side& ours, const Side& theirs, std::size_t most);

// The option of `element` that merges it into the node of slot `into`.
std::optional<std::size_t> OptionInto(const Element& element, int32_t into) {
  for (std::size_t n = 0; n < element.options.size(); n++) {
    if (element.options[n].heir == into) return n;
  }
  return std::nullopt;
}

// The readings that give the same file as `choice` by way of a chain: a
// node X the choice merges into H merged first into another removed node
// G, which is then merged into H; X on its own, and every node the choice
// merges into H together (the options AddChainOptions made). At most
// `most` of them; `capped` when there were more.
std::vector<Choice> ChainVariants(const Side& side, const Choice& choice, std::size_t most, bool& capped) {
  std::vector<Choice> variants;
  const auto heir_of = [&](std::size_t n) { return side.elements[n].options[choice[n]].heir; };
  for (std::size_t g = 0; g < side.elements.size(); g++) {
    const Element& link = side.elements[g];
    if (!link.gone) continue;
    std::map<int32_t, Choice> all;  // heir -> every node merged into it merged into G first
    for (std::size_t x = 0; x < side.elements.size(); x++) {
      const int32_t heir = heir_of(x);
      if (x == g || heir < 0 || heir == link.slot) continue;
      const auto into_link = OptionInto(side.elements[x], link.slot), onward = OptionInto(link, heir);
      if (!into_link || !onward) continue;
      if (variants.size() >= most) {
        capped = true;
        return variants;
      }
      Choice one = choice;
      one[x] = *into_link;
      one[g] = *onward;
      variants.push_back(one);
      all.emplace(heir, one).first->second[x] = *into_link;
    }
    for (const auto& [heir, together] : all) {
      if (std::find(variants.begin(), variants.end(), together) == variants.end()) variants.push_back(together);
    }
  }
  return variants;
}

// Every pair of readings to try, and the same with chains of merges on
// either side; `capped`: some pair with a chain was left untried.
std::vector<std::pair<Choice, Choice>> ReadingPairs(const Side& ours, const Side& theirs, std::size_t most,
                                                    bool& capped) {
  std::vector<std::pair<Choice, Choice>> pairs;
  const auto add = [&](const Choice& ours_choice, Choice theirs_choice) {
    // A tied element reads as ours does; a chain's merge, where theirs has it.
    for (std::size_t n = 0; n < theirs_choice.size(); n++) {
      if (theirs.tied[n] < 0) continue;
      const auto ours_n = static_cast<std::size_t>(theirs.tied[n]);
      const std::size_t option = ours_choice[ours_n];
      if (option < theirs.elements[n].Readings()) {
        theirs_choice[n] = option;
      } else if (const auto same = OptionInto(theirs.elements[n], ours.elements[ours_n].options[option].heir)) {
        theirs_choice[n] = *same;
      }
    }
    if (std::find(pairs.begin(), pairs.end(), std::pair{ours_choice, theirs_choice}) != pairs.end()) return;
    if (pairs.size() < CHAINED_PAIRS * most) {
      pairs.emplace_back(ours_choice, theirs_choice);
    } else {
      capped = true;
    }
  };
  const auto untied = UntiedPairs(ours, theirs, most);
  for (const auto& [ours_choice, theirs_choice] : untied) add(ours_choice, theirs_choice);
  for (const auto& [ours_choice, theirs_choice] : untied) {
    std::vector<Choice> ours_variants{ours_choice}, theirs_variants{theirs_choice};
    for (const Choice& variant : ChainVariants(ours, ours_choice, CHAINED_PAIRS * most, capped)) {
      ours_variants.push_back(variant);
    }
    for (const Choice& variant : ChainVariants(theirs, theirs_choice, CHAINED_PAIRS * most, capped)) {
      theirs_variants.push_back(variant);
    }
    for (const Choice& ours_variant : ours_variants) {
      for (const Choice& theirs_variant : theirs_variants) add(ours_variant, theirs_variant);
    }
  }
  return pairs;
}

std::vector<std::pair<Choice, Choice>> UntiedPairs(const Side& ours, const Side& theirs, std::size_t most) {
  std::size_t pairs = 1;
  for (const Side* side : {&ours, &theirs}) {
    for (const Element& element : side->elements) pairs = std::min(pairs * element.Readings(), most + 1);
  }
  const Choice ours_likeliest(ours.elements.size(), 0), theirs_likeliest(theirs.elements.size(), 0);
  std::vector<std::pair<Choice, Choice>> result{{ours_likeliest, theirs_likeliest}};
  if (pairs <= most) {
    // Counting through every combination, the likeliest pair first.
    std::vector<std::size_t> digits(ours.elements.size() + theirs.elements.size(), 0);
    const auto size_of = [&](std::size_t n) {
      return n < ours.elements.size() ? ours.elements[n].Readings()
                                      : theirs.elements[n - ours.elements.size()].Readings();
    };
    while (true) {
      std::size_t n = 0;
      while (n < digits.size() && ++digits[n] == size_of(n)) digits[n++] = 0;
      if (n == digits.size()) break;
      result.push_back({Choice(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(ours.elements.size())),
                        Choice(digits.begin() + static_cast<std::ptrdiff_t>(ours.elements.size()), digits.end())});
    }
    return result;
  }
  for (std::size_t n = 0; n < ours.elements.size(); n++) {
    for (std::size_t option = 1; option < ours.elements[n].Readings(); option++) {
      if (result.size() >= most) return result;
      Choice choice = ours_likeliest;
      choice[n] = option;
      result.push_back({choice, theirs_likeliest});
    }
  }
  for (std::size_t n = 0; n < theirs.elements.size(); n++) {
    for (std::size_t option = 1; option < theirs.elements[n].Readings(); option++) {
      if (result.size() >= most) return result;
      Choice choice = theirs_likeliest;
      choice[n] = option;
      result.push_back({ours_likeliest, choice});
    }
  }
  return result;
}

// Whether merging `gone` into the removed node `link` first, and `link`
// on, can give another result than merging both into one node: where the
// other side removed `link` too (or may have: its slot holds a node
// elsewhere), or where `link`'s list could grow past 16 targets on the way.
bool ChainMatters(const FileLinks& base, const FileLinks& other, int32_t gone, int32_t link) {
  const bool removed_by_other =
      !other.Used(link) || other.image->Record(link).origin != base.image->Record(link).origin;
  return removed_by_other || base.Links(gone).size() + base.Links(link).size() > NEIGHBOUR_SLOTS;
}

void AddOption(Element& element, int32_t heir, bool refill) {
  if (!OptionInto(element, heir)) element.options.push_back({refill, heir, 0, true});
}

// Whether the base's nodes `a` and `b` are at most two links apart.
bool Near(const FileLinks& base, int32_t a, int32_t b) {
  const auto linked = [&](int32_t from, int32_t to) {
    return Holds(base.Links(from), to) || Holds(base.Holders(from), to);
  };
  if (linked(a, b)) return true;
  for (int32_t middle : base.Links(a)) {
    if (InTable(middle) && base.Used(middle) && linked(middle, b)) return true;
  }
  for (int32_t middle : base.Holders(a)) {
    if (linked(middle, b)) return true;
  }
  return false;
}

// The base's nodes at most two links from `slot`.
std::vector<int32_t> NearNodes(const FileLinks& base, int32_t slot) {
  std::vector<int32_t> near;
  const auto add = [&](int32_t node) {
    if (InTable(node) && node != slot && base.Used(node) && !Holds(near, node)) near.push_back(node);
  };
  const auto neighbours = [&](int32_t node, const auto& each) {
    for (int32_t target : base.Links(node)) each(target);
    for (int32_t holder : base.Holders(node)) each(holder);
  };
  neighbours(slot, [&](int32_t middle) {
    add(middle);
    if (InTable(middle) && base.Used(middle)) neighbours(middle, add);
  });
  return near;
}

// A node X merged into H through another removed node G (see
// AddChainOptions) may have been G's only heir: G's file shows a plain
// delete. Such a G, where the chain can matter, becomes an element.
void AddChainMiddles(Side& side, const FileLinks& base, const FileLinks& other) {
  std::vector<int32_t> middles;
  for (const Element& element : side.elements) {
    const bool merged = std::any_of(element.options.begin(), element.options.end(),
                                    [](const Option& option) { return option.heir >= 0; });
    if (!merged) continue;
    for (int32_t middle : NearNodes(base, element.slot)) {
      if (side.file.Used(middle) || Holds(middles, middle) || !ChainMatters(base, other, element.slot, middle)) {
        continue;
      }
      const bool known = std::any_of(side.elements.begin(), side.elements.end(),
                                     [&](const Element& found) { return found.slot == middle; });
      if (!known) middles.push_back(middle);
    }
  }
  for (int32_t middle : middles) {
    const auto at = std::find_if(side.elements.begin(), side.elements.end(),
                                 [&](const Element& found) { return found.slot > middle; });
    side.elements.insert(at, {middle, true, {{false, -1, 0}}});
  }
}

// A removed node X merged into H may have been merged first into another
// removed node G, and G into H: the file shows the same. Those merges are
// options tried only in such chains.
void AddChainOptions(Side& side, const FileLinks& base, const FileLinks& other) {
  const auto near = [&](int32_t a, int32_t b) { return Near(base, a, b); };
  // An element, an heir it has and whether the slot was refilled.
  std::vector<std::tuple<std::size_t, int32_t, bool>> heirs;
  for (std::size_t n = 0; n < side.elements.size(); n++) {
    for (const Option& option : side.elements[n].options) {
      if (option.heir >= 0) heirs.emplace_back(n, option.heir, option.refill);
    }
  }
  for (const auto& [x, heir, refill] : heirs) {
    const int32_t gone = side.elements[x].slot;
    for (std::size_t g = 0; g < side.elements.size(); g++) {
      Element& link = side.elements[g];
      if (g == x || !link.gone || link.slot == heir || !near(gone, link.slot)) continue;
      if (!ChainMatters(base, other, gone, link.slot)) continue;
      AddOption(side.elements[x], link.slot, refill);
      AddOption(link, heir, false);
    }
  }
}

bool SameNodes(const ModelGraph& a, const ModelGraph& b) {
  if (a.nodes.size() != b.nodes.size()) return false;
  for (const auto& [id, node] : a.nodes) {
    const auto found = b.nodes.find(id);
    if (found == b.nodes.end() || found->second.origin != node.origin || found->second.bits != node.bits ||
        found->second.links != node.links) {
      return false;
    }
  }
  return true;
}

// Whether the other side changed the base's node `gone` or a node that
// links to it in the other side's file.
bool OtherMeets(const FileLinks& base, const FileLinks& other, int32_t gone) {
  const auto changed = [&](int32_t slot) { return other.image->Record(slot) != base.image->Record(slot); };
  if (changed(gone)) return true;
  const auto& holders = other.Used(gone) ? other.Holders(gone) : std::vector<int32_t>{};
  return std::any_of(holders.begin(), holders.end(), changed);
}

// The reading with each unlink that follows a `merge H X` and removes a
// link X brought along (H -> t for X's t, h -> H for X's h) made on X
// before the merge instead, and each that removes a link H had in the
// base made before the merge: the file shows the same, but the first
// names X, and the second leaves H no link that the other side made to X.
// Tried where the other side changed X or a node linking to it; nothing
// when no unlink moves or the list no longer gives the side's file.
std::optional<SideReading> UnlinksFirst(const SideReading& reading, const ModelGraph& base_graph, const FileLinks& base,
                                        const FileLinks& other) {
  const auto base_link = [&](NodeId from, NodeId to) {
    const auto node = base_graph.nodes.find(from);
    return node != base_graph.nodes.end() && node->second.links.count(to) != 0;
  };
  std::vector<ModelEdit> edits;
  std::vector<bool> moved(reading.edits.size(), false);
  bool any = false;
  for (const ModelEdit& merge : reading.edits) {
    const NodeId heir = merge.a, gone = merge.b;
    if (merge.kind != ModelEditKind::merge || gone >= SIDE_STRIDE ||
        !OtherMeets(base, other, static_cast<int32_t>(gone))) {
      continue;
    }
    for (std::size_t n = 0; n < reading.edits.size(); n++) {
      const ModelEdit& edit = reading.edits[n];
      if (edit.kind != ModelEditKind::unlink || moved[n]) continue;
      if (edit.a == heir && base_link(gone, edit.b) && !base_link(heir, edit.b)) {
        edits.push_back({ModelEditKind::unlink, gone, edit.b, {}, 0});
      } else if (edit.b == heir && base_link(edit.a, gone) && !base_link(edit.a, heir)) {
        edits.push_back({ModelEditKind::unlink, edit.a, gone, {}, 0});
      } else if ((edit.a == heir || edit.b == heir) && base_link(edit.a, edit.b)) {
        edits.push_back(edit);  // a link of the base's H removed before H took X over
      } else {
        continue;
      }
      moved[n] = any = true;
    }
  }
  if (!any) return std::nullopt;
  // The unlinks first (they name base nodes only), then the rest in order.
  for (std::size_t n = 0; n < reading.edits.size(); n++) {
    if (!moved[n]) edits.push_back(reading.edits[n]);
  }
  ModelGraph graph = base_graph;
  for (const ModelEdit& edit : edits) {
    if (!ApplyModelEdit(graph, edit)) return std::nullopt;
  }
  if (!SameNodes(graph, reading.result)) return std::nullopt;
  SideReading variant{std::move(edits), reading.result};
  variant.result.gone = graph.gone;
  return variant;
}

void AddConflict(std::map<int32_t, std::string>& conflicts, int32_t slot, const std::string& reason) {
  if (InTable(slot) && conflicts.count(slot) == 0) conflicts[slot] = reason;
}

// Why an edit of the side applied second does not apply.
void RefusedConflict(std::map<int32_t, std::string>& conflicts, const Order& order, const Placement& placement,
                     const std::string& which = "neither order") {
  const ModelEdit& edit = *order.refused;
  const int32_t slot = placement.SlotOf(edit.kind == ModelEditKind::merge ? edit.b : edit.a);
  AddConflict(conflicts, slot,
              which + " of the two sides' edits applies: " + SideName(order.refused_side) + "' " +
                  DescribeModelEdit(edit) + " does not apply after " + SideName(OURS + THEIRS - order.refused_side) +
                  "' edits");
}

}  // namespace

PlacedGraph PlacedGraphOf(const NodeImage& image) {
  const FileLinks file(image);
  std::vector<int32_t> clashes;
  return Place(GraphOf(file, [](int32_t slot) { return NodeId{slot}; }), Placement{nullptr}, clashes);
}

ModelVerdict JudgeMerge(const NodeImage& base_image, const NodeImage& ours_image, const NodeImage& theirs_image,
                        const std::map<int32_t, int32_t>& theirs_moved) {
  const FileLinks base(base_image);
  const ModelGraph base_graph = GraphOf(base, [](int32_t slot) { return NodeId{slot}; });
  Side ours_read = ReadSide(OURS, base, ours_image);
  Side theirs_read = ReadSide(THEIRS, base, theirs_image);
  AddSilentMerges(ours_read, base, theirs_read.file);
  AddSilentMerges(theirs_read, base, ours_read.file);
  KeepThoseTheOtherSideMeets(ours_read, base, theirs_read.file);
  KeepPlausible(ours_read, base, base_graph);
  KeepThoseTheOtherSideMeets(theirs_read, base, ours_read.file);
  KeepPlausible(theirs_read, base, base_graph);
  AddChainMiddles(ours_read, base, theirs_read.file);
  AddChainMiddles(theirs_read, base, ours_read.file);
  TieTheirsToOurs(ours_read, theirs_read, base);
  AddChainOptions(ours_read, base, theirs_read.file);
  AddChainOptions(theirs_read, base, ours_read.file);
  const Side& ours = ours_read;
  const Side& theirs = theirs_read;
  const Placement placement{&theirs_moved};
  std::map<int32_t, std::string> conflicts;
  std::optional<PlacedGraph> agreed;
  std::vector<int32_t> differing, clashes;
  bool both_orders = false;
  std::vector<Order> one_order_only;  // the order refused where only the other applies
  const auto note = [&](const PlacedGraph& graph, const std::function<void()>& blame) {
    if (!agreed) {
      agreed = graph;
      return;
    }
    bool differs = false;
    for (int32_t slot = 0; slot < NODE_SLOTS; slot++) {
      if (graph[static_cast<std::size_t>(slot)] == (*agreed)[static_cast<std::size_t>(slot)]) continue;
      differing.push_back(slot);
      differs = true;
    }
    if (differs) blame();
  };
  std::map<Choice, std::optional<SideReading>> ours_readings, theirs_readings;
  const auto reading = [&](std::map<Choice, std::optional<SideReading>>& cache, const Side& side,
                           const Choice& choice) -> const std::optional<SideReading>& {
    auto found = cache.find(choice);
    if (found == cache.end()) found = cache.emplace(choice, EditsOf(side, choice, base, base_graph)).first;
    return found->second;
  };
  const std::size_t most =
      std::clamp<std::size_t>(READING_PAIR_NODES / (base_graph.nodes.size() + 1), 4, MOST_READING_PAIRS);
  bool capped = false;
  const std::vector<std::pair<Choice, Choice>> pairs = ReadingPairs(ours, theirs, most, capped);
  // An element none of the pairs reads another way could not be settled.
  for (const Side* side : {&ours, &theirs}) {
    for (std::size_t n = 0; n < side->elements.size(); n++) {
      const Element& element = side->elements[n];
      const bool tried = std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) {
        const std::size_t option = (side == &ours ? pair.first : pair.second)[n];
        return option != 0 && !element.options[option].chain;
      });
      const bool tied = side == &theirs && theirs.tied[n] >= 0;
      const bool chained = element.Readings() < element.options.size();
      if (!tied && ((!tried && element.Readings() > 1) || (chained && capped))) {
        AddConflict(conflicts, side->elements[n].slot, Readings(*side, side->elements[n]));
      }
    }
  }
  std::map<Choice, std::optional<SideReading>> ours_unlinks_first, theirs_unlinks_first;
  const auto unlinks_first = [&](std::map<Choice, std::optional<SideReading>>& cache, const SideReading& side_reading,
                                 const Choice& choice, const FileLinks& other) -> const std::optional<SideReading>& {
    auto found = cache.find(choice);
    if (found == cache.end()) found = cache.emplace(choice, UnlinksFirst(side_reading, base_graph, base, other)).first;
    return found->second;
  };
  for (const auto& pair : pairs) {
    const Choice& ours_choice = pair.first;
    const Choice& theirs_choice = pair.second;
    const auto& ours_edits = reading(ours_readings, ours, ours_choice);
    const auto& theirs_edits = reading(theirs_readings, theirs, theirs_choice);
    if (!ours_edits || !theirs_edits) continue;
    std::vector<std::pair<const SideReading*, const SideReading*>> lists{{&*ours_edits, &*theirs_edits}};
    // The unlinks first, with the likeliest readings only: the work stays
    // near that of the readings.
    const auto likeliest = [](const Choice& choice) {
      return std::all_of(choice.begin(), choice.end(), [](std::size_t n) { return n == 0; });
    };
    if (likeliest(ours_choice) && likeliest(theirs_choice)) {
      if (const auto& variant = unlinks_first(ours_unlinks_first, *ours_edits, ours_choice, theirs.file)) {
        lists.emplace_back(&*variant, &*theirs_edits);
      }
      if (const auto& variant = unlinks_first(theirs_unlinks_first, *theirs_edits, theirs_choice, ours.file)) {
        lists.emplace_back(&*ours_edits, &*variant);
      }
    }
    for (const auto& [ours_list, theirs_list] : lists) {
      const Order ours_first = Apply(*ours_list, *theirs_list, THEIRS, placement, clashes);
      const Order theirs_first = Apply(*theirs_list, *ours_list, OURS, placement, clashes);
      both_orders = both_orders || (ours_first.graph && theirs_first.graph);
      if (!ours_first.graph && theirs_first.graph) one_order_only.push_back(ours_first);
      if (ours_first.graph && !theirs_first.graph) one_order_only.push_back(theirs_first);
      if (!ours_first.graph && !theirs_first.graph) {
        RefusedConflict(conflicts, ours_first, placement);
        RefusedConflict(conflicts, theirs_first, placement);
        continue;
      }
      // A result unlike the first: blame the readings that differ from the likeliest ones.
      const auto blame = [&] {
        for (const Choice* choice : {&ours_choice, &theirs_choice}) {
          const Side& side = choice == &ours_choice ? ours : theirs;
          for (std::size_t n = 0; n < choice->size(); n++) {
            if ((*choice)[n] != 0) AddConflict(conflicts, side.elements[n].slot, Readings(side, side.elements[n]));
          }
        }
      };
      for (const Order* order : {&ours_first, &theirs_first}) {
        if (order->graph) note(*order->graph, blame);
      }
    }
  }
  // Where no reading lets both orders apply, the one order that does is
  // not taken on trust: a reading the files hide could let both apply and
  // give another graph.
  if (!both_orders && agreed) {
    for (const Order& refused : one_order_only) RefusedConflict(conflicts, refused, placement, "only one order");
  }
  if (!agreed && conflicts.empty()) {
    for (const Side* side : {&ours, &theirs}) {
      for (const Element& element : side->elements) AddConflict(conflicts, element.slot, Readings(*side, element));
    }
  }
  for (int32_t slot : clashes) AddConflict(conflicts, slot, "two nodes of the merge would share this slot");
  for (int32_t slot : differing) {
    AddConflict(conflicts, slot,
                "the two sides' edits give this node otherwise in one order or reading than in another");
  }
  ModelVerdict verdict;
  verdict.clean = conflicts.empty() && agreed.has_value();
  verdict.both_orders_apply = both_orders;
  if (verdict.clean) verdict.graph = std::move(*agreed);
  for (auto& [slot, reason] : conflicts) verdict.conflicts.push_back({slot, std::move(reason)});
  return verdict;
}

}  // namespace nodetools
