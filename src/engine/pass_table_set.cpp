#include "pass_table_set.h"

#include <cstring>
#include <type_traits>

#include "engine/render_pass.h"

namespace kresmar {

PassTableSet::Counter PassTableSet::StepOtherwise(int which, float counter, float increment) {
  Steps& steps = steps_[which];
  const int k = Bits(counter) == steps.lastBits ? steps.lastIndex : GridIndex(counter);
  if (k >= 0 && !next_ && !nextTried_) {
    nextTried_ = true;
    next_ = Allocate<std::uint32_t>(kGridValues);
  }
  if (k < 0 || !next_) {
    const float next = AdvanceCounter(counter, increment);
    return {next, GridIndex(next)};
  }
  if (Bits(increment) != steps.incrementBits || steps.generation == 0) {
    steps.incrementBits = Bits(increment);
    if (++steps.generation == kGenerations) {
      std::memset(next_.get(), 0, sizeof(std::uint32_t) * kGridValues);
      steps.generation = 1;
    }
    steps.tag = ((steps.generation << 1) | static_cast<std::uint32_t>(which)) << kIndexBits;
  }
  const std::uint32_t tag = steps.tag;
  std::uint32_t& entry = next_[k];
  int nextIndex;
  if ((entry & ~kIndexMask) == tag && (entry & kIndexMask) != 0) {
    nextIndex = static_cast<int>(entry & kIndexMask) - 1;
  } else {
    // AdvanceCounter always ends on the grid.
    nextIndex = GridIndex(AdvanceCounter(GridValue(k), increment));
    if (nextIndex < 0) return {AdvanceCounter(counter, increment), -1};
    entry = tag | static_cast<std::uint32_t>(nextIndex + 1);
  }
  return Stepped(which, nextIndex);
}

void PassTableSet::AllocateNow(bool trig, bool scheme3) {
  const auto written = [](auto& table, bool& tried, std::size_t count) {
    if (!table && !tried) {
      tried = true;
      using T = std::remove_reference_t<decltype(table[0])>;
      table = Allocate<T>(count);
      if (table) {
        // A write to each page, which the compiler may not leave out (it
        // would make a plain malloc and memset a calloc, whose pages come
        // zero-mapped).
        auto* bytes = reinterpret_cast<volatile unsigned char*>(table.get());
        const std::size_t size = count * sizeof(T);
        for (std::size_t at = 0; at < size; at += 4096) bytes[at] = 0;
      }
    }
  };
  written(next_, nextTried_, kGridValues);
  if (trig) written(trig_, trigTried_, kGridValues);
  if (scheme3) written(scheme3_, scheme3Tried_, kGridValues);
}

void PassTableSet::FillTrig(formula::SinCos& entry, float counter) {
  // Side by side, so that the compiler may take both in one sincos call.
  const double value = counter;
  entry.sin = std::sin(value);
  entry.cos = std::cos(value);
}

SharedTableSet::SharedTableSet(const float start[2], const float increment[2], bool trig) {
  if (trig) trig_ = PassTableSet::Allocate<formula::SinCos>(PassTableSet::kGridValues);
  for (int which = 0; which < 2; ++which) {
    incrementBits_[which] = PassTableSet::Bits(increment[which]);
    auto& next = next_[which];
    next = PassTableSet::Allocate<std::uint32_t>(PassTableSet::kGridValues);
    // The orbit: from the start (on the grid or not) until a value comes
    // round again; after the first step every value is on the grid.
    float value = start[which];
    int k = PassTableSet::GridIndex(value);
    std::uint64_t steps = 0;
    for (;;) {
      if (k >= 0 && trig_) {
        formula::SinCos& entry = trig_[k];
        if (entry.sin == 0 && entry.cos == 0) PassTableSet::FillTrig(entry, value);
      }
      if (k >= 0 && next && next[k] != 0) break;  // round again
      const float after = AdvanceCounter(value, increment[which]);
      const int n = PassTableSet::GridIndex(after);
      ++steps;
      if (n < 0 || steps > PassTableSet::kGridValues + 1) break;  // never so
      if (k >= 0 && next) next[k] = static_cast<std::uint32_t>(n + 1);
      value = after;
      k = n;
      if (!next && steps > PassTableSet::kGridValues) break;
    }
    orbitSteps_[which] = steps;
  }
}

SharedTableSet::Counter SharedTableSet::StepOff(TableCursor& cursor, int which, float counter,
                                                float increment) const {
  const float value = AdvanceCounter(counter, increment);
  const int index = PassTableSet::GridIndex(value);
  cursor.lastBits[which] = PassTableSet::Bits(value);
  cursor.lastIndex[which] = index;
  return {value, index};
}

}  // namespace kresmar
