// The canvas's size rules without a canvas, as the renderer uses them too.
#include "canvas/pixel_rules.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

namespace kresmar {
namespace {

// Runs a table of widths and heights, edge values and non-finite ones included, through
// CanvasSizeWithinLimits and compares each answer with the expected one.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(CanvasSizeWithinLimits, RefusesWhatIsNotFiniteOrTooLarge) {
  // Side and area are bounded separately: 8192 x 8192 (67,108,864 pixels) passes, while 8193 x
  // 8193 (67,125,249) is refused although both sides are far below the accepted 32767.
  const struct {
    float w, h;
    bool within;
  } cases[] = {
      {640, 480, true},      {32767, 2048, true}, {8192, 8192, true},  {1, 32767, true},
      {0, 0, true},          {-5, 0.4f, true},  // sides of 1
      {32767.5f, 1, false},  {32768, 1, false},   {8193, 8193, false}, {FLT_MAX, 1, false},
      {kInf, 1, false},      {1, kInf, false},    {-kInf, 1, false},   {1, -kInf, false},
      {-kInf, -kInf, false}, {kNaN, 1, false},    {1, kNaN, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CanvasSizeWithinLimits(c.w, c.h), c.within) << c.w << " x " << c.h;
    // Swapping the sides must not change the answer, so a limit applied to the width alone would
    // fail here.
    EXPECT_EQ(CanvasSizeWithinLimits(c.h, c.w), c.within) << c.h << " x " << c.w;
  }
}

}  // namespace
}  // namespace kresmar
