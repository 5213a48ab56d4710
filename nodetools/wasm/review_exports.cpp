// The function the review page calls in the WebAssembly build of its core:
// the changes between the maps of two of its cores.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "page_core/page_review.h"
#include "wasm/core_host.h"

using nodetools::CoreHost;

extern "C" {

// Sets the new map's core's text to what `diff --json` gives for the two
// maps (both checked), matched with `tolerance` and, when `by_position` is
// not 0, by position; answers its size.
EMSCRIPTEN_KEEPALIVE int32_t core_review(CoreHost* old_host, CoreHost* new_host, double tolerance,
                                         int32_t by_position) {
  const nodetools::DiffOptions options{tolerance, by_position != 0};
  new_host->text = nodetools::ReviewJson(old_host->core, new_host->core, options);
  return static_cast<int32_t>(new_host->text.size());
}

}  // extern "C"
