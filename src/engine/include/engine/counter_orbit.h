// The values a counter goes through, pass after pass, with a fixed
// increment.
//
// After its first step a counter only holds values of its grid of 360000
// (the grid of the pass tables), and its next value depends on its value
// alone.
// So the values after pass 1, 2, ... run through a tail and then a cycle
// that repeats for ever, both found within 360001 steps (a few
// milliseconds). The counter after any number of passes is then a look-up.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kresmar {

// The values a counter holds after its first step: 0, 0.001, ..., 359.999.
inline constexpr int kCounterGridValues = 360000;
// Steps that close any counter's orbit: one more than the grid's values.
inline constexpr std::uint64_t kOrbitCloses = kCounterGridValues + 1;

class CounterOrbit {
 public:
  // The counter from `start` (any float, on the grid or not) stepped by
  // AdvanceCounter with `increment`, followed for at most `passes` passes:
  // no further than a render of that many passes needs.
  CounterOrbit(float start, float increment, std::uint64_t passes);

  // The counter after `n` passes (0: the start): a look-up for n up to the
  // passes given and, once the cycle is found, for any n.
  float After(std::uint64_t n) const;

  // Whether the cycle was found within the passes given.
  bool Closed() const { return cycle_ != 0; }
  // Passes before the cycle: for every n > Tail(), the counter after n +
  // Cycle() passes is the counter after n passes. Only when Closed().
  std::uint64_t Tail() const { return tail_; }
  std::uint64_t Cycle() const { return cycle_; }

 private:
  float start_;
  float increment_;
  // The grid index after pass i + 1: the tail and one cycle, or as far as
  // the passes go.
  std::vector<std::int32_t> indexes_;
  std::uint64_t tail_ = 0;
  std::uint64_t cycle_ = 0;
};

// Whether a counter from `start` goes through the very same values, pass
// after pass and for ever, with increment `a` as with `b`: an increment that
// differs only below the counters' grid (0.01 against 0.010000001) moves
// the counter alike. Both orbits are finite, so this is exact; it takes a
// few milliseconds when the increments differ.
bool SameOrbit(float start, float a, float b);

// The tail and the cycle of both counters together: after Tail() passes,
// both are back where they were every Cycle() passes. Empty when either
// orbit is not closed.
struct JointRepeat {
  std::uint64_t tail = 0;
  std::uint64_t cycle = 0;
};
std::optional<JointRepeat> JointRepeatOf(const CounterOrbit& first, const CounterOrbit& second);

}  // namespace kresmar
