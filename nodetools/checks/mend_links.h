// The links that mend one finding as `fix --bridges --only` adds them, for
// fix and the page's Apply alike.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "checks/findings.h"

namespace nodetools {

// The suggested links of the mendable findings of `report`: all of them, or
// those of the finding holding `only` and of every finding its links lead
// through (a link into another piece needs that piece's own mend); each
// once, by their ends.
std::vector<SuggestedLink> MendLinksOf(const MapReport& report, std::optional<int32_t> only);

}  // namespace nodetools
