// The functions the review page calls in the WebAssembly build of its core:
// the changes between the maps of two of its cores, first the nodes' and
// links' (as soon as the maps are decoded), then the findings' (once both
// are checked).
#include <emscripten/emscripten.h>

#include <cstdint>

#include "page_core/page_review.h"
#include "wasm/core_host.h"

using nodetools::CoreHost;

extern "C" {

// Finds the changes from the old map's core to the new one's, matched with
// `tolerance` and, when `by_position` is not 0, by position, and keeps them
// in the new one's host; sets its text to `diff --json`'s object without
// the findings' members; answers its size.
EMSCRIPTEN_KEEPALIVE int32_t core_review(CoreHost* old_host, CoreHost* new_host, double tolerance,
                                         int32_t by_position) {
  const nodetools::DiffOptions options{tolerance, by_position != 0};
  new_host->review = nodetools::ReviewChanges(old_host->core, new_host->core, options);
  new_host->text = nodetools::ReviewChangesJson(old_host->core, new_host->core, *new_host->review);
  return static_cast<int32_t>(new_host->text.size());
}

// After core_review and a check of both maps: sets the new map's core's
// text to the findings fixed, new and changed, as one object of
// `diff --json`'s last three members; answers its size (0 before core_review).
EMSCRIPTEN_KEEPALIVE int32_t core_review_findings(CoreHost* old_host, CoreHost* new_host) {
  new_host->text = new_host->review ? nodetools::ReviewFindingsJson(old_host->core, new_host->core, *new_host->review)
                                    : std::string();
  return static_cast<int32_t>(new_host->text.size());
}

}  // extern "C"
