// The sines and cosines of the values the counters hold, kept once worked
// out.
//
// A counter only ever holds the floats nearest to the multiples of 0.001
// from 0 to 359.999 (AdvanceCounter), so a figure takes the same values turn
// after turn. The table keeps the sine and the cosine of each such value
// from the first pass that asks for it on. They are std::sin and std::cos of
// that very float, so every formula gives the same bits as with a call of
// its own. One table per thread (5.8 MB), made by the first pass of the
// thread that needs one; a value off the grid, or a table that cannot be
// had, is worked out on the spot.
#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/formula_eval.h"

namespace kresmar {

class CounterTrigTable {
 public:
  static constexpr int kValues = 360000;  // 0, 0.001, ..., 359.999

  static CounterTrigTable& ForThisThread();

  // The sine and the cosine of `counter` as far as asked for (from the
  // table, both are known).
  formula::SinCos Of(float counter, bool wantSin, bool wantCos) {
    if (!wantSin && !wantCos) return {};
    const double scaled = static_cast<double>(counter) * 1000;
    if (scaled >= 0 && scaled < kValues) {  // not NaN
      const int k = static_cast<int>(scaled + 0.5);
      // The value a counter holds for k thousandths (AdvanceCounter).
      if (k < kValues && static_cast<float>(k * 0.001) == counter) {
        if (formula::SinCos* entries = Entries()) {
          formula::SinCos& entry = entries[k];
          // A sine and a cosine are never both 0: such an entry is not
          // worked out yet.
          if (entry.sin == 0 && entry.cos == 0) Fill(entry, counter);
          return entry;
        }
      }
    }
    return formula::SinCosOf(counter, wantSin, wantCos);
  }

 private:
  formula::SinCos* Entries() {
    if (!entries_ && !tried_) Allocate();
    return entries_.get();
  }
  void Allocate();
  static void Fill(formula::SinCos& entry, float counter);

  struct Free {
    void operator()(formula::SinCos* entries) const { std::free(entries); }
  };
  // Zero-filled memory, which the system hands out page by page as the
  // counters come to them.
  std::unique_ptr<formula::SinCos[], Free> entries_;
  bool tried_ = false;
};

}  // namespace kresmar
