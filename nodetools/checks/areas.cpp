// The pieces of the graph a bot cannot travel both ways with the main area:
// one finding per piece, with what a bot meets there and the links that
// mend it; and the dead ends no piece holds.
#include <algorithm>
#include <cmath>

#include "checks/checks.h"
#include "checks/pieces.h"
#include "format/text_format.h"

namespace nodetools {

namespace {

// Turns each piece that ProblemPieces returns into one finding, then adds the dead ends that lie
// in no piece. A piece gets a pure kind only when one sort covers all its slots: with 5 slots, 5
// trapped give trap_area, while 4 trapped and 1 detached give mixed_area. PieceMessage joins the
// wording of the small text helpers into one message. CheckAreas marks the slots of every piece as
// it goes, and its second loop relies on those marks being complete.
Kind KindOf(const Piece& piece) {
  const auto size = static_cast<int32_t>(piece.slots.size());
  if (piece.trapped == size) return Kind::trap_area;
  if (piece.unreached == size) return Kind::unreached_area;
  if (piece.detached == size) return Kind::detached_area;
  return Kind::mixed_area;
}

std::string Nodes(int32_t count) { return Plural(count, "node"); }

// The three pure kinds have a fixed clause; a mixed piece falls through to a list of its sorts,
// where a sort with a zero count is left out.
std::string Relation(const Piece& piece, Kind kind) {
  switch (kind) {
    case Kind::trap_area: return "that the main area reaches but that cannot return to it";
    case Kind::unreached_area: return "that can reach the main area but that it cannot reach";
    case Kind::detached_area: return "that neither reach nor can be reached from the main area";
    default: break;
  }
  std::vector<std::string> sorts;
  if (piece.trapped > 0) sorts.push_back(std::to_string(piece.trapped) + " the main area reaches that cannot return");
  if (piece.unreached > 0)
    sorts.push_back(std::to_string(piece.unreached) + (piece.unreached == 1 ? " that reaches" : " that reach") +
                    " it but cannot be reached from it");
  if (piece.detached > 0) sorts.push_back(std::to_string(piece.detached) + " joined to it neither way");
  std::string text = "of mixed sorts: ";
  // The last sort is joined with "and", the earlier ones with commas: two sorts read "a and b",
  // three read "a, b and c".
  for (std::size_t i = 0; i < sorts.size(); i++) text += (i == 0 ? "" : i + 1 == sorts.size() ? " and " : ", ") + sorts[i];
  return text;
}

std::string LinkCount(int32_t count, const std::string& way) {
  return count == 0 ? "no link " + way : Plural(count, "link") + " " + way;
}

// "slot 7" or "slots 3-5, 9".
std::string SlotsText(const std::vector<int32_t>& slots) {
  return (slots.size() == 1 ? "slot " : "slots ") + FormatSlotRanges(slots);
}

std::string DeadEnds(const std::vector<int32_t>& dead_ends) {
  if (dead_ends.empty()) return "no dead end";
  return Plural(static_cast<int32_t>(dead_ends.size()), "dead end") + " (" + SlotsText(dead_ends) + ")";
}

// "spans 420.0 by 180.0 units at heights 32.0 to 96.0" over the finite positions.
std::string Extent(const NodeGraph& graph, const std::vector<int32_t>& slots) {
  // Starting from the opposite infinities lets the first finite position replace both bounds on
  // each axis.
  double low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int32_t slot : slots) {
    const Vector& p = graph.Position(slot);
    if (HasBadPosition(p)) continue;
    const double at[3] = {p.x, p.y, p.z};
    for (int axis = 0; axis < 3; axis++) {
      low[axis] = std::min(low[axis], at[axis]);
      high[axis] = std::max(high[axis], at[axis]);
    }
  }
  // When every position was skipped, low is still +infinity and high -infinity, so the test fails.
  // One axis is enough, as all three are updated together.
  if (!(high[0] >= low[0])) return "no finite position";
  return "spans " + FormatLength(high[0] - low[0]) + " by " + FormatLength(high[1] - low[1]) + " units at heights " +
         FormatLength(low[2]) + " to " + FormatLength(high[2]);
}

std::string MendText(const std::vector<SuggestedLink>& mend) {
  std::string text = "to join it: ";
  for (std::size_t i = 0; i < mend.size(); i++) {
    const SuggestedLink& link = mend[i];
    // A NaN length is put into words, so that no number is printed for a distance that could not
    // be measured.
    const std::string length = std::isnan(link.length) ? "length unknown" : FormatLength(link.length) + " units";
    text += (i == 0 ? "" : ", ") + std::string("add link ") + std::to_string(link.from) + " \u2192 " +
            std::to_string(link.to) + " (" + length + ", " + FormatRise(link.rise) + ")";
  }
  return text;
}

std::string PieceMessage(const NodeGraph& graph, const Piece& piece, Kind kind) {
  return "area of " + Nodes(static_cast<int32_t>(piece.slots.size())) + " (" + SlotsText(piece.slots) + ") " +
         Relation(piece, kind) + "; " + LinkCount(piece.entries, "in from the main area") + ", " +
         LinkCount(piece.exits, "out to it") + "; " + DeadEnds(piece.dead_ends) + "; " + Extent(graph, piece.slots) +
         "; " + MendText(piece.mend);
}

}  // namespace

void CheckAreas(const NodeGraph& graph, FindingList& findings) {
  std::vector<char> in_piece(NODE_SLOTS, 0);
  // The reference is not const because the piece's mend is moved into its finding below.
  for (Piece& piece : ProblemPieces(graph)) {
    const Kind kind = KindOf(piece);
    for (int32_t slot : piece.slots) in_piece[static_cast<std::size_t>(slot)] = 1;
    // The message has to be built before the next statement, which empties the piece.mend that
    // PieceMessage reads.
    std::string message = PieceMessage(graph, piece, kind);
    findings.Add(kind, piece.slots, std::move(message)).suggested_links = std::move(piece.mend);
  }
  // A dead end outside every piece: the main area is that one node.
  for (int32_t slot : graph.Nodes()) {
    const std::size_t in = graph.In(slot).size();
    // Slots without links in are passed over too, so a node with no links at all is not called a
    // dead end.
    if (!graph.Out(slot).empty() || in == 0 || in_piece[static_cast<std::size_t>(slot)]) continue;
    findings.Add(Kind::dead_end, {slot}, std::to_string(in) + (in == 1 ? " link" : " links") + " in, none out");
  }
}

}  // namespace nodetools
