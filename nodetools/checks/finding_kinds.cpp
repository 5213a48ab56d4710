// The rows of the registry of finding kinds. Adding a check: the checklist
// "Adding a finding kind" of docs/design.md names every place it needs and
// the test that fails while one is missing.
#include "checks/finding_kinds.h"

#include <algorithm>
#include <array>

namespace nodetools {

namespace {

// clang-format off
constexpr std::array KINDS = std::to_array<KindInfo>({
    {Kind::damaged_file, "damaged-file", Severity::error, Mark::none, Identity::slots, FixAction::none, {},
     "the file cannot be opened or is refused (the same texts as Varkel and Tumbrin); the other files are still "
     "checked",
     "The bot refuses the whole file and plays the map without navigation: it cannot be opened, is shorter "
     "than a full node table or has another version word. Nothing else in it is checked; the other files of "
     "the run still are. Restore the file from a good copy, or write it again with the editor that made it."},
    {Kind::link_out_of_table, "link-out-of-table", Severity::error, Mark::node, Identity::slots,
     FixAction::remove_entry, {},
     "a link entry of 4096 or more",
     "The entry names a slot past the end of the node table; a bot following it reads outside the table. "
     "The entry is usually corrupted data. Remove it, or point it at the node that was meant."},
    {Kind::link_to_empty_slot, "link-to-empty-slot", Severity::error, Mark::node, Identity::slots,
     FixAction::remove_entry, {},
     "a link entry naming a slot that holds no node",
     "The entry leads to a slot that holds no node, often one that was deleted without its links: a bot that "
     "takes the link heads for the map's origin or stops. Remove the entry, or link to the node that replaced "
     "the deleted one."},
    {Kind::bad_position, "bad-position", Severity::error, Mark::none, Identity::slots, FixAction::none, {},
     "a coordinate that is NaN or infinite",
     "The node has no place in the world: every distance to it is undefined, so the bot can neither find it "
     "as the nearest node nor measure a path through it. Pictures leave it out. Give it a real position, or "
     "delete it together with the links to it."},
    {Kind::self_link, "self-link", Severity::warning, Mark::node, Identity::slots, FixAction::remove_entry, {},
     "a node linking to itself",
     "A link from a node to itself leads nowhere; it takes one of the node's 16 link entries and a bot may "
     "choose it and stand still. Remove the entry."},
    {Kind::duplicate_link, "duplicate-link", Severity::warning, Mark::node, Identity::link_ends,
     FixAction::remove_entry, {},
     "the same target twice or more in one link list",
     "Repeated links add no way to go but take link entries, and make the bot pick that neighbour more often "
     "than the others. Keep one entry per target."},
    {Kind::isolated, "isolated", Severity::warning, Mark::node, Identity::slots, FixAction::add_links, {},
     "no edge out and none in (left out of the pieces)",
     "No link leads to the node and none leaves it: a bot never walks through it, and one that starts on it "
     "cannot move. The finding gives a link both ways to the nearest node of the main area that a bot can walk "
     "(within the length, climb and fall limits), or says that none is within them. Link it to its neighbours, "
     "or delete it if it is a leftover."},
    {Kind::dead_end, "dead-end", Severity::warning, Mark::node, Identity::slots, FixAction::add_links, {},
     "edges in, none out, outside every piece (a dead end inside a piece is listed in the piece's finding)",
     "A bot that arrives here cannot go on: it waits or turns back off the graph. The finding gives a walkable "
     "link out to the nearest node that leads back to it. Add a link out, usually back to where the links in "
     "come from, unless the node is meant as an end (a camping spot) and the bot leaves it by other means."},
    {Kind::trap_area, "trap-area", Severity::warning, Mark::area, Identity::area,
     FixAction::add_links, TRAP_AREA_COLOUR,
     "a piece outside the main area that bots enter from it and cannot leave",
     "Bots walk in from the main area (the largest part they can travel both ways, ties to the one holding the "
     "lowest slot) and never find a way back: they end on its dead ends or circle inside it. The finding "
     "lists the piece's nodes, its links in and out, its dead ends and where it lies, and the links to add: "
     "walkable links out of the parts that cannot get out, each to the nearest node that reaches the main area "
     "(another piece's node too, which may mend both), or the nearest link and the limit it breaks where no "
     "walkable link leads out. Add them, or accept the finding where a one-way drop is intended and another way "
     "back exists outside the graph."},
    {Kind::unreached_area, "unreached-area", Severity::warning, Mark::area, Identity::area,
     FixAction::add_links, UNREACHED_AREA_COLOUR,
     "a piece outside the main area that reaches it but that bots in the main area never get to",
     "Bots that start here (a spawn point) can walk into the main area, but none there can walk back in: the "
     "piece is used once at most. Often a link into it was forgotten or made one-way by mistake. The finding "
     "lists the walkable links to add: into the parts the main area cannot reach, each from the nearest node it "
     "reaches, or the nearest link and the limit it breaks."},
    {Kind::detached_area, "detached-area", Severity::warning, Mark::area, Identity::area,
     FixAction::add_links, DETACHED_AREA_COLOUR,
     "a piece outside the main area with no way to or from it",
     "No link joins the piece to the main area in either direction: bots in the main area never enter it and "
     "bots starting in it never leave it. Often a part of the map (a rooftop, a new room) was linked inside "
     "but never to the rest. The finding lists the walkable links to add, at least one each way, or the nearest "
     "link and the limit it breaks."},
    {Kind::mixed_area, "mixed-area", Severity::warning, Mark::area, Identity::area,
     FixAction::add_links, MIXED_AREA_COLOUR,
     "a piece outside the main area with nodes that trap bots, that bots never reach, or neither",
     "The piece has nodes of more than one sort: some the main area reaches but that cannot return, some that "
     "reach it but that it cannot reach, some joined to it neither way; the counts say how many of each. Bots "
     "get stuck in the first sort and never get to the others. The finding lists walkable links that join "
     "every node of the piece to the main area both ways, or what no walkable link can join."},
    {Kind::stacked_nodes, "stacked-nodes", Severity::warning, Mark::node, Identity::group, FixAction::merge_nodes, {},
     "nodes closer than --min-spacing (default 8) in 3D: one finding per group joined by such pairs",
     "Nodes this close are usually copies placed by mistake: the bot takes the nearest one and may miss the "
     "links of the others, and its steps between them are too short to move. Merge each group into one node "
     "that keeps every link, or raise --min-spacing where close nodes are intended (ladders)."},
    {Kind::long_link, "long-link", Severity::warning, Mark::link, Identity::link_ends, FixAction::none, {},
     "a linked pair (a two-way pair once) longer in 3D than --max-link, by default four times the map's "
     "median link",
     "A link much longer than the map's usual one often joins the wrong nodes (a slot number mistyped) or "
     "crosses walls and gaps a bot cannot walk. Check it in a picture (`nodetools draw --mark`); add nodes "
     "along the way, or link the nodes that were meant."},
    {Kind::crowded_cell, "crowded-cell", Severity::warning, Mark::cell, Identity::cell, FixAction::none, {},
     "a meredian cell holding 120 nodes or more, over all used slots",
     "The bot keeps a list of at most 120 nodes per meredian cell (256 x 256 units): a full cell has no room "
     "left, and nodes past the limit are not found when the bot looks for the nearest node there. Spread the "
     "nodes over the neighbouring cells or remove some."},
    {Kind::one_way_path, "one-way-path", Severity::note, Mark::none, Identity::links, FixAction::follows_links, {},
     "consecutive one-way links in one direction, as one finding with its slots in order",
     "A bot can go along the path but not back along it: a drop, a jump pad, a ladder down, or a link back "
     "forgotten at each step. The finding gives its slots in order, its length in links and how far it rises "
     "or falls between its ends. Where bots should return, add the links back; an intended drop is better "
     "accepted than changed. Each one-way link lies on exactly one such path."},
    {Kind::consecutive_isolated, "consecutive-isolated", Severity::note, Mark::node, Identity::slots,
     FixAction::none, {},
     "Tumbrin's first pair scan: two adjacent slots, neither with any link entry",
     "Two nodes created one after the other and both left without links, as the analysis report lists them: "
     "often a waypoint placed twice or a path started and abandoned. Link them into the graph or delete them."},
    {Kind::isolated_near_next, "isolated-near-next", Severity::note, Mark::node, Identity::slots, FixAction::none, {},
     "Tumbrin's second and third scans: a slot without link entries within 90 units of the slot before or "
     "after it (one finding per pair)",
     "A node without links lies close to the node created just before or after it, as the analysis report "
     "lists it: usually a node meant to extend a path whose link was never added. Link it to that neighbour, "
     "or delete it."},
});
// clang-format on

constexpr bool RowsInKindOrder() {
  // InfoOf and NameRank turn a Kind into an index with a plain cast, so a kind finds its own row
  // only if the row's place equals the enumerator's value. The first row out of step settles the
  // answer: with self_link moved up before bad_position, row 3 would hold value 4 and the result
  // is false.
  for (std::size_t i = 0; i < KINDS.size(); i++) {
    if (static_cast<std::size_t>(KINDS[i].kind) != i) return false;
  }
  return true;
}
// Evaluated while compiling, so two swapped rows stop the build instead of giving findings the
// severity and texts of another kind at run time.
static_assert(RowsInKindOrder(), "one registry row per Kind, in the order of the enum");

// Together with the row order checked above, this also orders the enum: a new Kind goes among
// those of its severity, not simply at the end. A new warning, for example, belongs after
// bad_position and before one_way_path. KIND_COUNT in findings.h is taken from isolated_near_next,
// so a note added after that one needs the constant changed too.
constexpr bool SeveritiesInOrder() {
  // Starts at 1 because each row is compared with the one before it.
  for (std::size_t i = 1; i < KINDS.size(); i++) {
    // Scoped enums compare by value, error 0, warning 1, note 2, so a smaller value after a larger
    // one is a more severe row that comes too late. Equal neighbours are fine.
    if (KINDS[i].severity < KINDS[i - 1].severity) return false;
  }
  return true;
}
static_assert(SeveritiesInOrder(), "the registry lists errors, then warnings, then notes");

constexpr bool AreasTinted() {
  for (const KindInfo& info : KINDS) {
    // The inequality of the two conditions catches both mistakes at once: an area without a
    // colour, and a colour on a kind that is not marked as an area.
    if ((info.mark == Mark::area) != info.tint.has_value()) return false;
  }
  return true;
}
// Code that draws a kind marked as an area can rely on this and read its tint without testing the
// optional first.
static_assert(AreasTinted(), "every kind marked as an area has its tint, and no other kind has one");

// Computed at compile time, so sorting findings by kind name costs an integer comparison instead
// of a string comparison. The index is the value of the Kind, the entry the place of its name in
// alphabetical order, from 0 to one less than the number of rows.
constexpr std::array<int32_t, KINDS.size()> NAME_RANKS = [] {
  std::array<std::size_t, KINDS.size()> order{};
  // Begins as the list of row indices in registry order; the rows themselves are constant and have
  // to stay where InfoOf expects them, so only these indices are sorted.
  for (std::size_t i = 0; i < order.size(); i++) order[i] = i;
  // Compares the hyphenated names, not the enumerators, so renaming a kind can change where its
  // findings are listed. A name that is the beginning of another comes first: isolated before
  // isolated-near-next.
  std::sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) { return KINDS[a].name < KINDS[b].name; });
  std::array<int32_t, KINDS.size()> ranks{};
  // Inverts the sorted list: order tells which row has a given place, ranks which place a given
  // row has. The name bad-position comes first, so order[0] is 3, its row, and ranks[3] becomes 0;
  // damaged-file comes fourth, so order[3] is 0 and ranks[0] becomes 3.
  for (std::size_t r = 0; r < order.size(); r++) ranks[order[r]] = static_cast<int32_t>(r);
  return ranks;
}();

}  // namespace

// ParseSeverity compares against these words, so changing one here changes what is accepted there
// as well.
std::string_view SeverityName(Severity severity) {
  // Without a default label, a compiler that warns about unhandled enumerators can point here when
  // a severity is added.
  switch (severity) {
    case Severity::error: return "error";
    case Severity::warning: return "warning";
    case Severity::note: return "note";
  }
  // Reached only with a value that is no enumerator; the function still has to return something,
  // and this picks the most severe word.
  return "error";
}

// The inverse of SeverityName. The match is exact, including case: "warning" gives
// Severity::warning, while "Warning", "warnings" and an empty text give no value, which the caller
// has to handle.
std::optional<Severity> ParseSeverity(std::string_view name) {
  // The severities are written out because C++ offers no way to loop over an enum; one missing
  // from this list would have a name but could not be parsed.
  for (Severity s : {Severity::error, Severity::warning, Severity::note}) {
    if (name == SeverityName(s)) return s;
  }
  return std::nullopt;
}

// The switch names each enumerator without a default for the same reason as in SeverityName, and
// the return after it serves only values outside the enum.
std::string_view MarkName(Mark mark) {
  switch (mark) {
    case Mark::node: return "node";
    case Mark::area: return "area";
    case Mark::cell: return "cell";
    case Mark::link: return "link";
    case Mark::none: return "none";
  }
  return "none";
}

// The words are separate from the enumerators' spelling: link_ends becomes "link-ends" with a
// hyphen, like the names of the kinds. Output that was stored with these words would no longer
// match if one were changed.
std::string_view IdentityName(Identity identity) {
  switch (identity) {
    case Identity::slots: return "slots";
    case Identity::link_ends: return "link-ends";
    case Identity::cell: return "cell";
    case Identity::links: return "links";
    case Identity::area: return "area";
    case Identity::group: return "group";
  }
  // For a value outside the enum, falls back to the identity that compares the plain set of slots.
  return "slots";
}

// The span points into the constant array, which lives as long as the program, so callers may keep
// it, and its order is the one the assertions above enforce.
std::span<const KindInfo> FindingKinds() { return KINDS; }

// A direct lookup with no search, which the row order makes possible. The value has to be one of
// the enumerators, since it is used as the index without a test; text from outside goes through
// ParseKind first. The reference stays valid for the whole run.
const KindInfo& InfoOf(Kind kind) { return KINDS[static_cast<std::size_t>(kind)]; }

// Looks for the hyphenated name, not the enumerator: "dead-end" gives Kind::dead_end, "dead_end"
// gives no value. The first match wins, so names have to differ from one another.
std::optional<Kind> ParseKind(std::string_view name) {
  // A linear scan is enough for a table this small, and unlike a separate map of names it cannot
  // get out of step with the rows.
  for (const KindInfo& info : KINDS) {
    if (info.name == name) return info.kind;
  }
  return std::nullopt;
}

// Has the same precondition as InfoOf. TakeSorted packs this number into 8 bits of its sort key,
// so the registry can hold up to 256 kinds before that layout has to change.
int32_t NameRank(Kind kind) { return NAME_RANKS[static_cast<std::size_t>(kind)]; }

}  // namespace nodetools
