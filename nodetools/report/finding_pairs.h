// The one way findings of two runs are paired (a baseline and a run, an
// accept entry and a run, the old and the new map of a diff): by the
// identity the registry gives each kind. Equal identities pair first; then
// findings known by the nodes or links they cover (areas, stacked groups,
// one-way paths) pair with the one sharing most of them, so that a finding
// that only grew or shrank is that finding changed, never a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "checks/findings.h"

namespace nodetools {

// A meredian cell, as a crowded-cell finding reports it.
struct Cell {
  int32_t x, y;
  auto operator<=>(const Cell&) const = default;
};

struct FindingKey {
  int32_t family;              // the kind; every kind of area is one family
  bool overlap;                // pairs with a key sharing only some parts
  std::vector<int64_t> parts;  // sorted, without repeats: slots, the cell, or links
};

// The identity of a finding of `kind` over `slots` (in the finding's order,
// which a one-way path's links need) with the cell of a crowded cell.
// Without the cell, a crowded cell is known by its slots as a group is.
FindingKey IdentityKey(Kind kind, std::span<const int32_t> slots, std::optional<Cell> cell);
// The identity as far as a set of slots gives it (an accept entry's slots,
// a baseline entry without a cell or a path): equal sets, or for every kind
// but those known by their slots or link ends, the set sharing most slots.
FindingKey SlotSetKey(Kind kind, std::span<const int32_t> slots);
// The cell of a crowded-cell finding: that of its first node.
std::optional<Cell> CellOf(const Finding& finding);
// The identity of a finding, its slots as they are.
FindingKey IdentityKey(const Finding& finding);

inline constexpr std::size_t UNPAIRED = static_cast<std::size_t>(-1);

// For each key of `after`, the index of the key of `before` it pairs with,
// or UNPAIRED. Keys left out (none) take no part; each key pairs once.
std::vector<std::size_t> PairKeys(std::span<const std::optional<FindingKey>> before,
                                  std::span<const std::optional<FindingKey>> after);

}  // namespace nodetools
