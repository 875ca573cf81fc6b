// Where the counters' values start to repeat. A counter steps over a grid of
// thousandths below 360, so from any start it falls into a cycle after a
// tail of passes; both counters together repeat with the least common
// multiple of their periods, once the longer tail is behind them. Plain C++.
#pragma once

#include <cstdint>

namespace kresmar {

// Passes before the cycle begins and passes of one cycle: the value after
// `tail + period + n` passes is that after `tail + n` passes, for every n,
// and neither number can be smaller.
struct CounterOrbit {
  std::uint64_t tail = 0;
  std::uint64_t period = 1;
  bool operator==(const CounterOrbit&) const = default;
};

// The orbit of one counter that starts at `start` and advances by
// `increment` on every pass (AdvanceCounter).
CounterOrbit OrbitOfCounter(float start, float increment);

// The orbit of both counters together: the longer tail, and the least
// common multiple of the periods (at most about 1.3e11 passes).
CounterOrbit OrbitOfCounters(float start1, float increment1, float start2, float increment2);

}  // namespace kresmar
