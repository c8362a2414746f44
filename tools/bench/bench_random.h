// A small seeded generator for the benchmark board. The standard library's
// distributions differ between implementations, so the board would differ by
// compiler; this one gives the same bytes everywhere for the same seed.
#pragma once

#include <cstdint>

namespace vuno::bench {

class BenchRandom {
 public:
  explicit BenchRandom(uint64_t seed) : state_(seed) {}

  // Two seeds give unrelated streams, so each area can have its own.
  BenchRandom(uint64_t seed, uint64_t stream) : state_(Mix(seed) ^ Mix(stream + 0x51ED2701)) {}

  uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ull;
    return Mix(state_);
  }

  // Uniform in [0, bound); bound > 0. The slight bias of the modulo does not
  // matter for test data.
  uint64_t Below(uint64_t bound) { return Next() % bound; }

  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  uint64_t state_;
};

}  // namespace vuno::bench
