#include "engine/pass_tables.h"

#include "engine/render_pass.h"

namespace kresmar {

PassTables& PassTables::ForThisThread() {
  thread_local PassTables tables;
  return tables;
}

PassTables::Counter PassTables::Step(int which, float counter, float increment) {
  Steps& steps = steps_[which];
  const int k = Bits(counter) == steps.lastBits ? steps.lastIndex : GridIndex(counter);
  if (k >= 0 && !steps.next && !steps.tried) {
    steps.tried = true;
    steps.next = Allocate<std::uint64_t>(kGridValues);
  }
  if (k < 0 || !steps.next) {
    const float next = AdvanceCounter(counter, increment);
    return {next, GridIndex(next)};
  }
  const std::uint64_t key = static_cast<std::uint64_t>(Bits(increment)) << 32;
  std::uint64_t& entry = steps.next[k];
  int nextIndex;
  if ((entry & 0xFFFFFFFF00000000u) == key && (entry & 0xFFFFFFFFu) != 0) {
    nextIndex = static_cast<int>(entry & 0xFFFFFFFFu) - 1;
  } else {
    // AdvanceCounter always ends on the grid.
    nextIndex = GridIndex(AdvanceCounter(GridValue(k), increment));
    if (nextIndex < 0) return {AdvanceCounter(counter, increment), -1};
    entry = key | static_cast<std::uint64_t>(nextIndex + 1);
  }
  const float next = GridValue(nextIndex);
  steps.lastBits = Bits(next);
  steps.lastIndex = nextIndex;
  return {next, nextIndex};
}

void PassTables::FillTrig(formula::SinCos& entry, float counter) {
  // Side by side, so that the compiler may take both in one sincos call.
  const double value = counter;
  entry.sin = std::sin(value);
  entry.cos = std::cos(value);
}

}  // namespace kresmar
