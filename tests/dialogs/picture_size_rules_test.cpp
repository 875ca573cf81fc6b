/*
 * Checks, with tables of inputs and expected results, how box texts become numbers, which aspect
 * mode a size matches, which height text a mode derives from a width, and where the preview is
 * placed and cut. The edge cases are mostly values beyond the float range, zero or unreadable
 * numbers, and NaN. The tests share no state and can run in any order.
 */
#include "ui/dialogs/picture_size_rules.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/numbers.h"

namespace kresmar {
namespace {

TEST(AspectForSize, ExactFloatRatiosSelectTheirMode) {
  struct Case {
    float width, height;
    AspectMode mode;
  };
  // The match is exact and takes width over height: 641 x 480 is one unit off 4:3 and 480 x 640 is
  // 4:3 turned round, so both are Off. With a zero height, 640 x 0 is Off while 0 x 0, with equal
  // sides, is Square.
  const Case cases[] = {
      {640, 480, AspectMode::FourThree},
      {800, 600, AspectMode::FourThree},
      {1024, 768, AspectMode::FourThree},
      {1280, 720, AspectMode::SixteenNine},
      {1920, 1080, AspectMode::SixteenNine},
      {500, 500, AspectMode::Square},
      {1, 1, AspectMode::Square},
      {1366, 768, AspectMode::Off},
      {641, 480, AspectMode::Off},
      {480, 640, AspectMode::Off},
      {4000, 1, AspectMode::Off},
      {640, 0, AspectMode::Off},
      {0, 0, AspectMode::Square},
      {FLT_MAX, FLT_MAX, AspectMode::Square},
      {FLT_MAX, 1, AspectMode::Off},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AspectForSize(c.width, c.height), c.mode) << c.width << " x " << c.height;
  }
}

TEST(ReadBoxNumber, ReadsLeadingNumberAndSaturatesAtFloatRange) {
  EXPECT_EQ(ReadBoxNumber("640"), 640.0f);
  EXPECT_EQ(ReadBoxNumber("12abc"), 12.0f);
  EXPECT_EQ(ReadBoxNumber("abc"), 0.0f);
  EXPECT_EQ(ReadBoxNumber(""), 0.0f);
  EXPECT_EQ(ReadBoxNumber("640,5"), 640.0f);
  // 1e39 fits a double but lies above FLT_MAX (about 3.4e38); -1e400 is beyond double too. Both
  // must end at the nearest finite float.
  EXPECT_EQ(ReadBoxNumber("1e39"), FLT_MAX);
  EXPECT_EQ(ReadBoxNumber("-1e400"), -FLT_MAX);
}

TEST(DerivedHeightText, FixedRatiosWriteTheIntegerPartWithFifteenDigits) {
  struct Case {
    AspectMode mode;
    float width;
    const char* separator;
    const char* text;
  };
  // The fixed ratios drop the fraction instead of rounding: 1000 * 9 / 16 = 562.5 gives 562, and a
  // width of 1 gives 0. Square keeps the fraction of the width, which is where the separator
  // shows.
  const Case cases[] = {
      {AspectMode::FourThree, 640, ".", "480"},
      {AspectMode::FourThree, 1024, ".", "768"},
      {AspectMode::FourThree, 1, ".", "0"},
      {AspectMode::FourThree, 641, ".", "480"},  // 480.75 -> 480
      {AspectMode::SixteenNine, 1280, ".", "720"},
      {AspectMode::SixteenNine, 1, ".", "0"},
      {AspectMode::SixteenNine, 1000, ".", "562"},
      {AspectMode::Square, 300, ".", "300"},
      {AspectMode::Square, 640.5f, ",", "640,5"},
      // More digits than a float shows: 2^24 * 0.75 and 1e14 rounded to
      // float (100000000376832) * 0.75.
      {AspectMode::FourThree, 16777216.0f, ".", "12582912"},
      {AspectMode::FourThree, 1e14f, ".", "75000000282624"},
  };
  for (const Case& c : cases) {
    const auto text = DerivedHeightText(c.mode, c.width, c.separator);
    ASSERT_TRUE(text.has_value()) << c.width;
    EXPECT_EQ(*text, c.text) << c.width;
  }
  EXPECT_FALSE(DerivedHeightText(AspectMode::Off, 640, ".").has_value());
}

TEST(DerivedHeightText, HugeWidthsGiveFiniteTextsThatReadBack) {
  for (const float width : {1e30f, FLT_MAX}) {
    const auto text = DerivedHeightText(AspectMode::FourThree, width, ".");
    ASSERT_TRUE(text.has_value());
    const double back = TextToNumber(*text);
    // Fifteen digits leave a relative error of at most 5e-15, which the bound allows. A quotient
    // is compared because a fixed absolute tolerance would mean nothing near 1e38.
    EXPECT_NEAR(back / (static_cast<double>(width) * 0.75), 1.0, 1e-14) << *text;
  }
}

TEST(PreviewFor, WidthAndLeftEdgePerMode) {
  struct Case {
    AspectMode mode;
    float width, height;
    float previewWidth, left;
  };
  // The left edges are 136 minus half the preview width, with the fraction of the half dropped: 33
  // gives 16 and so 120, 18.75 gives 9 and so 127. Off takes width / height * 25, so 3 x 4 gives
  // 18.75.
  const Case cases[] = {
      {AspectMode::Square, 500, 500, 25, 124},
      {AspectMode::FourThree, 640, 480, 33, 120},
      {AspectMode::SixteenNine, 1920, 1080, 44, 114},
      // Fixed ratios ignore the typed height.
      {AspectMode::FourThree, 1, 1, 33, 120},
      {AspectMode::Off, 1366, 768, 1366.0f / 768.0f * 25.0f, 114},
      {AspectMode::Off, 4, 3, 4.0f / 3.0f * 25.0f, 120},
      {AspectMode::Off, 3, 4, 18.75f, 127},
      {AspectMode::Off, 640, 1, 16000, 136 - 8000},
      {AspectMode::Off, 4000, 1, 100000, 136 - 50000},
      // A height not above 0 counts as 1.
      {AspectMode::Off, 2, 0, 50, 111},
  };
  for (const Case& c : cases) {
    const PreviewGeometry g = PreviewFor(c.mode, c.width, c.height);
    EXPECT_FLOAT_EQ(g.width, c.previewWidth) << c.width << " x " << c.height;
    EXPECT_EQ(g.left, c.left) << c.width << " x " << c.height;
  }
}

TEST(PreviewFor, QuotientsBeyondFloatRangeStayFinite) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  // Each pair divides to more than a float holds, for example 1e30 / 1e-30 = 1e60. The left edge,
  // about minus half of FLT_MAX, must be huge but not infinite.
  for (const auto& [w, h] :
       {std::pair{FLT_MAX, 1.0f}, std::pair{FLT_MAX, tiny}, std::pair{1e30f, 1e-30f}}) {
    const PreviewGeometry g = PreviewFor(AspectMode::Off, w, h);
    EXPECT_EQ(g.width, FLT_MAX) << w << " / " << h;
    EXPECT_TRUE(std::isfinite(g.left));
    EXPECT_LT(g.left, -1e37f);
  }
}

TEST(DrawnPreviewIn, RoundsTheWidthAndCutsAtTheClientArea) {
  struct Case {
    PreviewGeometry preview;
    DrawnPreview drawn;
  };
  // The client area is 273 wide. 250 at -50 loses 50 on the left, so 200 remain, without the left
  // edge; 250 at 100 would end at 350, so 173 remain, without the right edge.
  const Case cases[] = {
      {{25, 124}, {124, 25, true, true}},
      {{18.75f, 127}, {127, 19, true, true}},
      {{1366.0f / 768.0f * 25.0f, 114}, {114, 44, true, true}},
      {{16000, -7864}, {0, 273, false, false}},
      {{173, 100}, {100, 173, true, true}},   // reaches the right edge exactly
      {{250, 100}, {100, 173, true, false}},  // goes beyond it
      {{250, -50}, {0, 200, false, true}},
      {{FLT_MAX, -FLT_MAX / 2}, {0, 273, false, false}},
      {{0.2f, 136}, {136, 0, false, false}},  // rounds to nothing
  };
  for (const Case& c : cases) {
    const DrawnPreview d = DrawnPreviewIn(c.preview, 273);
    EXPECT_EQ(d.left, c.drawn.left) << c.preview.width << " at " << c.preview.left;
    EXPECT_EQ(d.width, c.drawn.width) << c.preview.width << " at " << c.preview.left;
    if (c.drawn.width > 0) {
      EXPECT_EQ(d.leftEdge, c.drawn.leftEdge) << c.preview.width;
      EXPECT_EQ(d.rightEdge, c.drawn.rightEdge) << c.preview.width;
    }
  }
  // NaN makes every ordering comparison false, so it can slip through range checks. The left edge
  // only has to lie inside the area.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const DrawnPreview d = DrawnPreviewIn({nan, nan}, 273);
  EXPECT_EQ(d.width, 0);
  EXPECT_GE(d.left, 0);
  EXPECT_LE(d.left, 273);
}

TEST(AcceptedSize, BoxTextsNotAboveZeroBecomeOne) {
  struct Case {
    const char* width;
    const char* height;
    float w, h;
  };
  // Blanks inside a number are dropped, while a comma ends it. The limit is zero, not one, so 0.25
  // stays as typed.
  const Case cases[] = {
      {"640", "480", 640, 480},
      {"", "abc", 1, 1},
      {"-5", "0", 1, 1},
      {"640,5", " 4 8 0", 640, 480},
      {"1e39", "1e400", FLT_MAX, FLT_MAX},
      {"-1e39", "0.25", 1, 0.25f},
  };
  for (const Case& c : cases) {
    const PictureSize size = AcceptedSize(c.width, c.height);
    EXPECT_EQ(size.width, c.w) << c.width;
    EXPECT_EQ(size.height, c.h) << c.height;
  }
}

// A refusal quotes each side as typed, also beyond the float range, and
// calls a side that "OK" makes 1 by that number.
TEST(SideName, TheTypedTextOrOne) {
  // Only blanks at the ends are trimmed: "4 0000" keeps its inner one, and "12abc" is quoted whole
  // although ReadBoxNumber takes just 12 from it.
  const std::pair<const char*, const char*> cases[] = {
      {"50000", "50000"}, {" 1e50\t", "1e50"}, {"1E+39", "1E+39"}, {"4 0000", "4 0000"},
      {"12abc", "12abc"}, {"0.25", "0.25"},    {"", "1"},          {"abc", "1"},
      {"-1e50", "1"},     {"0", "1"},
  };
  for (const auto& [text, name] : cases) {
    EXPECT_EQ(SideName(text), name) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace kresmar
