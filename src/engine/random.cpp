#include "engine/random.h"

#include <array>
#include <bit>
#include <vector>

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

namespace {

// A 256-bit state as four words, and a linear map of such states over GF(2)
// as its 256 columns: column i is the image of the state with only bit i set.
using State = std::array<std::uint64_t, 4>;
using Matrix = std::array<State, 256>;

State Apply(const Matrix& m, const State& v) {
  State out{};
  for (int i = 0; i < 256; ++i) {
    if ((v[i / 64] >> (i % 64)) & 1u) {
      for (int w = 0; w < 4; ++w) out[w] ^= m[i][w];
    }
  }
  return out;
}

// a times b. Each column of b is a state that a maps; a's columns are
// first combined eight at a time, every XOR of each group of eight worked
// out once, so that a state takes 32 look-ups instead of 256 tests.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  std::vector<State> combined(32 * 256);
  for (int group = 0; group < 32; ++group) {
    State* table = &combined[static_cast<std::size_t>(group) * 256];
    table[0] = State{};
    for (int bits = 1; bits < 256; ++bits) {
      const State& rest = table[bits & (bits - 1)];
      const State& column =
          a[static_cast<std::size_t>(group) * 8 +
            static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(bits)))];
      for (int w = 0; w < 4; ++w) table[bits][w] = rest[w] ^ column[w];
    }
  }
  Matrix out;
  for (int i = 0; i < 256; ++i) {
    State sum{};
    for (int group = 0; group < 32; ++group) {
      const unsigned byte = (b[i][group / 8] >> (group % 8 * 8)) & 0xFFu;
      const State& part = combined[static_cast<std::size_t>(group) * 256 + byte];
      for (int w = 0; w < 4; ++w) sum[w] ^= part[w];
    }
    out[i] = sum;
  }
  return out;
}

}  // namespace

void Random::Skip(std::uint64_t count) {
  draws_ += count;
  // Short skips step; long ones raise the one-step map to the power count.
  if (count < 4096) {
    for (std::uint64_t i = 0; i < count; ++i) Advance(state_);
    return;
  }
  Matrix power;
  for (int i = 0; i < 256; ++i) {
    std::uint64_t basis[4] = {};
    basis[i / 64] = std::uint64_t{1} << (i % 64);
    Advance(basis);
    power[i] = {basis[0], basis[1], basis[2], basis[3]};
  }
  State state = {state_[0], state_[1], state_[2], state_[3]};
  for (; count != 0; count >>= 1) {
    if (count & 1u) state = Apply(power, state);
    if (count > 1) power = Multiply(power, power);
  }
  for (int w = 0; w < 4; ++w) state_[w] = state[w];
}

RandomJump::RandomJump(std::uint64_t count) : count_(count) {
  // The one-step map raised to the power `count` by squaring, starting
  // from the identity.
  Matrix power;
  for (int i = 0; i < 256; ++i) {
    std::uint64_t basis[4] = {};
    basis[i / 64] = std::uint64_t{1} << (i % 64);
    columns_[i] = {basis[0], basis[1], basis[2], basis[3]};
    Random::Advance(basis);
    power[i] = {basis[0], basis[1], basis[2], basis[3]};
  }
  for (; count != 0; count >>= 1) {
    if (count & 1u) columns_ = Multiply(power, columns_);
    if (count > 1) power = Multiply(power, power);
  }
}

void RandomJump::Apply(Random& random) const {
  const State state = kresmar::Apply(
      columns_, {random.state_[0], random.state_[1], random.state_[2], random.state_[3]});
  for (int w = 0; w < 4; ++w) random.state_[w] = state[w];
  random.draws_ += count_;
}

}  // namespace kresmar
