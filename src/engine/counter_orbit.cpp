#include "engine/counter_orbit.h"

#include <algorithm>
#include <numeric>

#include "engine/render_pass.h"
#include "pass_table_set.h"

namespace kresmar {

CounterOrbit::CounterOrbit(float start, float increment, std::uint64_t passes)
    : start_(start), increment_(increment) {
  if (passes == 0) return;
  constexpr int kGrid = PassTableSet::kGridValues;
  // The pass after which each index was first held (0: not yet).
  std::vector<std::uint32_t> firstAfter(kGrid, 0);
  float counter = start;
  for (std::uint64_t pass = 1;; ++pass) {
    counter = AdvanceCounter(counter, increment);
    const int k = PassTableSet::GridIndex(counter);
    if (k < 0) {
      // AdvanceCounter ends on the grid; should it ever not, the orbit
      // stops here and After steps on from its end.
      return;
    }
    if (firstAfter[k] != 0) {
      tail_ = firstAfter[k] - 1;
      cycle_ = pass - firstAfter[k];
      return;
    }
    if (pass > passes) return;  // a render of `passes` passes needs no more
    firstAfter[k] = static_cast<std::uint32_t>(pass);
    indexes_.push_back(k);
  }
}

float CounterOrbit::After(std::uint64_t n) const {
  if (n == 0) return start_;
  const std::uint64_t known = indexes_.size();
  if (n > known && cycle_ != 0) n = tail_ + 1 + (n - tail_ - 1) % cycle_;
  if (n <= known) return PassTableSet::GridValue(indexes_[n - 1]);
  // Beyond what was followed: step on from the last known value.
  float counter = known == 0 ? start_ : PassTableSet::GridValue(indexes_[known - 1]);
  for (std::uint64_t pass = known; pass < n; ++pass) counter = AdvanceCounter(counter, increment_);
  return counter;
}

bool SameOrbit(float start, float a, float b) {
  if (a == b) return true;
  const CounterOrbit orbit(start, a, ~std::uint64_t{0});
  if (!orbit.Closed()) return false;
  // The next value depends on the value alone, so agreeing over the tail
  // and one whole cycle of `a`, and on the step that closes it, the two
  // agree at every value `a` holds, and so for ever.
  float counter = start;
  for (std::uint64_t n = 1; n <= orbit.Tail() + orbit.Cycle() + 1; ++n) {
    counter = AdvanceCounter(counter, b);
    if (counter != orbit.After(n)) return false;
  }
  return true;
}

std::optional<JointRepeat> JointRepeatOf(const CounterOrbit& first, const CounterOrbit& second) {
  if (!first.Closed() || !second.Closed()) return std::nullopt;
  // Both cycles are at most 360000 passes, so their least common multiple
  // fits.
  return JointRepeat{std::max(first.Tail(), second.Tail()),
                     std::lcm(first.Cycle(), second.Cycle())};
}

}  // namespace kresmar
