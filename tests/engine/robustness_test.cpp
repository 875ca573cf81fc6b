// Random and extreme input for the text readers and the render pass: every
// result must be finite and within its defined range. This file is also
// built against an engine compiled with the undefined behaviour sanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/pass_tables.h"
#include "engine/render_pass.h"

namespace kresmar {
namespace {

constexpr Catalogue kCatalogues[] = {Catalogue::XFormula, Catalogue::YFormula,
                                     Catalogue::ColourScheme, Catalogue::Channel};

// Source of repeatable random input. Every draw advances the one seeded generator, so adding,
// removing or reordering a draw changes all the input that follows it in the same test.
class Fuzzer {
 public:
  explicit Fuzzer(std::uint64_t seed) : generator_(seed) {}

  // Uniform in 0 to n - 1. n must be at least 1: for 0 the upper bound n - 1 wraps round to the
  // largest size_t.
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(generator_);
  }

  // The length is drawn first and may be 0, so the empty text turns up as well. The bytes include
  // NUL and values above 127, which are negative where char is signed.
  std::string RandomBytes(std::size_t maxLength) {
    std::string text(Below(maxLength + 1), '\0');
    for (char& c : text) c = static_cast<char>(Below(256));
    return text;
  }

  // Draws only from signs, digits, exponent letters, the & H O of radix prefixes and blanks, since
  // evenly spread bytes would seldom get a number reader past its first character.
  std::string NumberLike(std::size_t maxLength) {
    static constexpr std::string_view kAlphabet = "0123456789+-.EeDd&HhOoABCDEFx \t\n,";
    std::string text(Below(maxLength + 1), '\0');
    for (char& c : text) c = kAlphabet[Below(kAlphabet.size())];
    return text;
  }

  // Exactly length digits, unlike the two methods above. The first may be 0, so a caller that
  // needs a large number has to put a nonzero digit in front.
  std::string Digits(std::size_t length) {
    std::string text(length, '0');
    for (char& c : text) c = static_cast<char>('0' + Below(10));
    return text;
  }

  // A third of the results each come from the special values, an even spread over -1000 to 1000,
  // and raw bit patterns. Callers must expect NaN and both infinities.
  float AnyFloat() {
    static constexpr float kSpecial[] = {0.0f,
                                         -0.0f,
                                         1.0f,
                                         -1.0f,
                                         0.5f,
                                         359.999f,
                                         360.0f,
                                         1e-30f,
                                         -1e-30f,
                                         1e30f,
                                         -1e30f,
                                         FLT_MAX,
                                         -FLT_MAX,
                                         FLT_MIN,
                                         16777216.0f,
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::denorm_min()};
    switch (Below(3)) {
      case 0:
        return kSpecial[Below(std::size(kSpecial))];
      case 1:
        return std::uniform_real_distribution<float>(-1000, 1000)(generator_);
      default: {
        // The low 32 bits of the draw become the float's representation. memcpy does this without
        // the undefined behaviour of a pointer cast, which matters in a sanitized build.
        const std::uint32_t bits = static_cast<std::uint32_t>(generator_());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
    }
  }

 private:
  std::mt19937_64 generator_;
};

// Checks one text against all readers. A failed ASSERT leaves only this function, so callers wrap
// the call in ASSERT_NO_FATAL_FAILURE to end the test too.
void CheckTextReaders(const std::string& text) {
  const double number = TextToNumber(text);
  ASSERT_TRUE(std::isfinite(number)) << text.substr(0, 80);

  const ChannelChoice channel = ReadChannelBox(text);
  ASSERT_TRUE(std::isfinite(channel.typedValue));
  ASSERT_GE(channel.entry, 0);
  ASSERT_LE(channel.entry, 7);
  // A choice is either a typed value with entry 0 or a list entry with typedValue 0, never a mix
  // of the two.
  ASSERT_FALSE(channel.typed && channel.entry != 0);
  if (!channel.typed) {
    ASSERT_EQ(channel.typedValue, 0.0f);
  }

  for (const Catalogue catalogue : kCatalogues) {
    const int entry = SelectEntry(text, catalogue);
    ASSERT_GE(entry, 0);
    // The list's size is itself allowed: for n texts the result lies in 0 to n, which is n + 1
    // values, so it is no zero-based index into the list.
    ASSERT_LE(entry, static_cast<int>(ListTexts(catalogue).size()));
    const std::string_view code = FormulaCode(text, catalogue);
    // The code must be the beginning of the text, unchanged. An empty code passes, and one longer
    // than the text fails.
    ASSERT_EQ(text.compare(0, code.size(), code), 0);
  }
}

TEST(Robustness, RandomTextsGiveDefinedResults) {
  Fuzzer fuzzer(1);
  for (int i = 0; i < 20000; ++i) {
    ASSERT_NO_FATAL_FAILURE(CheckTextReaders(fuzzer.RandomBytes(16)));
    ASSERT_NO_FATAL_FAILURE(CheckTextReaders(fuzzer.NumberLike(40)));
  }
  for (int i = 0; i < 200; ++i) {
    ASSERT_NO_FATAL_FAILURE(CheckTextReaders(fuzzer.NumberLike(5000)));
  }
}

TEST(Robustness, HugeNumbersSaturate) {
  Fuzzer fuzzer(2);
  // The leading 9 keeps the number at its full 100001 digits whatever is drawn, far above DBL_MAX,
  // which has 309.
  const std::string longDigits = "9" + fuzzer.Digits(100000);
  EXPECT_EQ(TextToNumber(longDigits), DBL_MAX);
  EXPECT_EQ(TextToNumber("-" + longDigits), -DBL_MAX);
  EXPECT_EQ(TextToNumber("0." + std::string(100000, '0') + longDigits), 0.0);
  // Five digits stay before the point, 9dddd, and 99996 follow it, so the result must lie between
  // 90000 and 100000 however long the fraction is.
  const double split = TextToNumber(longDigits.substr(0, 5) + "." + longDigits.substr(5));
  EXPECT_GT(split, 90000.0);
  EXPECT_LT(split, 100000.0);
  EXPECT_EQ(TextToNumber("1E+99999999999"), DBL_MAX);
  // Here the exponent itself has 100000 digits and fits no integer type, so reading it must
  // saturate as well.
  EXPECT_EQ(TextToNumber("1E" + std::string(100000, '9')), DBL_MAX);
  EXPECT_EQ(TextToNumber("1E-" + std::string(100000, '9')), 0.0);
  // Mantissa and exponent pull in opposite directions. The exponent, near 10 to the power 100000,
  // outweighs the 100001 digits, so the result is 0, and in the next check DBL_MAX.
  EXPECT_EQ(TextToNumber(longDigits + "E-" + std::string(100000, '9')), 0.0);
  EXPECT_EQ(TextToNumber("0." + std::string(100000, '0') + "1E+" + std::string(100000, '9')),
            DBL_MAX);
  EXPECT_EQ(TextToNumber(std::string(100000, '-')), 0.0);
  EXPECT_EQ(TextToNumber(std::string(100000, '.')), 0.0);
  EXPECT_EQ(TextToNumber(std::string(100000, '&')), 0.0);
  EXPECT_EQ(TextToNumber("&H" + std::string(100000, 'F')), DBL_MAX);
  EXPECT_EQ(TextToNumber("&O" + std::string(100000, '7')), DBL_MAX);

  for (int i = 0; i < 200; ++i) {
    std::string hex = "&H";
    // Twenty hex digits stay below 16^20 = 2^80, about 1.209e24, which gives the bound 1.3e24
    // below.
    for (int d = 0; d < 20; ++d) hex += "0123456789ABCDEF"[fuzzer.Below(16)];
    const double value = TextToNumber(hex);
    ASSERT_TRUE(std::isfinite(value)) << hex;
    ASSERT_LT(value, 1.3e24) << hex;
    const double longNumber = TextToNumber(fuzzer.NumberLike(100000));
    ASSERT_TRUE(std::isfinite(longNumber));
  }
}

// params and state live through all the passes, so what one pass leaves behind is input to the
// next.
TEST(Robustness, RandomValuesInTheRenderPass) {
  Fuzzer fuzzer(3);
  Random random(3);
  PassTables tables;
  DrawingParams params;
  RenderState state;
  for (int i = 0; i < 50000; ++i) {
    params.Increment1 = fuzzer.AnyFloat();
    params.Increment2 = fuzzer.AnyFloat();
    params.ZoomX = fuzzer.AnyFloat();
    params.ZoomY = fuzzer.AnyFloat();
    params.CenterX = fuzzer.AnyFloat();
    params.CenterY = fuzzer.AnyFloat();
    // Replaced in about one pass of eight. Otherwise the value left by the pass before is used, so
    // feedback over several passes is tried too.
    if (fuzzer.Below(8) == 0) params.ValueX = fuzzer.AnyFloat();
    if (fuzzer.Below(8) == 0) params.ValueY = fuzzer.AnyFloat();
    if (fuzzer.Below(8) == 0) state.C1 = fuzzer.AnyFloat();
    if (fuzzer.Below(8) == 0) state.C2 = fuzzer.AnyFloat();

    PassInputs inputs;
    // Gives -1 to 8. The -1 lies below anything SelectEntry may return, so the pass is also tried
    // with an entry that no text leads to.
    inputs.xEntry = static_cast<int>(fuzzer.Below(10)) - 1;
    inputs.yEntry = static_cast<int>(fuzzer.Below(10)) - 1;
    inputs.schemeEntry = static_cast<int>(fuzzer.Below(7)) - 1;
    inputs.customColours = fuzzer.Below(2) == 0;
    for (ChannelChoice* channel : {&inputs.red, &inputs.green, &inputs.blue}) {
      *channel =
          ReadChannelBox(fuzzer.Below(2) == 0 ? fuzzer.NumberLike(4) : fuzzer.RandomBytes(4));
      // Set whether or not the channel is typed, which makes combinations ReadChannelBox does not
      // return, such as an untyped channel with a NaN value.
      if (fuzzer.Below(4) == 0) channel->typedValue = fuzzer.AnyFloat();
    }
    inputs.deviationX = ToSingle(TextToNumber(fuzzer.NumberLike(12)));
    inputs.deviationY = fuzzer.AnyFloat();
    inputs.canvasWidth = fuzzer.AnyFloat();
    inputs.canvasHeight = fuzzer.AnyFloat();

    const PlottedPoint point = RenderPass(tables, params, state, inputs, random);
    ASSERT_TRUE(std::isfinite(point.x));
    ASSERT_TRUE(std::isfinite(point.y));
    ASSERT_GE(point.colour, 0);
    ASSERT_LE(point.colour, 16777215);
    ASSERT_TRUE(std::isfinite(state.C1));
    ASSERT_TRUE(std::isfinite(state.C2));
    // Only the upper end is bounded: a negative counter is accepted.
    ASSERT_LT(state.C1, 360.0f);
    ASSERT_LT(state.C2, 360.0f);
    // With entry 0 nothing is asked of ValueX, which may still hold the infinity or NaN put in
    // above. The plotted point must be finite even then.
    if (inputs.xEntry != 0) {
      ASSERT_TRUE(std::isfinite(params.ValueX));
    }
    if (inputs.yEntry != 0) {
      ASSERT_TRUE(std::isfinite(params.ValueY));
    }
    ASSERT_FALSE(StatusText(point.x, point.y).empty());
  }
}

TEST(Robustness, ConversionsOfAnyDouble) {
  Fuzzer fuzzer(4);
  std::mt19937_64 bits(4);
  for (int i = 0; i < 50000; ++i) {
    double value;
    const std::uint64_t raw = bits();
    std::memcpy(&value, &raw, sizeof value);
    // Raw 64-bit patterns are mostly huge or tiny, so every third value is taken from AnyFloat to
    // reach ordinary magnitudes too.
    if (i % 3 == 0) value = fuzzer.AnyFloat();
    const float single = ToSingle(value);
    ASSERT_TRUE(std::isfinite(single));
    ASSERT_TRUE(std::isfinite(IntPart(value)));
    const std::int32_t int32 = ToInt32(value);
    // NaN fails this comparison and is skipped along with values outside the range. The tolerance
    // of 0.5 leaves open which way a half is rounded.
    if (std::fabs(value) < 2147483647.0) {
      ASSERT_LE(std::fabs(int32 - value), 0.5) << value;
    }
    // Rounding comes first and clamping second: 40000.2 becomes 40000 and then 32767. For NaN,
    // too, the two conversions have to agree.
    ASSERT_EQ(ToInt16(value), std::clamp(int32, -32768, 32767)) << value;
    const std::string text = NumberToText(value, 7);
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(std::isfinite(TextToNumber(text)));
    ASSERT_TRUE(std::isfinite(AdvanceCounter(single, fuzzer.AnyFloat())));
    ASSERT_LE(ComposeColour(fuzzer.AnyFloat(), fuzzer.AnyFloat(), fuzzer.AnyFloat()), 16777215);
  }
}

}  // namespace
}  // namespace kresmar
