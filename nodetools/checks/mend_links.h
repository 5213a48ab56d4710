// The edits that mend one finding as `fix --bridges --only` makes them, for
// fix and the page's Apply alike.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "checks/findings.h"

namespace nodetools {

// The merges (made first) and links of a mend.
struct MendEdits {
  std::vector<SuggestedMerge> merges;
  std::vector<SuggestedLink> links;
};

// The suggested merges and links of the mendable findings of `report`: all
// of them, or those of the finding holding `only` and of every finding its
// merges and links lead through (a link into another piece needs that
// piece's own mend); each once, by their slots.
MendEdits MendEditsOf(const MapReport& report, std::optional<int32_t> only);

}  // namespace nodetools
