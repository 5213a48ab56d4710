// The node that depths are measured from (draw's and view's --from), as the
// pictures and the page take it.
#pragma once

#include <cstdint>

namespace nodetools {

struct StartNode {
  int32_t slot;
  bool from_position;  // chosen as the nearest node to a position
};

}  // namespace nodetools
