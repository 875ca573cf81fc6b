/*
 * Pins down the formula catalogue from both ends: the exact list texts, and the numbers that the
 * selected entries compute. A text is cut to a short leading code, the code picks a one-based
 * entry, and the evaluation helpers take that entry number, with 0 standing for no match. Channel
 * boxes have a second route, in which text that is not shaped like a list entry is read as a
 * number. The only state carried between evaluations is the random sequence, so the scheme test
 * runs a twin generator from the same seed to count the draws.
 */
#include "engine/formulas.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "engine/text_utils.h"
#include "support/first_pass.h"
#include "support/formula_evaluate.h"

namespace kresmar {
namespace {

using test::EvaluateChannel;
using test::EvaluateScheme;
using test::EvaluateX;
using test::EvaluateY;

// Lengthens the prefix by one code point until it stops growing in bytes, so empty text gives 0
// and a two-byte letter counts once.
std::size_t CodePoints(std::string_view text) {
  std::size_t count = 0;
  while (Utf8Prefix(text, count + 1).size() > Utf8Prefix(text, count).size()) ++count;
  return count;
}

TEST(Catalogue, ListTextsAndDefaults) {
  ASSERT_EQ(ListTexts(Catalogue::XFormula).size(), 7u);
  ASSERT_EQ(ListTexts(Catalogue::YFormula).size(), 7u);
  ASSERT_EQ(ListTexts(Catalogue::ColourScheme).size(), 4u);
  ASSERT_EQ(ListTexts(Catalogue::Channel).size(), 7u);

  EXPECT_EQ(DefaultXText(), "7 - ((Sin(C1) * ((V\xC3\xBD\xC5\xA1ka / 4) - (Sin(C2) * 60)))) / 100");
  EXPECT_EQ(DefaultYText(), "7 - ((Cos(C1) * ((V\xC3\xBD\xC5\xA1ka / 4) - (Sin(C2) * 60)))) / 100");
  EXPECT_EQ(ListTexts(Catalogue::XFormula)[3], "4 - Sin(C1) + Sin(C2)");
  // Differs from the X text above only in the lower-case function names, so the two lists cannot
  // share one string.
  EXPECT_EQ(ListTexts(Catalogue::YFormula)[3], "4 - sin(C1) + sin(C2)");
  EXPECT_EQ(ListTexts(Catalogue::ColourScheme)[0], "1 - RGB(255,255,255) b\xC3\xADl\xC3\xA1");
  // The literal is split because a hex escape takes every hex digit that follows, and the "e" of
  // "ern" would be read as part of \x8D.
  EXPECT_EQ(ListTexts(Catalogue::ColourScheme)[1],
            "2 - RGB(0,0,0) \xC4\x8D"
            "ern\xC3\xA1");
  EXPECT_EQ(ListTexts(Catalogue::ColourScheme)[3], "4 - Int(Abs((Sin(Rnd(1))*(255^3))))");
  EXPECT_EQ(ListTexts(Catalogue::Channel)[6], "7 - Abs(Cos(Y))*255");

  const std::string scheme = DefaultSchemeText();
  EXPECT_EQ(CodePoints(scheme), 76u);
  // The default is the third list text plus a closing quote, so it is not itself a list text. It
  // still selects entry 3, because only the leading code is compared.
  EXPECT_EQ(scheme, std::string(ListTexts(Catalogue::ColourScheme)[2]) + "\"");
  EXPECT_EQ(kDefaultChannelText, "3 - 255");
  EXPECT_EQ(kDefaultDeviationText, "0");
}

TEST(Catalogue, EveryListTextSelectsItsOwnEntry) {
  for (const Catalogue catalogue :
       {Catalogue::XFormula, Catalogue::YFormula, Catalogue::ColourScheme, Catalogue::Channel}) {
    const auto texts = ListTexts(catalogue);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(SelectEntry(texts[i], catalogue), static_cast<int>(i) + 1) << texts[i];
    }
  }
}

TEST(Catalogue, DeviationListIsZeroToHundred) {
  const auto texts = DeviationListTexts();
  ASSERT_EQ(texts.size(), 101u);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(texts[i], std::to_string(i));
}

// The position lists use two code points and the channel list three; shorter text comes back
// whole. Counting is by code point, not byte: the three accented and plain letters in the last
// case take five bytes.
TEST(FormulaCode, TakesLeadingCodePoints) {
  EXPECT_EQ(FormulaCode("7 - whatever", Catalogue::XFormula), "7 ");
  EXPECT_EQ(FormulaCode("4 - Abs", Catalogue::Channel), "4 -");
  EXPECT_EQ(FormulaCode("1", Catalogue::YFormula), "1");
  EXPECT_EQ(FormulaCode("", Catalogue::Channel), "");
  EXPECT_EQ(FormulaCode("\xC3\xBD\xC5\xA1ka", Catalogue::Channel), "\xC3\xBD\xC5\xA1k");
}

struct SelectCase {
  std::string text;
  Catalogue catalogue;
  int entry;
};

// The space after the digit belongs to the code, so "1 " selects but "1" and "1-Sin(C1)" do not. A
// channel code also needs the hyphen, which is why "3 " fails there and "3 -255" passes.
TEST(SelectEntry, OnlyTheCodeCounts) {
  const SelectCase cases[] = {
      {"1", Catalogue::XFormula, 0},
      {" 1 - Sin(C1)", Catalogue::XFormula, 0},
      {"1 whatever", Catalogue::XFormula, 1},
      {"1 SIN(C1)", Catalogue::YFormula, 1},
      {"1 ", Catalogue::XFormula, 1},
      {"1-Sin(C1)", Catalogue::XFormula, 0},
      {"4 - sin(C1) + sin(C2)", Catalogue::XFormula, 4},
      {"4 - Sin(C1) + Sin(C2)", Catalogue::YFormula, 4},
      {"7 x", Catalogue::YFormula, 7},
      {"8 - x", Catalogue::XFormula, 0},
      {"0 - x", Catalogue::XFormula, 0},
      {"", Catalogue::XFormula, 0},
      {DefaultSchemeText(), Catalogue::ColourScheme, 3},
      {"4 ", Catalogue::ColourScheme, 4},
      {"5 - x", Catalogue::ColourScheme, 0},
      {"3 -", Catalogue::Channel, 3},
      {"3 - whatever", Catalogue::Channel, 3},
      {"3 -255", Catalogue::Channel, 3},
      {"3 ", Catalogue::Channel, 0},
      {"3 + 255", Catalogue::Channel, 0},
      {"8 - x", Catalogue::Channel, 0},
      {"\xC3\xBD -", Catalogue::Channel, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SelectEntry(c.text, c.catalogue), c.entry) << '"' << c.text << '"';
  }
}

TEST(Evaluate, PositionFormulas) {
  const float c1 = 1.25f;
  const float c2 = 0.5f;
  // One table serves both axes although the sizes differ (640 and 480), so entries 1 to 6 must not
  // depend on the picture size.
  const float expected[] = {0.948984619f, 0.315322362f, 3.00956967f,
                            1.42841016f,  1.82656718f,  0.974158416f};
  for (int entry = 1; entry <= 6; ++entry) {
    EXPECT_FLOAT_EQ(EvaluateX(entry, c1, c2, 640), expected[entry - 1]) << entry;
    EXPECT_FLOAT_EQ(EvaluateY(entry, c1, c2, 480), expected[entry - 1]) << entry;
  }
  // Entry 7 uses the width for X and the height for Y.
  EXPECT_FLOAT_EQ(EvaluateX(7, c1, c2, 640), 1.24539491f);
  // Here 480 / 4 = 120, less sin(0.5) * 60 = 28.77, leaves 91.23; times cos(1.25) = 0.3153 and
  // divided by 100, that is 0.2877.
  EXPECT_FLOAT_EQ(EvaluateY(7, c1, c2, 480), 0.287682679f);
  // Entry numbers outside the list, below or above, give 0.
  EXPECT_EQ(EvaluateX(0, c1, c2, 640), 0.0f);
  EXPECT_EQ(EvaluateY(8, c1, c2, 480), 0.0f);
}

TEST(Evaluate, TangentNearHalfPiIsStoredUnchanged) {
  const float value = EvaluateX(3, 1.5707964f, 0, 640);
  // The argument is the float just above half pi, hence the large negative tangent. Floats of this
  // size are 2 apart, so the tolerance allows one step.
  EXPECT_NEAR(value, -22877332.0f, 2.0f);
  EXPECT_TRUE(std::isfinite(EvaluateY(3, 1.5707964f, 0, 480)));
}

TEST(Evaluate, Entry7StaysWithinItsAmplitude) {
  float largest = 0;
  for (float c1 = 0; c1 < 360; c1 += 0.37f) {
    for (float c2 = 0; c2 < 360; c2 += 1.13f) {
      largest = std::max(largest, std::fabs(EvaluateX(7, c1, c2, 640)));
    }
  }
  // The bound is (640 / 4 + 60) / 100 = 2.2, reached when sin(C2) is -1 and sin(C1) is 1 or -1.
  // The lower limit below shows that the grid comes close to that peak.
  EXPECT_LE(largest, 2.2f);
  EXPECT_GT(largest, 2.15f);
}

TEST(Evaluate, ColourSchemes) {
  Random random(5);
  Random reference(5);
  EXPECT_EQ(EvaluateScheme(1, 0.3f, 0.4f, random), 16777215.0f);
  EXPECT_EQ(EvaluateScheme(2, 0.3f, 0.4f, random), 0.0f);
  // red = blue from X, green from Y, each the floor of |250 sin|.
  EXPECT_EQ(EvaluateScheme(3, static_cast<float>(test::first_pass::kValueX),
                           static_cast<float>(test::first_pass::kValueY), random),
            static_cast<float>(test::first_pass::kColour));
  // Gives 249, not 250: this float misses half pi by about 4e-8, so in double precision the sine
  // stays just under 1 and the floor drops a whole unit. A sine rounded to single precision would
  // be exactly 1.
  EXPECT_EQ(EvaluateScheme(3, -1.5707964f, 0, random), 249.0f + 65536 * 249);
  EXPECT_EQ(EvaluateScheme(3, 0, 1.5707964f, random), 256.0f * 249);
  EXPECT_EQ(EvaluateScheme(3, 0, 0, random), 0.0f);
  // None of schemes 1 to 3 drew a number.
  EXPECT_EQ(random.Next(), reference.Next());

  // Scheme 4 draws exactly one number u and gives floor(|255^3 sin u|).
  for (int i = 0; i < 1000; ++i) {
    // The twin draws first to learn the u that the scheme is about to use. The product stays below
    // 2^24, so its floor fits a float exactly and can be compared for equality.
    const double u = reference.Next();
    const float colour = EvaluateScheme(4, 0, 0, random);
    EXPECT_EQ(colour, std::floor(std::fabs(std::sin(u) * 16581375.0)));
    ASSERT_GE(colour, 0.0f);
    ASSERT_LT(colour, 16581375.0f * std::sin(1.0f));
  }
  // Still in step after 1000 rounds, so no call drew more or less than one number.
  EXPECT_EQ(random.Next(), reference.Next());
  EXPECT_EQ(EvaluateScheme(5, 0, 0, random), 0.0f);
}

TEST(Evaluate, ChannelAlgorithmsAreNotRounded) {
  const float x = 0.5f;
  const float y = -2.0f;
  EXPECT_EQ(EvaluateChannel(1, x, y), 0.0f);
  EXPECT_EQ(EvaluateChannel(2, x, y), 128.0f);
  EXPECT_EQ(EvaluateChannel(3, x, y), 255.0f);
  EXPECT_FLOAT_EQ(EvaluateChannel(4, x, y), 122.253512f);
  EXPECT_FLOAT_EQ(EvaluateChannel(5, x, y), 231.870844f);
  EXPECT_FLOAT_EQ(EvaluateChannel(6, x, y), 223.783553f);
  // |cos(-2)| * 255 = 0.41615 * 255 = 106.117, with the fraction kept; the negative Y also shows
  // that the sign is dropped.
  EXPECT_FLOAT_EQ(EvaluateChannel(7, x, y), 106.117443f);
  EXPECT_EQ(EvaluateChannel(0, x, y), 0.0f);
}

// When typed is false, entry holds the choice (0 if none matches) and typedValue stays 0; when
// typed is true, entry is 0.
struct ChannelCase {
  std::string text;
  int entry;
  bool typed;
  float typedValue;
};

// A hyphen as the third code point marks a list choice even if no entry matches, as in "ab-".
// Other text is read as a number from its first three code points: "1000" gives 100, "3-255" gives
// 3, and "9 9" gives 99 because the space is skipped. Text with no leading number gives 0.
TEST(ReadChannelBox, EntryOrTypedValue) {
  const ChannelCase cases[] = {
      {"3 - 255", 3, false, 0}, {"3 - whatever", 3, false, 0},
      {"1 -", 1, false, 0},     {"8 - x", 0, false, 0},
      {"ab-", 0, false, 0},     {"\xC3\xBD -", 0, false, 0},
      {"300", 0, true, 300},    {"3-255", 0, true, 3},
      {"", 0, true, 0},         {"1000", 0, true, 100},
      {"2.5", 0, true, 2.5f},   {"12", 0, true, 12},
      {"-5", 0, true, -5},      {"9 9", 0, true, 99},
      {"&HF", 0, true, 15},     {"V\xC3\xBD\xC5\xA1ka", 0, true, 0},
      {"7 x", 0, true, 7},
  };
  for (const auto& c : cases) {
    const ChannelChoice choice = ReadChannelBox(c.text);
    EXPECT_EQ(choice.entry, c.entry) << '"' << c.text << '"';
    EXPECT_EQ(choice.typed, c.typed) << '"' << c.text << '"';
    EXPECT_EQ(choice.typedValue, c.typedValue) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kresmar
