// The tables behind PassTables (engine/pass_tables.h): what a render pass
// keeps from pass to pass.
//
// A counter only ever holds the floats nearest to the multiples of 0.001
// from 0 to 359.999 (AdvanceCounter): its grid of 360000 values, index k for
// k thousandths. The next value is a function of the index and the
// increment, so it is kept per index, with the increment it was worked out
// for; the sine and the cosine of each value are kept by index too. All of
// them are what AdvanceCounter, std::sin and std::cos give for that very
// float, so every result is the same, bit for bit, as without the tables.
// The tables are made by the first pass that needs them and filled as the
// counters come to their values: about 11 MB of zero-filled memory per set,
// of which the system hands out only the pages a figure
// comes to (nearly all of them with the start-up increments, since C1 runs
// through the whole turn). A counter off the grid, or a table that cannot
// be had, is worked out on the spot. A set is used by one thread at a time.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/counter_orbit.h"
#include "engine/pass_tables.h"
#include "formula_eval.h"

namespace kresmar {

class SharedTableSet;

class PassTableSet {
 public:
  static constexpr int kGridValues = kCounterGridValues;  // 0, 0.001, ..., 359.999

  PassTableSet() = default;
  PassTableSet(const PassTableSet&) = delete;
  PassTableSet& operator=(const PassTableSet&) = delete;

  // The float a counter holds for k thousandths.
  static float GridValue(int k) { return static_cast<float>(k * 0.001); }

  // The index of a counter's value on the grid, or -1 (also for -0).
  static int GridIndex(float counter) {
    const double scaled = static_cast<double>(counter) * 1000;
    if (!(scaled >= 0 && scaled < kGridValues)) return -1;  // NaN too
    const int k = static_cast<int>(scaled + 0.5);
    return k < kGridValues && Bits(GridValue(k)) == Bits(counter) ? k : -1;
  }

  // Allocates the tables now, those for the sines and cosines and for
  // colour scheme 3 only when asked for, and writes every page of them.
  // For a set used among other threads: a page first read is the system's
  // shared zero page, and when a later write gives it a page of its own
  // every thread of the process has to drop the old mapping, which costs
  // far more than writing the page at once.
  void AllocateNow(bool trig, bool scheme3);

  // A counter's value and its index on the grid (-1: off it).
  struct Counter {
    float value;
    int index;
  };

  // AdvanceCounter(counter, increment) of counter 0 (C1) or 1 (C2).
  Counter Step(int which, float counter, float increment) {
    // Nearly always the counter holds what the last step gave it, with the
    // same increment, and the step from there is known.
    const Steps& steps = steps_[which];
    if (Bits(counter) == steps.lastBits && Bits(increment) == steps.incrementBits &&
        steps.tag != 0) {
      const std::uint32_t entry = next_[steps.lastIndex];
      if ((entry & ~kIndexMask) == steps.tag && (entry & kIndexMask) != 0)
        return Stepped(which, static_cast<int>(entry & kIndexMask) - 1);
    }
    return StepOtherwise(which, counter, increment);
  }

  // The sine and the cosine of a counter as far as asked for (from the
  // table, both are known).
  formula::SinCos TrigOf(Counter counter, bool wantSin, bool wantCos) {
    if (!wantSin && !wantCos) return {};
    if (counter.index >= 0) {
      if (formula::SinCos* entries = Trig()) {
        formula::SinCos& entry = entries[counter.index];
        // A sine and a cosine are never both 0: such an entry is not
        // worked out yet.
        if (entry.sin == 0 && entry.cos == 0) FillTrig(entry, counter.value);
        return entry;
      }
    }
    return formula::SinCosOf(counter.value, wantSin, wantCos);
  }

  // Colour scheme 3's colour of a pass whose C1 is `c1` (formula::Scheme3
  // of the sines of x and y). The values come back with the counters, turn
  // after turn, so the scheme's two components are kept by C1's index, each
  // with the float whose sine it comes from; a value not found there is
  // worked out and takes the place of the one there. With the start-up
  // increments the figure repeats with every turn of C1, so each place keeps
  // its values from the second turn on, and the places are taken one after
  // the other as C1 runs.
  float Scheme3Of(Counter c1, float x, float y) {
    if (c1.index >= 0) {
      if (Scheme3Entry* entries = Scheme3Table()) {
        // The entries start as +0, whose sine (+0) gives the component 0.
        Scheme3Entry& entry = entries[c1.index];
        if (entry.xBits != Bits(x)) {
          entry.xBits = Bits(x);
          entry.red = Component(x);
        }
        if (entry.yBits != Bits(y)) {
          entry.yBits = Bits(y);
          entry.green = Component(y);
        }
        return formula::Scheme3Colour(entry.red, entry.green);
      }
    }
    return formula::Scheme3Colour(Component(x), Component(y));
  }

 private:
  friend class SharedTableSet;

  static std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

  struct Free {
    void operator()(void* memory) const { std::free(memory); }
  };
  // Zero-filled memory, which the system hands out page by page as the
  // counters come to it.
  template <typename T>
  using Table = std::unique_ptr<T[], Free>;
  template <typename T>
  static Table<T> Allocate(std::size_t count) {
    return Table<T>(static_cast<T*>(std::calloc(count, sizeof(T))));
  }

  // The counters' steps, both in one table by index. An entry holds the
  // next index plus 1 in its low kIndexBits bits and, above them, its tag:
  // which counter it is for and the generation of that counter's increment;
  // 0 is an entry not worked out yet. A new increment starts a new
  // generation, so the entries of the old one are never taken and need no
  // clearing (but when a counter's generations run out). The counters seldom
  // come to the same index with their own increments, so sharing the table
  // costs little and keeps the memory of a figure small.
  static constexpr int kIndexBits = 19;  // 2^19 > kGridValues
  static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
  static constexpr std::uint32_t kGenerations = 1u << (31 - kIndexBits);
  struct Steps {
    std::uint32_t incrementBits = 0;
    std::uint32_t generation = 0;  // 0: no increment yet
    std::uint32_t tag = 0;         // of the generation; 0 before the first
    // The value the counter was last given and its index, so that the next
    // pass need not look for it.
    std::uint32_t lastBits = 0;
    int lastIndex = 0;
  };

  // The steps that are not known yet, or not on the grid.
  Counter StepOtherwise(int which, float counter, float increment);

  // The counter now at `nextIndex` on the grid.
  Counter Stepped(int which, int nextIndex) {
    const float next = GridValue(nextIndex);
    steps_[which].lastBits = Bits(next);
    steps_[which].lastIndex = nextIndex;
    return {next, nextIndex};
  }

  formula::SinCos* Trig() {
    if (!trig_ && !trigTried_) {
      trigTried_ = true;
      trig_ = Allocate<formula::SinCos>(kGridValues);
    }
    return trig_.get();
  }
  static void FillTrig(formula::SinCos& entry, float counter);

  // A component lies within 0 to 250.
  static std::uint8_t Component(float value) {
    const double sine = std::sin(static_cast<double>(value));
    return static_cast<std::uint8_t>(formula::SchemeComponent(sine));
  }
  struct Scheme3Entry {
    std::uint32_t xBits;
    std::uint32_t yBits;
    std::uint8_t red;
    std::uint8_t green;
  };
  Scheme3Entry* Scheme3Table() {
    if (!scheme3_ && !scheme3Tried_) {
      scheme3Tried_ = true;
      scheme3_ = Allocate<Scheme3Entry>(kGridValues);
    }
    return scheme3_.get();
  }

  Steps steps_[2];
  Table<std::uint32_t> next_;
  bool nextTried_ = false;
  Table<formula::SinCos> trig_;
  bool trigTried_ = false;
  Table<Scheme3Entry> scheme3_;
  bool scheme3Tried_ = false;
};

// Tables for the passes of one render on several threads at once: filled
// before the threads start and only read while they run, so one set serves
// them all. For each counter, the next index of every value its orbit
// comes to from its start with its increment, each counter in a table of
// its own; the sines and cosines of those values; and colour scheme 3's
// components as a first turn of C1 leaves them. What a thread keeps of its
// own is a TableCursor (pass_tables.h): where its counters stood. A value
// the tables lack is worked out on the spot, so every result is the same,
// bit for bit, as without them.
class SharedTableSet {
 public:
  using Counter = PassTableSet::Counter;

  // The counters' orbits from `start` with `increment` (index 0: C1), and
  // their sines and cosines when `trig`. A table that cannot be had is
  // left out.
  SharedTableSet(const float start[2], const float increment[2], bool trig);
  SharedTableSet(const SharedTableSet&) = delete;
  SharedTableSet& operator=(const SharedTableSet&) = delete;

  // Colour scheme 3's table of a set that ran the passes of C1's first turn.
  void TakeScheme3(PassTableSet& filled) { scheme3_ = std::move(filled.scheme3_); }

  // Passes that take each counter through its whole orbit, start included.
  std::uint64_t OrbitPasses(int which) const { return orbitSteps_[which]; }

  // AdvanceCounter(counter, increment) of counter 0 (C1) or 1 (C2).
  Counter Step(TableCursor& cursor, int which, float counter, float increment) const {
    const int k = PassTableSet::Bits(counter) == cursor.lastBits[which]
                      ? cursor.lastIndex[which]
                      : PassTableSet::GridIndex(counter);
    if (k >= 0 && PassTableSet::Bits(increment) == incrementBits_[which] && next_[which]) {
      const std::uint32_t entry = next_[which][k];
      if (entry != 0) {
        const int next = static_cast<int>(entry) - 1;
        const float value = PassTableSet::GridValue(next);
        cursor.lastBits[which] = PassTableSet::Bits(value);
        cursor.lastIndex[which] = next;
        return {value, next};
      }
    }
    return StepOff(cursor, which, counter, increment);
  }

  formula::SinCos TrigOf(Counter counter, bool wantSin, bool wantCos) const {
    if (!wantSin && !wantCos) return {};
    if (counter.index >= 0 && trig_) {
      const formula::SinCos& entry = trig_[counter.index];
      // A sine and a cosine are never both 0: an entry not filled.
      if (!(entry.sin == 0 && entry.cos == 0)) return entry;
    }
    return formula::SinCosOf(counter.value, wantSin, wantCos);
  }

  float Scheme3Of(Counter c1, float x, float y) const {
    if (c1.index >= 0 && scheme3_) {
      // As in PassTableSet: an entry not filled is +0, whose component is 0.
      const PassTableSet::Scheme3Entry& entry = scheme3_[c1.index];
      const std::uint8_t red =
          entry.xBits == PassTableSet::Bits(x) ? entry.red : PassTableSet::Component(x);
      const std::uint8_t green =
          entry.yBits == PassTableSet::Bits(y) ? entry.green : PassTableSet::Component(y);
      return formula::Scheme3Colour(red, green);
    }
    return formula::Scheme3Colour(PassTableSet::Component(x), PassTableSet::Component(y));
  }

 private:
  Counter StepOff(TableCursor& cursor, int which, float counter, float increment) const;

  std::uint32_t incrementBits_[2] = {0, 0};
  std::uint64_t orbitSteps_[2] = {0, 0};
  // The next index plus 1 by index; 0: not on the orbit.
  PassTableSet::Table<std::uint32_t> next_[2];
  PassTableSet::Table<formula::SinCos> trig_;
  PassTableSet::Table<PassTableSet::Scheme3Entry> scheme3_;
};

}  // namespace kresmar
