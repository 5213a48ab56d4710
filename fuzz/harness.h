// Helpers shared by the fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>

// The tools print their reports on standard output; the fuzzer only needs
// them formatted, not shown, so standard output goes to /dev/null once.
inline void QuietStandardOutput() {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

// A broken invariant is a finding: abort so that libFuzzer keeps the input.
// tools/fuzz.sh drops the targets' standard error (-close_fd_mask=2), so the
// message shows when the kept input is run again by hand.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
