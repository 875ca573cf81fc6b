// A render's passes from any pass on: the counters' orbits against
// stepping, the random sequence's jump against Skip, and passes started
// anywhere against those of a single run.
#include "engine/figure_run.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/counter_orbit.h"
#include "engine/formulas.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/render_pass.h"
#include "support/start_up_state.h"

namespace kresmar {
namespace {

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(FigureRun, DrawsPerPassAreThoseThePassesDraw) {
  const struct {
    int scheme;
    bool custom;
    float deviation;
    int draws;
    bool usesRandom;
  } cases[] = {
      {3, false, 0, 2, false},  // the start-up figure: the scatter draws anyway
      {4, false, 0, 3, true},    {4, true, 0, 2, false},  // custom colours take no scheme
      {1, false, 2.5f, 2, true}, {1, false, std::numeric_limits<float>::quiet_NaN(), 2, true},
  };
  for (const auto& c : cases) {
    DrawingParams params;
    PassInputs inputs;
    test::StartUpState(params, inputs);
    inputs.schemeEntry = c.scheme;
    inputs.customColours = c.custom;
    inputs.deviationY = c.deviation;
    EXPECT_EQ(DrawsPerPass(inputs), c.draws) << c.scheme;
    EXPECT_EQ(PointsUseRandom(inputs), c.usesRandom) << c.scheme;
    PassTables tables;
    RenderState state;
    Random random(5);
    std::vector<PlottedPoint> points(100);
    RenderPasses(tables, params, state, inputs, random, points.data(), points.size());
    EXPECT_EQ(random.Draws(), 100u * static_cast<std::uint64_t>(c.draws)) << c.scheme;
  }
}

// Passes run from StartAt at several places, each with tables of its own
// and the sequence moved on by a jump, give the points of one run.
TEST(FigureRun, PassesStartedAnywhereAreThoseOfOneRun) {
  DrawingParams params;
  PassInputs inputs;
  test::StartUpState(params, inputs);
  inputs.schemeEntry = 4;
  inputs.deviationX = 9;
  params.Increment1 = 0.0015f;
  params.ValueY = 0.25f;
  inputs.yEntry = 0;  // ValueY keeps its start value
  RenderState start;
  start.C1 = 1.2345678f;  // off the grid
  start.C2 = 33;
  Random random(77);
  random.Skip(1000);
  constexpr std::uint64_t kPasses = 20000;
  const FigureRun run(params, start, inputs, random, kPasses);
  ASSERT_TRUE(run.UsesRandom());
  ASSERT_EQ(run.ToDraw().size(), 1u);

  std::vector<PlottedPoint> single(kPasses);
  {
    PassTables tables;
    DrawingParams p = params;
    RenderState s = start;
    Random r = random;
    RenderPasses(tables, p, s, inputs, r, single.data(), kPasses);
    DrawingParams endParams;
    Random endRandom;
    run.EndState(endParams, endRandom);
    EXPECT_EQ(Bits(run.EndC1()), Bits(s.C1));
    EXPECT_EQ(Bits(run.EndC2()), Bits(s.C2));
    EXPECT_EQ(Bits(endParams.ValueX), Bits(p.ValueX));
    EXPECT_EQ(Bits(endParams.ValueY), Bits(p.ValueY));
    EXPECT_EQ(Bits(endParams.PointColor), Bits(p.PointColor));
    EXPECT_EQ(endRandom.Draws(), r.Draws());
    EXPECT_EQ(endRandom.Next(), r.Next());
  }

  constexpr std::uint64_t kStride = 3001;
  const RandomJump jump(kStride * static_cast<std::uint64_t>(run.DrawsPerPass()));
  Random at = random;
  for (std::uint64_t first = 0; first < kPasses; first += kStride) {
    PassTables tables;
    DrawingParams p;
    RenderState s;
    run.StartAt(first, p, s);
    Random r = at;
    const std::uint64_t count = std::min(kStride, kPasses - first);
    std::vector<PlottedPoint> points(count);
    RenderPasses(tables, p, s, inputs, r, points.data(), count);
    for (std::uint64_t i = 0; i < count; ++i) {
      ASSERT_EQ(Bits(points[i].x), Bits(single[first + i].x)) << first + i;
      ASSERT_EQ(Bits(points[i].y), Bits(single[first + i].y)) << first + i;
      ASSERT_EQ(points[i].colour, single[first + i].colour) << first + i;
    }
    jump.Apply(at);
  }
}

TEST(FigureRun, AFigureThatRepeatsIsItsTailAndLastCycle) {
  DrawingParams params;
  PassInputs inputs;
  test::StartUpState(params, inputs);
  RenderState start;
  start.C1 = 12.3456789f;  // a tail of 34765 passes
  const Random random(1);
  const FigureRun run(params, start, inputs, random, 100'000'000);
  ASSERT_FALSE(run.UsesRandom());
  ASSERT_EQ(run.ToDraw().size(), 2u);
  EXPECT_EQ(run.ToDraw()[0].first, 0u);
  EXPECT_EQ(run.ToDraw()[0].count, 34765u);
  EXPECT_EQ(run.ToDraw()[1].first, 100'000'000u - 36000);
  EXPECT_EQ(run.ToDraw()[1].count, 36000u);
  EXPECT_EQ(run.PassesToDraw(), 34765u + 36000);

  // Not when the passes are no more than the tail and one cycle, when the
  // points take random numbers, or when the shortcut is off.
  EXPECT_EQ(FigureRun(params, start, inputs, random, 70765).PassesToDraw(), 70765u);
  PassInputs scattered = inputs;
  scattered.deviationX = 1;
  EXPECT_EQ(FigureRun(params, start, scattered, random, 100'000).PassesToDraw(), 100'000u);
  EXPECT_EQ(FigureRun(params, start, inputs, random, 100'000, false).PassesToDraw(), 100'000u);
}

}  // namespace
}  // namespace kresmar
