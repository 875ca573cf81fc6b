// What a render pass keeps from pass to pass: the counters' steps and the
// sines and cosines of their values, and colour scheme 3's components of the
// values the counters give. Whoever runs passes owns a set and hands it to
// every pass (the window one, each of the renderer's workers one), so that
// what a pass costs never depends on what ran before it elsewhere. A set is
// used by one thread at a time; what it holds is the engine's own
// (pass_table_set.h beside the engine's sources) and never changes a result.
#pragma once

#include <memory>

namespace kresmar {

class PassTableSet;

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

}  // namespace kresmar
