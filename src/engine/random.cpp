#include "engine/random.h"

namespace kresmar {

void Random::Seed(std::uint64_t seed) {
  // splitmix64 fills the state. It is a bijection of its counter, so four
  // consecutive outputs are never all zero, which xoshiro must not start
  // from.
  seed_ = seed;
  draws_ = 0;
  std::uint64_t x = seed;
  for (auto& word : state_) {
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = z ^ (z >> 31);
  }
}

}  // namespace kresmar
