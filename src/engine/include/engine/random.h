// The program's one pseudo-random sequence, uniform in [0, 1).
#pragma once

#include <array>
#include <cstdint>

namespace kresmar {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }

  // Starts the sequence afresh from `seed`; the count of draws goes back to 0.
  void Seed(std::uint64_t seed);

  // The seed the sequence started from, and how many numbers were drawn
  // since: together they say where the sequence stands.
  std::uint64_t SeedUsed() const { return seed_; }
  std::uint64_t Draws() const { return draws_; }

  // Moves on by `count` numbers, as `count` calls of Next() would, in a
  // time that grows with the number of digits of `count`, not with `count`.
  void Skip(std::uint64_t count);

  // Next number of the sequence, uniform in [0, 1).
  double Next() { return static_cast<double>(Step() >> 11) * 0x1.0p-53; }

 private:
  friend class RandomJump;

  // One step of the generator; its 64-bit output.
  std::uint64_t Step() {
    ++draws_;
    // xoshiro256**: fast, and good enough for scattering points.
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    Advance(state_);
    return result;
  }

  // The generator's state transition. It is linear over GF(2), which is
  // what lets Skip jump ahead.
  static void Advance(std::uint64_t (&s)[4]) {
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
  }

  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t state_[4]{};
  std::uint64_t seed_ = 0;
  std::uint64_t draws_ = 0;
};

// A jump of the sequence by a fixed number of draws, worked out once (it
// takes as long as one long Skip) and then taken in about a microsecond:
// for a render that starts its workers one stride apart.
class RandomJump {
 public:
  explicit RandomJump(std::uint64_t count);

  std::uint64_t Count() const { return count_; }

  // Moves `random` on by Count() numbers, exactly as random.Skip(Count()).
  void Apply(Random& random) const;

 private:
  // The generator's state map raised to the power Count(), over GF(2): its
  // 256 columns, column i the image of the state with only bit i set.
  std::array<std::array<std::uint64_t, 4>, 256> columns_;
  std::uint64_t count_;
};

}  // namespace kresmar
