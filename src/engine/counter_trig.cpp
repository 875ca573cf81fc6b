#include "engine/counter_trig.h"

#include <cstdlib>

namespace kresmar {

CounterTrigTable& CounterTrigTable::ForThisThread() {
  thread_local CounterTrigTable table;
  return table;
}

void CounterTrigTable::Allocate() {
  tried_ = true;
  // Without memory every value is worked out on the spot.
  entries_.reset(static_cast<formula::SinCos*>(std::calloc(kValues, sizeof(formula::SinCos))));
}

void CounterTrigTable::Fill(formula::SinCos& entry, float counter) {
  // Side by side, so that the compiler may take both in one sincos call.
  const double value = counter;
  entry.sin = std::sin(value);
  entry.cos = std::cos(value);
}

}  // namespace kresmar
