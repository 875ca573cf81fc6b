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

}  // namespace kresmar
