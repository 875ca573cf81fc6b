/*
 * Holds the number and text conversions to exact results: fixed tables for the edge cases, and
 * second sources where a table cannot reach. Two seeded random tests join the directions, one
 * reading back what was written with 17 digits, the other comparing the written text with printf's
 * %G. The UTF-8 length is measured against SequenceByDefinition, a plain restatement of the rules,
 * so a rule changed in the engine has to be changed there too. The loops stream their input into
 * the failure message, since a failed comparison alone does not tell which row it was.
 */
#include "engine/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/text_utils.h"

namespace kresmar {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ToSingle, RoundsToNearestAndSaturates) {
  EXPECT_EQ(ToSingle(0.1), 0.1f);
  EXPECT_EQ(ToSingle(static_cast<double>(-321.1696f)), -321.1696f);
  // Neighbouring floats at 1 are about 1.2e-7 apart, so an excess of 1e-8 is lost in the rounding.
  EXPECT_EQ(ToSingle(1.00000001), 1.0f);
  EXPECT_EQ(ToSingle(1e300), FLT_MAX);
  EXPECT_EQ(ToSingle(-1e300), -FLT_MAX);
  // Above FLT_MAX as a double, but by far less than half a float step, which is about 3e-8 of the
  // value. Together with 1e300 this covers both a slight and a gross excess.
  EXPECT_EQ(ToSingle(static_cast<double>(FLT_MAX) * (1 + 1e-12)), FLT_MAX);
  EXPECT_EQ(ToSingle(kInf), FLT_MAX);
  EXPECT_EQ(ToSingle(-kInf), -FLT_MAX);
  EXPECT_EQ(ToSingle(kNaN), 0.0f);
  // The smallest positive float is about 1.4e-45, so 1e-60 is nearer to zero.
  EXPECT_EQ(ToSingle(1e-60), 0.0f);
}

TEST(IntPart, FloorsWithDefinedNonFiniteResults) {
  EXPECT_EQ(IntPart(2.5), 2.0);
  // Flooring goes towards minus infinity: cutting off the fraction would give -2 here and 0 for
  // -0.5.
  EXPECT_EQ(IntPart(-2.5), -3.0);
  EXPECT_EQ(IntPart(-0.5), -1.0);
  EXPECT_EQ(IntPart(7.0), 7.0);
  // Doubles this large are whole already. A detour through an integer type would overflow, so this
  // row guards the way the result is found.
  EXPECT_EQ(IntPart(1e300), 1e300);
  EXPECT_EQ(IntPart(kNaN), 0.0);
  EXPECT_EQ(IntPart(kInf), DBL_MAX);
  EXPECT_EQ(IntPart(-kInf), -DBL_MAX);
  // EXPECT_EQ takes -0.0 and 0.0 for equal, so the sign of a zero has to be asked for separately.
  EXPECT_FALSE(std::signbit(IntPart(-0.0)));
}

// One input with its result in both widths, so that a row shows where 16 bits saturate while 32
// bits still hold the value.
struct RoundCase {
  double value;
  std::int16_t int16;
  std::int32_t int32;
};

TEST(IntegerConversion, RoundsHalvesToEvenAndSaturates) {
  // Rounding comes before saturating: 32767.5 lies between 32767 and 32768, goes to the even
  // 32768, and only then is held at 32767 in 16 bits. Likewise -32768.5 goes to -32768, which
  // fits, and 2147483647.5 goes to 2147483648, which does not. The smallest int32 is written as
  // -2147483647 - 1 because the literal 2147483648 does not fit an int.
  const RoundCase cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 2},
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-2.5, -2, -2},
      {-3.5, -4, -4},
      {2.4999999, 2, 2},
      {2.5000001, 3, 3},
      {-0.4, 0, 0},
      {32767.4, 32767, 32767},
      {32767.5, 32767, 32768},
      {-32768.5, -32768, -32768},
      {-32769.0, -32768, -32769},
      {65535.0, 32767, 65535},
      {2147483646.5, 32767, 2147483646},
      {2147483647.5, 32767, 2147483647},
      {-2147483648.5, -32768, -2147483647 - 1},
      {-2147483649.5, -32768, -2147483647 - 1},
      {1e300, 32767, 2147483647},
      {-1e300, -32768, -2147483647 - 1},
      {kInf, 32767, 2147483647},
      {-kInf, -32768, -2147483647 - 1},
      {kNaN, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToInt16(c.value), c.int16) << c.value;
    EXPECT_EQ(ToInt32(c.value), c.int32) << c.value;
  }
  EXPECT_EQ(RoundHalfEven(4.5), 4.0);
  EXPECT_EQ(RoundHalfEven(-4.5), -4.0);
  // The result stays a double, so nothing saturates here, unlike in the two integer conversions
  // above.
  EXPECT_EQ(RoundHalfEven(1e300), 1e300);
}

struct TextCase {
  std::string text;
  double value;
};

TEST(TextToNumber, ReadsTheLongestLeadingNumber) {
  // Hexadecimal and octal values of up to 16 bits are read as signed 16-bit numbers, and those
  // above that up to 32 bits as signed 32-bit ones: &HFFFF is 65535 - 65536 = -1, &H10000 is
  // 65536, &HFFFFFFFF is -1 again and &H100000000 is positive. The value decides and not the count
  // of digits, as the row with many leading zeros shows. A sign before the & ends the number at
  // once, which gives 0.
  const TextCase cases[] = {
      {"", 0},
      {"0", 0},
      {"42", 42},
      {"12abc", 12},
      {"0,5", 0},
      {".5", 0.5},
      {".", 0},
      {"5.", 5},
      {"-.5", -0.5},
      {"1.2.3", 1.2},
      {"12.5%", 12.5},
      {"abc", 0},
      {"x12", 0},
      {"0x10", 0},
      {"+7", 7},
      {"-7", -7},
      {"+-7", 0},
      {"--7", 0},
      {"-", 0},
      {"3.14159", 3.14159},
      {"0.1", 0.1},
      {"00012.50", 12.5},
      {"1\xC2\xA0"
       "2",
       1},  // a no-break space is not a blank
      // Blanks, tabs and line feeds are skipped anywhere.
      {"1 2 3", 123},
      {"- 5", -5},
      {" \t\n42", 42},
      {"4\t2.\n5", 42.5},
      {"1 E 2", 100},
      {"1\r2", 1},
      // Exponents with E or D; a marker without digits is not part of it.
      {"1.5E3", 1500},
      {"1.5e-3", 0.0015},
      {"2D2", 200},
      {"2d+2", 200},
      {"25D-1", 2.5},
      {"1E", 1},
      {"1E+", 1},
      {"1E-", 1},
      {"1Ex", 1},
      {"E5", 0},
      {".E5", 0},
      {".5E1", 5},
      {"1E308", 1e308},
      {"1E309", DBL_MAX},
      {"-1E309", -DBL_MAX},
      {"1.7976931348623157E308", DBL_MAX},
      {"1.7976931348623159E308", DBL_MAX},
      {"1E+99999999999", DBL_MAX},
      {"-1D+99999999999999999999999", -DBL_MAX},
      {"1E-99999999999", 0},
      {"0E99999", 0},
      {"1E-400", 0},
      // Hexadecimal and octal.
      {"&HFF", 255},
      {"&hff", 255},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&HFFFF", -1},
      {"&H10000", 65536},
      {"&H7FFFFFFF", 2147483647},
      {"&H80000000", -2147483648.0},
      {"&HFFFFFFFF", -1},
      {"&H100000000", 4294967296.0},
      {"&HFFFFFFFFFFFFFFFF", 18446744073709551615.0},
      {"&H" + std::string(20, 'F'), 1208925819614629174706175.0},
      {"&H" + std::string(300, 'F'), DBL_MAX},
      {"&H0000000000000000000001", 1},
      {"& H 1 0", 16},
      {"&H1G", 1},
      {"&H", 0},
      {"&HG", 0},
      {"-&H5", 0},
      {"+&H5", 0},
      {"&X5", 0},
      {"&", 0},
      {"&O17", 15},
      {"&o777", 511},
      {"&O177777", -1},
      {"&O78", 7},
      {"&O8", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToNumber(c.text), c.value) << '"' << c.text << '"';
  }
  // Zero comes back without a sign, both when it is written as such and when a tiny negative
  // number underflows. The table cannot show this, since -0.0 == 0.0.
  EXPECT_FALSE(std::signbit(TextToNumber("-0")));
  EXPECT_FALSE(std::signbit(TextToNumber("-1E-400")));
}

TEST(TextToNumber, ReadsThousandsOfDigitsCorrectly) {
  EXPECT_EQ(TextToNumber("1" + std::string(400, '0')), DBL_MAX);
  EXPECT_EQ(TextToNumber("-1" + std::string(100000, '0')), -DBL_MAX);
  EXPECT_EQ(TextToNumber("1" + std::string(300, '0')), 1e300);
  EXPECT_EQ(TextToNumber("0." + std::string(300, '0') + "1"), 1e-301);
  EXPECT_EQ(TextToNumber("0." + std::string(400, '0') + "1"), 0);
  // The digit alone stands for 1E-100001, far below the smallest double. The exponent must be
  // added to the digit's place before the range is judged: -100001 + 100000 = -1, hence 0.1.
  EXPECT_EQ(TextToNumber("0." + std::string(100000, '0') + "1E100000"), 0.1);
  // The same in the other direction: 10^1000 overflows on its own, but the exponent brings it back
  // to 1.
  EXPECT_EQ(TextToNumber("1" + std::string(1000, '0') + "E-1000"), 1);
  EXPECT_EQ(TextToNumber("0." + std::string(2000, '3')), 1.0 / 3);
  EXPECT_EQ(TextToNumber(std::string(100000, ' ') + "5"), 5);
  // 2^53 + 1 lies halfway between two doubles and goes to the even one;
  // a non-zero digit far beyond the first 800 still decides the rounding.
  EXPECT_EQ(TextToNumber("9007199254740993"), 9007199254740992.0);
  // The 16 digits are followed by 901 more and E-901 puts the point back behind the 16, so the
  // value is 9007199254740993.00...01, just above the halfway point, and rounds up.
  EXPECT_EQ(TextToNumber("9007199254740993" + std::string(900, '0') + "1E-901"),
            9007199254740994.0);
  // Equally long but ending in 0, so it is the exact tie again. The length of the text alone must
  // not tip the rounding.
  EXPECT_EQ(TextToNumber("9007199254740993" + std::string(900, '0') + "0E-901"),
            9007199254740992.0);
}

// The separator is a string and not a char, because a decimal mark can take several bytes, as the
// two-byte middle dot does.
struct TextOutCase {
  double value;
  int digits;
  const char* separator;
  std::string text;
};

TEST(NumberToText, WritesLikeGeneralFormatWithoutLocale) {
  // The E form starts when the decimal exponent, taken after rounding, is below -4 or not below
  // the digit count. With 7 digits 1234567 has exponent 6 and stays plain, 12345678 has 7 and does
  // not, and 9999999.5 first rounds up to 10000000 and so becomes 1E+07. A digit count of 0 works
  // as 1, and infinities are written as the largest double.
  const TextOutCase cases[] = {
      {0, 7, ".", "0"},
      {-0.0, 7, ".", "0"},
      {100, 7, ".", "100"},
      {-100, 7, ".", "-100"},
      {1234567, 7, ".", "1234567"},
      {12345678, 7, ".", "1.234568E+07"},
      {9999999.5, 7, ".", "1E+07"},
      {1e30, 7, ".", "1E+30"},
      {1.5e-300, 7, ".", "1.5E-300"},
      {1e100, 7, ".", "1E+100"},
      {0.0001, 7, ".", "0.0001"},
      {0.00012345, 7, ".", "0.00012345"},
      {0.00001, 7, ".", "1E-05"},
      {-0.000015, 7, ",", "-1,5E-05"},
      {640.5, 7, ",", "640,5"},
      {2.5, 7, "\xC2\xB7",
       "2\xC2\xB7"
       "5"},
      {123456789, 15, ".", "123456789"},
      {0.1, 17, ".", "0.10000000000000001"},
      {2.5, 1, ".", "2"},
      {123, 0, ".", "1E+02"},
      {kNaN, 7, ".", "0"},
      {kInf, 7, ".", "1.797693E+308"},
      {-kInf, 7, ".", "-1.797693E+308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberToText(c.value, c.digits, c.separator), c.text) << c.value;
  }
}

TEST(SingleToText, WritesSevenSignificantDigits) {
  EXPECT_EQ(SingleToText(0.8f), "0.8");
  EXPECT_EQ(SingleToText(321.1696f), "321.1696");
  EXPECT_EQ(SingleToText(100), "100");
  EXPECT_EQ(SingleToText(-100), "-100");
  EXPECT_EQ(SingleToText(0.00001f), "1E-05");
  EXPECT_EQ(SingleToText(640.5f, ","), "640,5");
  EXPECT_EQ(SingleToText(0.8f, ","), "0,8");
  // Eight digits are one too many for a float's seven, so even this whole number goes to the E
  // form, rounded.
  EXPECT_EQ(SingleToText(16777215), "1.677722E+07");
  EXPECT_EQ(SingleToText(-0.0f), "0");
  EXPECT_EQ(SingleToText(std::numeric_limits<float>::infinity()), "3.402823E+38");
  EXPECT_EQ(SingleToText(-std::numeric_limits<float>::infinity()), "-3.402823E+38");
  EXPECT_EQ(SingleToText(std::numeric_limits<float>::quiet_NaN()), "0");
}

TEST(NumberText, SeventeenDigitsReadBackExactly) {
  // The seed is fixed so that a failure comes back on the next run.
  std::mt19937_64 generator(20240601);
  for (int i = 0; i < 20000; ++i) {
    double value;
    const std::uint64_t bits = generator();
    static_assert(sizeof(value) == sizeof(bits));
    // Random bit patterns reach the whole range of exponents, subnormal numbers included, which a
    // uniform distribution of values would hardly touch.
    std::memcpy(&value, &bits, sizeof value);
    // Infinities and NaN are written as the largest double and as 0, so they cannot read back as
    // themselves.
    if (!std::isfinite(value)) continue;
    const std::string text = NumberToText(value, 17);
    ASSERT_EQ(TextToNumber(text), value == 0 ? 0.0 : value) << text;
  }
}

TEST(NumberText, MatchesGeneralFormatOfTheCLocale) {
  // The tests run in the "C" locale, where printf's %G is the reference.
  std::mt19937_64 generator(7);
  // The exponent is drawn and not the value, so the magnitudes spread evenly on both sides of the
  // switch to the E form.
  std::uniform_real_distribution<double> exponent(-12, 12);
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(generator() % 17);
    double value = std::pow(10.0, exponent(generator));
    if (i % 2) value = -value;
    // Few decimals often leave trailing zeros to strip. Values below 0.0005 become 0 here, which
    // is why zero is skipped next.
    if (i % 5 == 0) value = std::round(value * 1000) / 1000;
    if (value == 0) continue;  // printf writes "-0", the program "0"
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.*G", digits, value);
    ASSERT_EQ(NumberToText(value, digits), expected) << digits << " " << value;
  }
}

TEST(Utf8Prefix, CountsCodePoints) {
  EXPECT_EQ(Utf8Prefix("V\xC3\xBD\xC5\xA1ka", 2), "V\xC3\xBD");
  EXPECT_EQ(Utf8Prefix("V\xC3\xBD\xC5\xA1ka", 3), "V\xC3\xBD\xC5\xA1");
  EXPECT_EQ(Utf8Prefix("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8Prefix("abc", 5), "abc");
  EXPECT_EQ(Utf8Prefix("abc", 0), "");
  EXPECT_EQ(Utf8Prefix("", 3), "");
  // Malformed bytes count one each.
  EXPECT_EQ(Utf8Prefix("\xFF\xFE"
                       "ab",
                       3),
            "\xFF\xFE"
            "a");
  // The lead byte C3 wants a continuation byte and finds a, so it counts alone and a is the
  // second. The literal is split because a and b are hex digits and would be read into the escape.
  EXPECT_EQ(Utf8Prefix("\xC3"
                       "ab",
                       2),
            "\xC3"
            "a");
  EXPECT_EQ(Utf8Prefix("a\xE2\x82", 2), "a\xE2");
}

// What a sequence's bytes say by the definition: the length its lead byte
// calls for when every continuation byte is one, and for Strict the code
// point also in the shortest form, no surrogate and at most U+10FFFF.
std::size_t SequenceByDefinition(std::string_view text, Utf8Check check) {
  // Without the cast a byte from 0x80 up could be negative where char is signed, and the
  // comparison with 0x80 below would take it for ASCII.
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (text.empty()) return 0;
  const unsigned lead = at(0);
  std::size_t length = 0;
  std::uint32_t point = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07;
  } else {
    // A continuation byte cannot begin a sequence, and F8 to FF belong to no form.
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((at(k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 BD starts with 3, and 3 << 6 | 0x3D gives 0xFD, the
    // code point of ý.
    point = point << 6 | (at(k) & 0x3F);
  }
  // Indexed by the length: the smallest code point that needs that many bytes. E0 80 80 yields 0,
  // which is below 0x800 and so overlong.
  const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (check == Utf8Check::Loose) {
    // Only the lead bytes of two-byte forms that are not overlong, and none
    // above F4.
    return lead >= 0xC2 && lead <= 0xF4 ? length : 0;
  }
  if (point < shortest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
    return 0;
  }
  return length;
}

TEST(Utf8SequenceLength, AgreesWithTheDefinitionForEveryShortText) {
  for (const Utf8Check check : {Utf8Check::Loose, Utf8Check::Strict}) {
    // Every text of one to three bytes.
    for (std::uint32_t bytes = 0; bytes < (1u << 24); ++bytes) {
      const char text[3] = {static_cast<char>(bytes >> 16), static_cast<char>(bytes >> 8),
                            static_cast<char>(bytes)};
      for (std::size_t size = 1; size <= 3; ++size) {
        if (size < 3 && (bytes & 0xFFFF) != 0) continue;  // each shorter text once
        const std::string_view view(text, size);
        ASSERT_EQ(Utf8SequenceLength(view, 0, check), SequenceByDefinition(view, check))
            << static_cast<int>(check) << " " << std::hex << bytes << " size " << size;
      }
    }
    // Four bytes: every first and second byte, the edges of the
    // continuation range for the other two.
    for (unsigned first = 0xE0; first <= 0xFF; ++first) {
      for (unsigned second = 0; second <= 0xFF; ++second) {
        // The last two bytes share one value, just outside or at the ends of 80 to BF, because all
        // four-byte texts would be too many to try.
        for (const unsigned rest : {0x00u, 0x7Fu, 0x80u, 0xBFu, 0xC0u}) {
          const char text[4] = {static_cast<char>(first), static_cast<char>(second),
                                static_cast<char>(rest), static_cast<char>(rest)};
          const std::string_view view(text, 4);
          ASSERT_EQ(Utf8SequenceLength(view, 0, check), SequenceByDefinition(view, check))
              << static_cast<int>(check) << " " << std::hex << first << " " << second << " "
              << rest;
        }
      }
    }
  }
}

TEST(Utf8SequenceLength, TellsTheLooseAndTheStrictCheckApart) {
  const struct {
    const char* text;
    std::size_t loose, strict;
  } cases[] = {
      {"\xC3\xBD", 2, 2},          // ý
      {"\xF0\x9F\x98\x80", 4, 4},  // U+1F600
      {"\xE0\x80\x80", 3, 0},      // overlong U+0000
      {"\xED\xA0\x80", 3, 0},      // the surrogate U+D800
      {"\xF0\x80\x80\x80", 4, 0},  // overlong
      {"\xF4\x90\x80\x80", 4, 0},  // above U+10FFFF
      {"\xC0\x80", 0, 0},          // overlong two-byte forms pass neither
      {"\xE2\x82", 0, 0},          // cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8SequenceLength(c.text, 0, Utf8Check::Loose), c.loose) << c.text;
    EXPECT_EQ(Utf8SequenceLength(c.text, 0, Utf8Check::Strict), c.strict) << c.text;
  }
  // A position within the text, and one at its end.
  EXPECT_EQ(Utf8SequenceLength("a\xC3\xBD", 1, Utf8Check::Strict), 2u);
  EXPECT_EQ(Utf8SequenceLength("a", 1, Utf8Check::Loose), 0u);
}

TEST(ParseExact, TakesTheWholeTextOrNothing) {
  EXPECT_EQ(ParseExact<std::int32_t>("16777215"), 16777215);
  EXPECT_EQ(ParseExact<std::int32_t>("-500"), -500);
  // Nothing may be left over and nothing skipped, so a plus sign or a blank is refused, unlike in
  // TextToNumber. 2147483648 is one above the largest int32.
  for (const char* bad : {"", "+1", " 1", "1 ", "1e3", "0x10", "2147483648", "1.0"}) {
    EXPECT_EQ(ParseExact<std::int32_t>(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(ParseExact<std::uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(ParseExact<std::uint64_t>("18446744073709551616"), std::nullopt);
  EXPECT_EQ(ParseExact<std::uint64_t>("-1"), std::nullopt);
  EXPECT_EQ(ParseExact<float>("1e3"), 1000.0f);
  EXPECT_EQ(ParseExact<float>("-0.5"), -0.5f);
  // The callers refuse what is not finite.
  EXPECT_TRUE(std::isinf(ParseExact<float>("inf").value_or(0)));
  for (const char* bad : {"", "+1", "1,5", ".", "1e", "1e99"}) {
    EXPECT_EQ(ParseExact<float>(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace kresmar
