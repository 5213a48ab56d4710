// xorshift32: the one random sequence of the generated maps and the test
// data; fixed seeds give the same numbers on every platform, so nothing
// generated changes between runs.
#pragma once

#include <cstdint>

struct Xorshift32 {
  uint32_t state;  // never 0

  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }

  // lo to hi inclusive, uniform enough for test data (hi - lo below 2^32 - 1).
  int32_t Between(int32_t lo, int32_t hi) {
    const auto range = static_cast<uint32_t>(int64_t{hi} - lo + 1);
    return static_cast<int32_t>(lo + int64_t{Next() % range});
  }

  bool OneIn(int32_t n) { return Between(1, n) == 1; }
};

// A sequence from a small seed (1, 2, 3 ...) whose first numbers already
// look random: the seed is spread over all 32 bits.
inline Xorshift32 SeededXorshift32(uint32_t seed) {
  const uint32_t state = (seed + 1) * 0x9E3779B9u;
  return {state != 0 ? state : 1u};
}
