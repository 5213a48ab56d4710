// The pieces of the graph a bot cannot travel both ways with the main area:
// one finding per piece, with what a bot meets there and the links that
// mend it; the nodes without any edge and the dead ends no piece holds, each
// with its mend.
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
  for (std::size_t i = 0; i < sorts.size(); i++)
    text += (i == 0 ? "" : i + 1 == sorts.size() ? " and " : ", ") + sorts[i];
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

std::string LinkText(const SuggestedLink& link) {
  const std::string length = std::isnan(link.length) ? "length unknown" : FormatLength(link.length) + " units";
  return "add link " + std::to_string(link.from) + " \u2192 " + std::to_string(link.to) + " (" + length + ", " +
         FormatRise(link.rise) + ")";
}

// "the length limit 69.3, the climb limit 26.0 and the fall limit 40.0".
std::string BrokenText(const std::vector<std::string>& breaks, const Thresholds& limits) {
  std::string text;
  for (std::size_t i = 0; i < breaks.size(); i++) {
    text += i == 0 ? "" : i + 1 == breaks.size() ? " and " : ", ";
    if (breaks[i] == "max_link") text += "the length limit " + FormatLength(limits.max_link.value_or(0));
    else if (breaks[i] == "max_climb") text += "the climb limit " + FormatLength(limits.max_climb.value_or(0));
    else text += "the fall limit " + FormatLength(limits.max_fall.value_or(0));
  }
  return text;
}

// The limits among `breaks` that the link breaks itself, from its length and rise.
std::vector<std::string> OwnBreaks(const SuggestedLink& link, const std::vector<std::string>& breaks,
                                   const Thresholds& limits) {
  std::vector<std::string> own;
  for (const std::string& name : breaks) {
    const bool broken = name == "max_link"    ? limits.max_link && !(link.length <= *limits.max_link)
                        : name == "max_climb" ? limits.max_climb && !(link.rise <= *limits.max_climb)
                                              : limits.max_fall && !(-link.rise <= *limits.max_fall);
    if (broken) own.push_back(name);
  }
  return own;
}

// The nearest link and what it breaks; a link both ways names the way back
// too when that breaks a limit the way there does not.
std::string NearestText(const LinkCandidate& nearest, const Thresholds& limits) {
  const SuggestedLink& there = nearest.link;
  const std::vector<std::string> own = OwnBreaks(there, nearest.breaks, limits);
  if (own.size() == nearest.breaks.size()) return LinkText(there) + ", breaks " + BrokenText(nearest.breaks, limits);
  const SuggestedLink back{there.to, there.from, there.length, -there.rise};
  std::string text = LinkText(there);
  if (!own.empty()) text += ", which breaks " + BrokenText(own, limits);
  return text + ", and " + LinkText(back) + ", which breaks " +
         BrokenText(OwnBreaks(back, nearest.breaks, limits), limits);
}

// The mend of a finding, as its message ends: the links to add, and for one
// that no walkable link joins, the nearest link and the limits it breaks.
std::string MendText(const Mend& mend, const Thresholds& limits, const std::string& aim = "join") {
  std::vector<std::string> edits;
  for (const SuggestedMerge& merge : mend.merges) edits.push_back(MergeText(merge));
  for (const SuggestedLink& link : mend.links) edits.push_back(LinkText(link));
  std::string text;
  if (!edits.empty()) text = mend.joined ? "to " + aim + " it: " : "to join part of it: ";
  for (std::size_t i = 0; i < edits.size(); i++) text += (i == 0 ? "" : ", ") + edits[i];
  if (mend.joined) return text;
  if (!text.empty()) text += "; ";
  text += edits.empty() ? "no walkable link " + aim + "s it" : "no walkable link joins the rest";
  if (!mend.nearest_candidate) return text + " (no node to link to)";
  return text + ": the nearest, " + NearestText(*mend.nearest_candidate, limits);
}

std::string PieceMessage(const NodeGraph& graph, const Piece& piece, Kind kind, const Thresholds& limits) {
  return "area of " + Nodes(static_cast<int32_t>(piece.slots.size())) + " (" + SlotsText(piece.slots) + ") " +
         Relation(piece, kind) + "; " + LinkCount(piece.entries, "in from the main area") + ", " +
         LinkCount(piece.exits, "out to it") + "; " + DeadEnds(piece.dead_ends) + "; " + Extent(graph, piece.slots) +
         "; " + MendText(piece.mend, limits);
}

Finding& WithMend(Finding& finding, Mend mend) {
  finding.mendable = true;
  finding.joined = mend.joined;
  finding.suggested_links = std::move(mend.links);
  finding.suggested_merges = std::move(mend.merges);
  finding.nearest_candidate = std::move(mend.nearest_candidate);
  return finding;
}

}  // namespace

void CheckAreas(const NodeGraph& graph, const Thresholds& thresholds, FindingList& findings) {
  const WalkLimits limits{thresholds.max_link, thresholds.max_climb, thresholds.max_fall};
  AreaMends mends = MendAreas(graph, limits, thresholds.min_spacing);
  for (Piece& piece : mends.pieces) {
    const Kind kind = KindOf(piece);
    std::string message = PieceMessage(graph, piece, kind, thresholds);
    WithMend(findings.Add(kind, piece.slots, std::move(message)), std::move(piece.mend));
  }
  for (auto& [slot, mend] : mends.isolated) {
    const std::string message = "no link to or from another node; " + MendText(mend, thresholds);
    WithMend(findings.Add(Kind::isolated, {slot}, message), std::move(mend));
  }
  // A dead end outside every piece: the main area is that one node.
  for (auto& [slot, mend] : mends.dead_ends) {
    const std::size_t in = graph.In(slot).size();
    const std::string message =
        std::to_string(in) + (in == 1 ? " link" : " links") + " in, none out; " + MendText(mend, thresholds, "mend");
    WithMend(findings.Add(Kind::dead_end, {slot}, message), std::move(mend));
  }
}

}  // namespace nodetools
