// The passes with one set of tables shared among threads against the same
// passes with tables of their own: the figures the tables serve (counters
// on and off their grid, both directions, the positions' sines and cosines,
// colour scheme 3, typed values) from several places in the run.
#include "engine/pass_tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/figure_run.h"
#include "engine/formulas.h"
#include "engine/random.h"
#include "engine/render_pass.h"
#include "support/start_up_state.h"

namespace kresmar {
namespace {

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(SharedPassTables, GiveThePassesOfTablesOfTheirOwn) {
  struct Case {
    const char* name;
    float c1, c2;
    float increment1, increment2;
    int xEntry;  // 0: ValueX keeps its start value
    int scheme;
    bool custom;
    std::uint64_t passes;
  };
  DrawingParams startUp;
  PassInputs startUpInputs;
  test::StartUpState(startUp, startUpInputs);
  const Case cases[] = {
      {"start-up figure", 0, 0, startUp.Increment1, startUp.Increment2, startUpInputs.xEntry, 3,
       false, 80'000},
      {"off the grid, backwards", 12.3456789f, 200.5004f, -0.0015f, 0.7f, startUpInputs.xEntry, 3,
       false, 60'000},
      {"ValueX typed, scheme 3", 5, 7, 0.003f, 0.013f, 0, 3, false, 60'000},
      // X = sin C1 + sin C2: C1's values come back with other values of X.
      {"scheme 3, C2 out of step with C1", 0, 0, 0.01f, 0.013f, 4, 3, false, 100'000},
      {"custom colours, every value of C1", 0, 100, 0.001f, 0.8f, startUpInputs.xEntry, 4, true,
       400'000},
      {"a whole turn in one step", 359.5f, 1, 1000.0f, -400.0f, startUpInputs.xEntry, 2, false,
       5'000},
      // Fewer passes than C1's turn: the tables stop where the render does.
      {"short of a turn", 0, 0, 0.001f, 0.8f, startUpInputs.xEntry, 3, false, 20'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingParams params = startUp;
    PassInputs inputs = startUpInputs;
    params.Increment1 = c.increment1;
    params.Increment2 = c.increment2;
    params.ValueX = 0.375f;
    inputs.xEntry = c.xEntry;
    inputs.schemeEntry = c.scheme;
    inputs.customColours = c.custom;
    inputs.red = ReadChannelBox(ListTexts(Catalogue::Channel)[3]);
    inputs.green = ReadChannelBox(ListTexts(Catalogue::Channel)[6]);
    RenderState start;
    start.C1 = c.c1;
    start.C2 = c.c2;
    const Random random(3);
    const FigureRun run(params, start, inputs, random, c.passes, false);

    std::vector<PlottedPoint> single(c.passes);
    {
      PassTables tables;
      DrawingParams p = params;
      RenderState s = start;
      Random r = random;
      RenderPasses(tables, p, s, inputs, r, single.data(), c.passes);
    }
    const SharedPassTables shared(inputs, params, start, c.passes);
    // Shares of the run that begin anywhere, each with a cursor of its own.
    const std::uint64_t share = c.passes / 7 + 1;
    for (std::uint64_t first = 0; first < c.passes; first += share) {
      TableCursor cursor;
      DrawingParams p;
      RenderState s;
      Random r;
      run.StartAt(first, p, s, r);
      const std::uint64_t count = std::min(share, c.passes - first);
      std::vector<PlottedPoint> points(count);
      RenderPasses(shared, cursor, p, s, inputs, r, points.data(), count);
      for (std::uint64_t i = 0; i < count; ++i) {
        ASSERT_EQ(Bits(points[i].x), Bits(single[first + i].x)) << first + i;
        ASSERT_EQ(Bits(points[i].y), Bits(single[first + i].y)) << first + i;
        ASSERT_EQ(points[i].colour, single[first + i].colour) << first + i;
      }
    }
  }
}

}  // namespace
}  // namespace kresmar
