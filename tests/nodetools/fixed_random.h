// Small fixed-seed generators for the tests' random maps: the same numbers
// on every platform, which the standard library's distributions are not.
#pragma once

#include <cstdint>

namespace test_random {

// Marsaglia's xorshift: `state` is the seed, never zero.
struct Xorshift {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  uint32_t Below(uint32_t bound) { return Next() % bound; }
};

// A linear congruential generator; `salt` keeps two tests' draws apart.
class Lcg {
 public:
  Lcg(uint32_t seed, uint32_t salt) : state_(seed * 2654435761u + salt) {}
  uint32_t Below(uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % n;
  }

 private:
  uint32_t state_;
};

}  // namespace test_random
