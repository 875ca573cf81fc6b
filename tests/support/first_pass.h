// What the first pass from the start-up state (start_up_state.h) gives: the
// counters, the formulas' values, the point and its colour, as the engine,
// the window and the colour rules are checked against them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/drawing_params.h"

namespace kresmar::test::first_pass {

inline constexpr float kC1 = 0.01f;
inline constexpr float kC2 = 0.8f;
// X and Y formula 7 of those counters (to seven decimals).
inline constexpr double kValueX = 0.0116957;
inline constexpr double kValueY = 0.7695479;
static_assert(static_cast<float>(kValueX) == 0.0116957f &&
              static_cast<float>(kValueY) == 0.7695479f);
// Zoom 100 and the centre (320, 240), no scatter (to four decimals).
inline constexpr float kPointX = 321.1696f;
inline constexpr float kPointY = 316.9548f;
// Colour scheme 3 of those values: red 2, green 173, blue 2.
inline constexpr std::int32_t kColour = 175362;
inline constexpr int kRed = 2;
inline constexpr int kGreen = 173;
inline constexpr int kBlue = 2;
static_assert(kColour == kRed + 256 * kGreen + 65536 * kBlue);
// The status line of that point.
inline constexpr const char* kStatus = "Bod X = 321   Bod Y = 316";

// Checks the parameters and the state after the first pass.
inline void ExpectFirstPass(const DrawingParams& params, const RenderState& state) {
  EXPECT_EQ(state.C1, kC1);
  EXPECT_EQ(state.C2, kC2);
  EXPECT_NEAR(params.ValueX, kValueX, 1e-7);
  EXPECT_NEAR(params.ValueY, kValueY, 1e-7);
  EXPECT_NEAR(state.PointX, kPointX, 1e-4);
  EXPECT_NEAR(state.PointY, kPointY, 1e-4);
  EXPECT_EQ(params.PointColor, static_cast<float>(kColour));
}

}  // namespace kresmar::test::first_pass
