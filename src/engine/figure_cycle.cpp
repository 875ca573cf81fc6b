#include "engine/figure_cycle.h"

#include <numeric>

#include "engine/render_pass.h"

namespace kresmar {

CounterOrbit OrbitOfCounter(float start, float increment) {
  // Brent's search: the period first, by a runner that waits at powers of
  // two for the other to catch up; then the tail, by two runners that far
  // apart. The values are never NaN, so == finds every repeat. A counter
  // takes at most 360001 values (the grid and its start), so this ends
  // within a few million steps.
  const auto next = [increment](float value) { return AdvanceCounter(value, increment); };
  std::uint64_t power = 1;
  std::uint64_t period = 1;
  float waiting = start;
  float runner = next(start);
  while (waiting != runner) {
    if (power == period) {
      waiting = runner;
      power *= 2;
      period = 0;
    }
    runner = next(runner);
    ++period;
  }
  float behind = start;
  float ahead = start;
  for (std::uint64_t i = 0; i < period; ++i) ahead = next(ahead);
  std::uint64_t tail = 0;
  while (behind != ahead) {
    behind = next(behind);
    ahead = next(ahead);
    ++tail;
  }
  return {tail, period};
}

CounterOrbit OrbitOfCounters(float start1, float increment1, float start2, float increment2) {
  const CounterOrbit first = OrbitOfCounter(start1, increment1);
  const CounterOrbit second = OrbitOfCounter(start2, increment2);
  return {first.tail > second.tail ? first.tail : second.tail,
          std::lcm(first.period, second.period)};
}

}  // namespace kresmar
