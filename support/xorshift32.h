// xorshift32: a tiny random sequence with a fixed seed, the same on every
// platform, for generated maps that must not change between runs.
#pragma once

#include <cstdint>

struct Xorshift32 {
  uint32_t state;

  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};
