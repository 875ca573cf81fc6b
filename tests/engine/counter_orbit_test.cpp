// A counter's values pass by pass, and where the two counters together
// come back to a value they had.
#include "engine/counter_orbit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/render_pass.h"

namespace kresmar {
namespace {

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(CounterOrbit, EveryPassAsSteppingGivesIt) {
  const struct {
    float start;
    float increment;
  } cases[] = {
      {0, 0.01f},    // the start-up C1: one cycle from 0, no tail
      {0, 0.8f},     // the start-up C2
      {0, 0.0015f},  // a step that rounds: 0.002, 0.003, 0.005, ...
      {0, 0.77f},
      {12.3456789f, 0.01f},  // started off the grid: a tail, then the start-up cycle
      {359.9995f, 0.0004f},  // off the grid, and a step that rounds to 0
      {100, -0.37f},         // running backwards
      {5, 0},                // stands still from the first pass on
      {5, 1e30f},            // 0 after every pass
      {7, std::numeric_limits<float>::quiet_NaN()},
      {-0.0f, 0.001f},  // -0 is off the grid; the longest cycle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " by " << c.increment);
    const CounterOrbit orbit(c.start, c.increment, ~std::uint64_t{0});
    ASSERT_TRUE(orbit.Closed());
    ASSERT_GE(orbit.Cycle(), 1u);
    ASSERT_LE(orbit.Tail() + orbit.Cycle(), 360001u);
    // Stepping through the tail and two cycles more.
    float counter = c.start;
    const std::uint64_t through = orbit.Tail() + 2 * orbit.Cycle() + 3;
    std::vector<float> stepped{counter};
    for (std::uint64_t n = 1; n <= through; ++n) {
      counter = AdvanceCounter(counter, c.increment);
      stepped.push_back(counter);
    }
    for (std::uint64_t n = 0; n <= through; ++n)
      ASSERT_EQ(Bits(orbit.After(n)), Bits(stepped[n])) << "after " << n;
    // The tail is exactly as long as it says: the value after it is not
    // the one a cycle later.
    if (orbit.Tail() > 0) {
      EXPECT_NE(Bits(stepped[orbit.Tail()]), Bits(stepped[orbit.Tail() + orbit.Cycle()]));
    }
    // Far on, the value is the one the cycle gives.
    const std::uint64_t far = 1'000'000'000'007;
    const std::uint64_t same = orbit.Tail() + 1 + (far - orbit.Tail() - 1) % orbit.Cycle();
    EXPECT_EQ(Bits(orbit.After(far)), Bits(stepped[same]));
  }
}

TEST(CounterOrbit, FollowsNoFurtherThanTheRenderNeeds) {
  // 0.001 has a cycle of 360000 passes; a render of 1000 needs 1000 values.
  const CounterOrbit orbit(0, 0.001f, 1000);
  EXPECT_FALSE(orbit.Closed());
  float counter = 0;
  for (std::uint64_t n = 1; n <= 1000; ++n) {
    counter = AdvanceCounter(counter, 0.001f);
    ASSERT_EQ(Bits(orbit.After(n)), Bits(counter)) << n;
  }
  // Past them it still gives the right value, only slower.
  counter = AdvanceCounter(AdvanceCounter(counter, 0.001f), 0.001f);
  EXPECT_EQ(Bits(orbit.After(1002)), Bits(counter));
  // A cycle that closes within the passes is found.
  EXPECT_TRUE(CounterOrbit(0, 0.8f, 450).Closed());
  EXPECT_FALSE(CounterOrbit(0, 0.8f, 0).Closed());
}

TEST(CounterOrbit, BothCountersTogether) {
  const struct {
    float start1, increment1, start2, increment2;
    std::uint64_t tail, cycle;
  } cases[] = {
      {0, 0.01f, 0, 0.8f, 0, 36000},  // the start-up figure
      {0, 0.25f, 0, 0.3f, 0, 7200},   // cycles of 1440 and 1200 passes
      {5, 0, 0, 0.8f, 0, 450},        // C1 stands still
      // C1 runs from 12.356 to 359.996 in 34765 passes, then from 0 on
      // the start-up cycle.
      {12.3456789f, 0.01f, 0, 0.8f, 34765, 36000},
  };
  for (const auto& c : cases) {
    const CounterOrbit first(c.start1, c.increment1, ~std::uint64_t{0});
    const CounterOrbit second(c.start2, c.increment2, ~std::uint64_t{0});
    const auto repeat = JointRepeatOf(first, second);
    ASSERT_TRUE(repeat.has_value());
    EXPECT_EQ(repeat->tail, c.tail);
    EXPECT_EQ(repeat->cycle, c.cycle);
  }
  EXPECT_FALSE(JointRepeatOf(CounterOrbit(0, 0.001f, 10), CounterOrbit(0, 0.8f, 10)));
}

// Increments that move a counter alike from its start, and ones that do not,
// checked against stepping both counters for longer than any orbit.
TEST(CounterOrbit, SameOrbitOnlyWhereEveryPassAgrees) {
  const struct {
    float start, a, b;
    bool same;
  } cases[] = {
      {0, 0.01f, 0.010000001f, true},          // 0.001 x 10 in single precision
      {0, 0.8f, 0.79999995f, true},            // 0.01 x 80
      {123.4567f, 0.01f, 0.010000001f, true},  // a start off the grid
      {0, 0.0004f, 0.0001f, true},             // both leave the counter at 0
      {5, 0.8f, 0.8f, true},
      {0, 0.01f, 0.011f, false},
      {0, 0.8f, -0.8f, false},
      // Alike for 233 passes, then a float sum rounds the other way.
      {0, 0.00149999547f, 0.00149999559f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.a << " " << c.b);
    EXPECT_EQ(SameOrbit(c.start, c.a, c.b), c.same);
    EXPECT_EQ(SameOrbit(c.start, c.b, c.a), c.same);
    float x = c.start;
    float y = c.start;
    bool agree = true;
    for (int pass = 0; pass < 800000 && agree; ++pass) {
      x = AdvanceCounter(x, c.a);
      y = AdvanceCounter(y, c.b);
      agree = x == y;
    }
    EXPECT_EQ(agree, c.same);
  }
}

}  // namespace
}  // namespace kresmar
