// What a render pass keeps from pass to pass: the counters' steps and the
// sines and cosines of their values, and colour scheme 3's components of the
// values the counters give. Whoever runs passes owns a set and hands it to
// every pass (the window one, each of the renderer's workers one), so that
// what a pass costs never depends on what ran before it elsewhere. A set is
// used by one thread at a time; what it holds is the engine's own
// (pass_table_set.h beside the engine's sources) and never changes a result.
#pragma once

#include <cstdint>
#include <memory>

namespace kresmar {

class PassTableSet;
class SharedTableSet;
struct DrawingParams;
struct PassInputs;
struct RenderState;

class PassTables {
 public:
  PassTables();
  ~PassTables();
  PassTables(const PassTables&) = delete;
  PassTables& operator=(const PassTables&) = delete;
  PassTables(PassTables&&) noexcept;
  PassTables& operator=(PassTables&&) noexcept;

  // The tables, for the engine's passes; a set moved from gets new ones.
  PassTableSet& Set() {
    if (!set_) Renew();
    return *set_;
  }

 private:
  void Renew();

  std::unique_ptr<PassTableSet> set_;
};

// One set of tables for all the threads that run the passes of one render
// (the renderer's workers): filled at once for the render's counters before
// the threads start, then only read, by all of them at once. Where a
// thread's counters stood is its own, in a TableCursor. What the tables
// hold never changes a result.
class SharedPassTables {
 public:
  // For up to `passes` passes with these inputs from this start (the
  // parameters and the counters before the first pass).
  SharedPassTables(const PassInputs& inputs, const DrawingParams& params, const RenderState& state,
                   std::uint64_t passes);
  ~SharedPassTables();
  SharedPassTables(const SharedPassTables&) = delete;
  SharedPassTables& operator=(const SharedPassTables&) = delete;

  const SharedTableSet& Set() const { return *set_; }

 private:
  std::unique_ptr<SharedTableSet> set_;
};

// A thread's own part of reading SharedPassTables: the value each counter
// was last given and its index on the grid.
struct TableCursor {
  std::uint32_t lastBits[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  int lastIndex[2] = {-1, -1};
};

}  // namespace kresmar
