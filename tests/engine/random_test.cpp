/*
 * Checks that moving a random sequence ahead by a count leaves it where drawing that many numbers
 * would, in the numbers that follow as well as in the count of draws. Random::Skip is compared
 * with plain drawing, and RandomJump in turn with Skip, which allows counts too long to draw.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kresmar {
namespace {

TEST(Random, SkipMovesOnAsDrawingDoes) {
  // Both ways a skip goes: stepping, and the jump of long skips.
  for (const std::uint64_t count : {0ull, 1ull, 1000ull, 4096ull, 1'000'003ull}) {
    SCOPED_TRACE(count);
    Random drawn(42);
    for (std::uint64_t i = 0; i < count; ++i) drawn.Next();
    Random skipped(42);
    skipped.Skip(count);
    EXPECT_EQ(skipped.Draws(), count);
    EXPECT_EQ(drawn.Draws(), count);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(skipped.Next(), drawn.Next());
  }
  // Skips add up, however long.
  Random once(7);
  // 3 << 61 equals (1 << 61) + (1 << 62) and still fits 64 bits, so one skip must match the two
  // below.
  once.Skip(3ull << 61);
  Random twice(7);
  twice.Skip(1ull << 61);
  twice.Skip(1ull << 62);
  EXPECT_EQ(once.Next(), twice.Next());
  EXPECT_EQ(once.Draws(), (3ull << 61) + 1);

  Random drawn(42);
  drawn.Next();
  drawn.Seed(42);
  EXPECT_EQ(drawn.Draws(), 0u);
  EXPECT_EQ(drawn.SeedUsed(), 42u);
}

TEST(RandomJump, MovesOnAsSkipDoes) {
  for (const std::uint64_t count :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{4095}, std::uint64_t{4096},
        std::uint64_t{65536 * 3}, std::uint64_t{123456789012345}}) {
    SCOPED_TRACE(count);
    const RandomJump jump(count);
    EXPECT_EQ(jump.Count(), count);
    Random jumped(2024);
    jumped.Next();  // from a place other than the start
    Random skipped = jumped;
    // A jump is built once and applied repeatedly, so applying it must not use it up.
    for (int use = 0; use < 3; ++use) {
      jump.Apply(jumped);
      skipped.Skip(count);
      ASSERT_EQ(jumped.Draws(), skipped.Draws());
      for (int i = 0; i < 4; ++i) ASSERT_EQ(jumped.Next(), skipped.Next()) << "use " << use;
    }
  }
}

}  // namespace
}  // namespace kresmar
