// Where a meredian cell lies: cell c of either axis spans the world
// coordinates from MeredianCellStart(c) to MeredianCellStart(c + 1), as
// VectorToMeredian rounds a coordinate into it.
#pragma once

#include <cstdint>

namespace nodetools {

constexpr double MeredianCellStart(int32_t cell) { return 256.0 * cell - 8192.0 - 0.5; }

}  // namespace nodetools
