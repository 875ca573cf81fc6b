/*
 * Checks one drawing pass and the functions around it against numbers worked out beforehand. The
 * fixture holds what a pass reads and changes: parameters, counters, box inputs and a seeded
 * random generator. A test alters some of these, calls Pass() and looks at the returned point and
 * at what the pass left behind, so successive calls in one test build on each other. The plain
 * tests call the status text, default, counter and colour functions directly.
 */
#include "engine/render_pass.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "engine/numbers.h"
#include "engine/pass_tables.h"
#include "support/first_pass.h"
#include "support/start_up_state.h"

namespace kresmar {
namespace {

// The state right after start-up: defaults, canvas 640 x 480, centre in the
// middle, zoom 100, default box texts.
class RenderPassTest : public ::testing::Test {
 protected:
  void SetUp() override { test::StartUpState(params, inputs); }

  PlottedPoint Pass() { return RenderPass(tables, params, state, inputs, random); }

  PassTables tables;
  DrawingParams params;
  RenderState state;
  PassInputs inputs;
  // The seed is fixed so the sequence repeats; RandomNumbersAreDrawnInOrder builds its own
  // generator from the same number, so the two must be changed together.
  Random random{12345};
};

TEST_F(RenderPassTest, FirstPassFromStartUp) {
  namespace first = test::first_pass;
  const PlottedPoint point = Pass();
  first::ExpectFirstPass(params, state);
  EXPECT_EQ(point.x, state.PointX);
  EXPECT_EQ(point.y, state.PointY);
  EXPECT_EQ(point.colour, first::kColour);
  EXPECT_EQ(StatusText(point.x, point.y), first::kStatus);

  Pass();
  EXPECT_EQ(state.C1, 0.02f);
  EXPECT_EQ(state.C2, 1.6f);
}

TEST(StatusText, ShowsIntegerPartsRoundedDown) {
  // Flooring and truncation part ways below zero: -0.5 shows as -1, where cutting off the fraction
  // would give 0.
  EXPECT_EQ(StatusText(-0.5f, 0.25f), "Bod X = -1   Bod Y = 0");
  EXPECT_EQ(StatusText(-3.0f, 479.99f), "Bod X = -3   Bod Y = 479");
  EXPECT_EQ(StatusText(1.5e30f, -FLT_MAX, ","), "Bod X = 1,5E+30   Bod Y = -3,402823E+38");
}

TEST(ApplyDefaultParams, SetsOnlyTheResetFields) {
  DrawingParams params;
  params.ValueX = 5;
  params.PointColor = 7;
  params.CenterX = 11;
  params.ZoomY = -3;
  ApplyDefaultParams(params);
  EXPECT_EQ(params.PictureWidth, 640.0f);
  EXPECT_EQ(params.PictureHeight, 480.0f);
  EXPECT_EQ(params.Counter1Multiplier, 10.0f);
  EXPECT_EQ(params.Counter2Multiplier, 80.0f);
  EXPECT_EQ(params.Counter1StepText, "0.001");
  EXPECT_EQ(params.Counter2StepText, "0.01");
  EXPECT_EQ(params.Increment1, 0.01f);
  EXPECT_EQ(params.Increment2, 0.8f);
  EXPECT_EQ(params.ValueX, 5.0f);
  EXPECT_EQ(params.PointColor, 7.0f);
  EXPECT_EQ(params.CenterX, 11.0f);
  EXPECT_EQ(params.ZoomY, -3.0f);
}

struct CounterCase {
  float counter;
  float increment;
  float next;
};

TEST(AdvanceCounter, RoundsToThousandthsAndStaysWithinATurn) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Rounding comes before the test for a full turn: 359.9996 becomes 360.000 and so 0, while
  // 359.9994 stays at 359.999. Going up, an overshoot is dropped, so 357 + 7 gives 0 and not 4.
  // Going down, the remainder is kept: 0.005 - 0.01 is -0.005 and gives 359.995. Sums that are
  // infinite or not a number end at 0.
  const CounterCase cases[] = {
      {0, 0.01f, 0.01f},
      {359.99f, 0.01f, 0},
      {357, 7, 0},
      {352, 7, 359},
      {0, 0.0004f, 0},
      {0.001f, 0.0004f, 0.001f},
      {0, 0.0005f, 0.001f},
      {0, 360, 0},
      {0, 1000, 0},
      {0, 359.9996f, 0},
      {0, 359.9994f, 359.999f},
      {0.0625f, 0, 0.062f},  // exactly halfway: to the even thousandth
      {0.1875f, 0, 0.188f},
      // Negative increments run backwards and go on from 360 down.
      {10, -0.5f, 9.5f},
      {0, -1, 359},
      {0, -0.01f, 359.99f},
      {0.005f, -0.01f, 359.995f},
      {0, -0.0005f, 359.999f},
      {0, -0.0004f, 0},
      {0, -360, 0},
      {0, -1000, 0},  // more than a whole turn: the excess is dropped
      {0, FLT_MAX, 0},
      {0, kInf, 0},
      {0, -FLT_MAX, 0},
      {-FLT_MAX, -FLT_MAX, 0},
      {0, -kInf, 0},
      {0, std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    const float next = AdvanceCounter(c.counter, c.increment);
    EXPECT_EQ(next, c.next) << c.counter << " + " << c.increment;
    // -0 equals 0 in a float comparison, so the check above can't notice a negative zero; the sign
    // bit is looked at separately.
    EXPECT_FALSE(std::signbit(next) && next == 0) << c.counter << " + " << c.increment;
  }
}

TEST(AdvanceCounter, DefaultIncrementsCycleBackToZero) {
  float c1 = 0;
  int passes = 0;
  float largest = 0;
  // The counter starts at the very value that ends the loop, hence the check after the step. The
  // limit ends the loop if the counter gets stuck.
  do {
    c1 = AdvanceCounter(c1, 0.01f);
    largest = std::max(largest, c1);
    ++passes;
  } while (c1 != 0 && passes < 100000);
  // 360 / 0.01 = 36000 steps. The count comes out even because each step is rounded to
  // thousandths; a plain float sum would drift.
  EXPECT_EQ(passes, 36000);
  EXPECT_EQ(largest, 359.99f);

  float c2 = 0;
  passes = 0;
  do {
    c2 = AdvanceCounter(c2, 0.8f);
    ++passes;
  } while (c2 != 0 && passes < 100000);
  EXPECT_EQ(passes, 450);
}

TEST(AdvanceCounter, HalfThousandthIncrementRoundsTheFloatSum) {
  // 0.0005 is a little above a half thousandth as a float, so the first
  // passes move by 0.001. At 0.005 the float sum falls just below 0.0055
  // and rounds back: the counter stays there.
  float c = 0;
  for (int i = 1; i <= 5; ++i) {
    c = AdvanceCounter(c, 0.0005f);
    EXPECT_EQ(c, ToSingle(i / 1000.0)) << i;
  }
  EXPECT_EQ(AdvanceCounter(c, 0.0005f), 0.005f);
}

TEST(ComposeColour, ClampsAndRoundsHalvesToEven) {
  // Red takes the lowest byte, green the next, blue the third: 1 + 512 + 196608 = 197121.
  EXPECT_EQ(ComposeColour(1, 2, 3), 1 + 256 * 2 + 65536 * 3);
  EXPECT_EQ(ComposeColour(255, 255, 255), 16777215);
  EXPECT_EQ(ComposeColour(300, 0, 0), 255);
  EXPECT_EQ(ComposeColour(2.5f, 0, 0), 2);
  EXPECT_EQ(ComposeColour(3.5f, 0, 0), 4);
  EXPECT_EQ(ComposeColour(0, 2.5f, 255.5f), 256 * 2 + 65536 * 255);
  EXPECT_EQ(ComposeColour(0.5f, 1.5f, 254.5f), 256 * 2 + 65536 * 254);
  EXPECT_EQ(ComposeColour(-5, -0.4f, 0), 0);
  // Clamping has to come before the conversion to an integer, since converting a float outside the
  // integer's range is undefined in C++.
  EXPECT_EQ(ComposeColour(FLT_MAX, -FLT_MAX, 1e9f), 255 + 65536 * 255);
}

TEST_F(RenderPassTest, CustomColoursFromTheChannelBoxes) {
  inputs.customColours = true;
  struct Case {
    const char* red;
    const char* green;
    const char* blue;
    std::int32_t colour;
  };
  // A listed entry counts by the value after its dash, a bare number by itself: "2 - 128" gives
  // 128, "1" gives 1. The -9 beside them is clamped to 0, so that colour is 128 + 256 = 384.
  const Case cases[] = {
      {"3 - 255", "3 - 255", "3 - 255", 16777215}, {"300", "0", "0", 255},
      {"2.5", "3.5", "1 - 0", 2 + 256 * 4},        {"2 - 128", "1", "-9", 128 + 256 * 1},
      {"1000", "", "3-255", 100 + 65536 * 3},
  };
  // The cases share one params, which matters for the last one: green was 1 before it, and the
  // empty box still gives 0 rather than keeping that 1.
  for (const auto& c : cases) {
    inputs.red = ReadChannelBox(c.red);
    inputs.green = ReadChannelBox(c.green);
    inputs.blue = ReadChannelBox(c.blue);
    EXPECT_EQ(Pass().colour, c.colour) << c.red << " / " << c.green << " / " << c.blue;
  }
  // The typed 300 is kept as it is; only the colour counts it as 255.
  inputs.red = ReadChannelBox("300");
  Pass();
  EXPECT_EQ(params.Red, 300.0f);
}

TEST_F(RenderPassTest, ChannelEntriesUseThisPassValues) {
  inputs.customColours = true;
  inputs.red = ReadChannelBox("4 - Abs(Sin(X))*255");
  inputs.green = ReadChannelBox("5 - Abs(Sin(Y))*255");
  inputs.blue = ReadChannelBox("7 - Abs(Cos(Y))*255");
  const PlottedPoint point = Pass();
  const double x = params.ValueX;
  const double y = params.ValueY;
  EXPECT_FLOAT_EQ(params.Red, static_cast<float>(std::fabs(std::sin(x)) * 255));
  EXPECT_FLOAT_EQ(params.Green, static_cast<float>(std::fabs(std::sin(y)) * 255));
  EXPECT_FLOAT_EQ(params.Blue, static_cast<float>(std::fabs(std::cos(y)) * 255));
  EXPECT_EQ(point.colour, ComposeColour(params.Red, params.Green, params.Blue));
  // A fixed number as well, because the line before goes through ComposeColour itself and would
  // agree with whatever it returns.
  EXPECT_EQ(point.colour, 3 + 256 * 177 + 65536 * 183);
}

TEST_F(RenderPassTest, UnselectedTextsKeepTheirValues) {
  params.ValueX = 1.5f;
  params.ValueY = -2.5f;
  params.PointColor = 4242;
  inputs.xEntry = SelectEntry("1-Sin", Catalogue::XFormula);
  inputs.yEntry = SelectEntry(" 7 - x", Catalogue::YFormula);
  inputs.schemeEntry = SelectEntry("9 - x", Catalogue::ColourScheme);
  PlottedPoint point = Pass();
  EXPECT_EQ(params.ValueX, 1.5f);
  EXPECT_EQ(params.ValueY, -2.5f);
  EXPECT_EQ(point.colour, 4242);
  // Zoom and centre still apply to the kept values: 320 + 100 x 1.5 = 470 and 240 - 100 x 2.5 =
  // -10, which is off the canvas and returned as it is.
  EXPECT_EQ(point.x, 320 + 150.0f);
  EXPECT_EQ(point.y, 240 - 250.0f);

  inputs.customColours = true;
  params.Red = 10;
  params.Green = 20;
  params.Blue = 30;
  inputs.red = ReadChannelBox("8 - x");
  inputs.green = ReadChannelBox("9 -");
  inputs.blue = ReadChannelBox("3 - 255");
  point = Pass();
  EXPECT_EQ(params.Red, 10.0f);
  EXPECT_EQ(params.Green, 20.0f);
  EXPECT_EQ(point.colour, 10 + 256 * 20 + 65536 * 255);
}

TEST_F(RenderPassTest, RandomNumbersAreDrawnInOrder) {
  // Zoom 0 and centre 0 leave only the scatter in the point.
  params.ZoomX = params.ZoomY = 0;
  params.CenterX = params.CenterY = 0;
  inputs.deviationX = 10;
  inputs.deviationY = 20;
  // A twin of the fixture's generator. Each reference.Next() below has to stand in the order in
  // which the pass draws its numbers.
  Random reference(12345);

  // Scheme 3: the X scatter, then the Y scatter.
  PlottedPoint point = Pass();
  EXPECT_EQ(point.x, ToSingle(10 * std::sin(230 * reference.Next())));
  EXPECT_EQ(point.y, ToSingle(20 * std::sin(230 * reference.Next())));

  // Scheme 4 draws its number first.
  inputs.schemeEntry = SelectEntry("4 - Int", Catalogue::ColourScheme);
  point = Pass();
  EXPECT_EQ(point.colour, std::floor(std::fabs(std::sin(reference.Next()) * 16581375.0)));
  EXPECT_EQ(point.x, ToSingle(10 * std::sin(230 * reference.Next())));
  EXPECT_EQ(point.y, ToSingle(20 * std::sin(230 * reference.Next())));

  // With custom colours on, the scheme draws nothing.
  inputs.customColours = true;
  point = Pass();
  EXPECT_EQ(point.x, ToSingle(10 * std::sin(230 * reference.Next())));
  EXPECT_EQ(point.y, ToSingle(20 * std::sin(230 * reference.Next())));
  // Seven numbers are used by now, 2 + 3 + 2; equal next numbers show that neither generator has
  // run ahead.
  EXPECT_EQ(random.Next(), reference.Next());
}

TEST_F(RenderPassTest, ScatterStaysWithinTheDeviation) {
  inputs.deviationX = 10;
  inputs.deviationY = 10;
  float largest = 0;
  for (int i = 0; i < 2000; ++i) {
    const PlottedPoint point = Pass();
    // params.ValueX is the value before zoom, centre and scatter, so taking off 100 x X + 320
    // leaves the scatter alone.
    const float offsetX = point.x - (100 * params.ValueX + 320);
    const float offsetY = point.y - (100 * params.ValueY + 240);
    ASSERT_LE(std::fabs(offsetX), 10.0f + 1e-3f);
    ASSERT_LE(std::fabs(offsetY), 10.0f + 1e-3f);
    largest = std::max({largest, std::fabs(offsetX), std::fabs(offsetY)});
  }
  EXPECT_GT(largest, 9.9f);
}

TEST_F(RenderPassTest, ZeroZoomCentresAndNegativeZoomMirrors) {
  // Counters and generator are copied so that the second pass starts from the same place and
  // differs by zoom alone.
  RenderState start = state;
  Random startRandom = random;
  const PlottedPoint normal = Pass();

  state = start;
  random = startRandom;
  params.ZoomX = 0;
  params.ZoomY = -100;
  const PlottedPoint other = Pass();
  EXPECT_EQ(other.x, 320.0f);
  EXPECT_FLOAT_EQ(other.y - 240, -(normal.y - 240));

  // A point at -0 comes out as 0, with or without scatter.
  params.CenterX = -0.0f;
  params.CenterY = -0.0f;
  params.ZoomY = 0;
  // By IEEE rules a sum of zeros is -0 only if all its terms are -0, so centre and deviation are
  // both made negative zeros to let the case arise.
  inputs.deviationY = -0.0f;
  inputs.deviationX = 5;
  for (int i = 0; i < 50; ++i) {
    const PlottedPoint point = Pass();
    EXPECT_FALSE(std::signbit(point.y));
    // X scatters up to 5 either way around 0, so a set sign bit is right for negative X and wrong
    // only at zero.
    EXPECT_FALSE(point.x == 0 && std::signbit(point.x));
  }
}

}  // namespace
}  // namespace kresmar
