// What `check` finds in one map: findings with their kind, severity, slots
// and message, the thresholds used, and the map's summary counts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checks/finding_kinds.h"
#include "checks/pieces.h"
#include "model/node_graph.h"

namespace nodetools {

struct Finding {
  Kind kind;
  Severity severity;                                  // the kind's, unless the run set another
  std::vector<int32_t> slots;                         // the slots concerned; the first is where it is reported
  std::vector<Vector> positions;                      // their positions, in the same order
  std::string message;                                // one line, without the location
  std::vector<SuggestedLink> suggested_links;         // the links that mend it
  std::vector<SuggestedMerge> suggested_merges = {};  // the stacked copies merged to mend it, before the links
  // Kinds a link mends (pieces, isolated nodes, lone dead ends) carry their
  // mend: whether the suggested links join it, and if not, the shortest link
  // that would help but breaks a limit of the bot.
  bool mendable = false;
  bool joined = true;
  std::optional<LinkCandidate> nearest_candidate = std::nullopt;
};

// What a run uses of the findings of one kind.
enum class Need : uint8_t {
  full,         // every finding whole
  first_slots,  // how many, and the slot each is reported at (a folded or counted listing)
  none,         // nothing: the run leaves the kind out
};

constexpr std::size_t KIND_COUNT = static_cast<std::size_t>(Kind::isolated_near_next) + 1;

// Per kind, what the run uses; every finding whole unless changed.
struct FindingDemand {
  std::array<Need, KIND_COUNT> per_kind{};
  Need Of(Kind kind) const { return per_kind[static_cast<std::size_t>(kind)]; }
};

// The findings of one kind that a run only counts.
struct CountedFindings {
  Kind kind;
  Severity severity;
  int32_t count = 0;
  std::vector<int32_t> first_slots;  // the slot each is reported at, sorted, each once
};

struct CheckOptions {
  double min_spacing = 8.0;         // stacked-nodes: closer than this in 3D
  std::optional<double> max_link;   // long-link limit; default four times the median link
  std::optional<double> max_climb;  // walkable rise; default the largest rise of a two-way link
  std::optional<double> max_fall;   // walkable fall; default the largest fall of a one-way link, at least max_climb
};

// The limits one map was checked with.
struct Thresholds {
  double min_spacing = 8.0;
  std::optional<double> median_link;  // none when the map has no measurable link
  std::optional<double> max_link;     // none when there was nothing to measure it from
  std::optional<double> max_climb;    // the bot's limits on a walkable link: none, no limit
  std::optional<double> max_fall;
  int32_t cell_capacity = MEREDIAN_CAPACITY;
};

struct MapReport {
  std::string path;
  bool damaged = false;  // refused or unreadable: the only finding says why
  int32_t nodes = 0;
  int32_t links = 0;  // link entries before the first negative one, broken ones included
  Thresholds thresholds;
  std::vector<Finding> findings;         // in reporting order: severity, kind, slots
  std::vector<CountedFindings> counted;  // kinds only counted, in the order of their names

  // Sets the findings and the counts of them and of `counted` (which stay
  // when both are dropped).
  void SetFindings(std::vector<Finding> sorted);
  int32_t Count(Severity severity) const { return counts[static_cast<std::size_t>(severity)]; }
  // The most severe finding, if any.
  std::optional<Severity> Worst() const;

 private:
  std::array<int32_t, 3> counts{};
};

// Collects findings of one map, each with the positions of its slots; of
// the kinds the demand does not need whole, only what it needs.
class FindingList {
 public:
  explicit FindingList(const NodeGraph& graph, const FindingDemand& demand = {}) : graph_(graph), demand_(demand) {}
  // Whether findings of `kind` are kept whole: a check making many may
  // call Count instead of building their slots and message.
  bool Builds(Kind kind) const { return demand_.Of(kind) == Need::full; }
  // A finding of `kind` at its default severity. For a kind not built, the
  // finding is only counted and the reference is to a scratch finding.
  Finding& Add(Kind kind, std::vector<int32_t> slots, std::string message);
  // A finding of a kind not built, reported at `first_slot` (`times` such).
  void Count(Kind kind, int32_t first_slot, int32_t times = 1);
  std::vector<Finding> TakeSorted();
  // The kinds counted, in the order of their names.
  std::vector<CountedFindings> TakeCounted();

 private:
  const NodeGraph& graph_;
  FindingDemand demand_;
  std::vector<Finding> findings_;
  std::array<CountedFindings, KIND_COUNT> counted_{};
  // Per kind counted, a flag per slot a finding is reported at (a dense map
  // counts 65,536 findings at 4,096 slots).
  std::array<std::vector<char>, KIND_COUNT> reported_at_{};
  Finding scratch_{};
};

}  // namespace nodetools
