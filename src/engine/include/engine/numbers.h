// Number conversions shared by the whole program.
//
// Every parameter, size, coordinate and counter of the program is a 32-bit
// float; formulas are evaluated in double and stored back as float. The
// conversions here have a defined result for every input, including values
// out of range and values that are not finite, so no caller can reach
// undefined behaviour through them.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace kresmar {

// Rounds to the nearest float. Values beyond the float range give the largest
// finite float of the same sign; NaN gives 0.
inline float ToSingle(double value) {
  if (std::fabs(value) <= static_cast<double>(FLT_MAX)) return static_cast<float>(value);
  if (std::isnan(value)) return 0.0f;
  return value > 0 ? FLT_MAX : -FLT_MAX;
}

// Largest integer not above the value (so -2.5 gives -3), never -0. NaN gives
// 0 and an infinity gives the largest finite double of its sign.
inline double IntPart(double value) {
  if (std::isnan(value)) return 0.0;
  if (std::isinf(value)) return value > 0 ? DBL_MAX : -DBL_MAX;
  return std::floor(value) + 0.0;  // + 0.0 turns -0 into 0
}

// The nearest integer as a double, halves to the even neighbour, whatever
// the floating-point rounding mode. NaN and infinities come back unchanged,
// and so does -0; any other value that rounds to 0 gives +0. From 2^52 on
// every double is whole; below it the magnitude's integer part fits a 64-bit
// integer, which gives it without a call, and the choice between it and the
// next integer is arithmetic, not a branch: the fraction of a counter's sum
// falls on either side of one half at random, which a branch would
// mispredict on every other pass. Halves to even is symmetric about 0.
inline double RoundHalfEven(double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 0x1p52)) return value;
  const std::int64_t whole = static_cast<std::int64_t>(magnitude);
  const double fraction = magnitude - static_cast<double>(whole);  // exact
  const std::int64_t up = static_cast<std::int64_t>(fraction > 0.5) |
                          (static_cast<std::int64_t>(fraction == 0.5) & (whole & 1));
  const std::int64_t rounded = whole + up;
  if (rounded == 0) return value == 0 ? value : 0.0;
  return std::copysign(static_cast<double>(rounded), value);
}

namespace detail {
template <typename Int>
Int RoundToInt(double value) {
  constexpr double kLowest = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double kHighest = static_cast<double>(std::numeric_limits<Int>::max());
  // A whole number within the range, as colours mostly are: nothing to round.
  if (value >= kLowest && value <= kHighest) {
    const Int whole = static_cast<Int>(value);  // in range, so defined
    if (static_cast<double>(whole) == value) return whole;
  }
  if (std::isnan(value)) return 0;
  const double rounded = RoundHalfEven(value);
  constexpr double kMin = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double kMax = static_cast<double>(std::numeric_limits<Int>::max());
  if (rounded <= kMin) return std::numeric_limits<Int>::min();
  if (rounded >= kMax) return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}
}  // namespace detail

// Rounds to the nearest integer, halves to the even neighbour. Values beyond
// the type's range give its nearest limit; NaN gives 0.
inline std::int16_t ToInt16(double value) { return detail::RoundToInt<std::int16_t>(value); }
inline std::int32_t ToInt32(double value) { return detail::RoundToInt<std::int32_t>(value); }

// Reads the longest leading part of a text that forms a number. Blanks, tabs
// and line feeds are skipped anywhere in the text. Recognises a sign, a
// decimal part with "." as the only separator, an exponent (E or D, then an
// optional sign and digits) and the prefixes &H (hexadecimal) and &O
// (octal). A text that does not begin with a number gives 0. The result is
// always finite: a number beyond the double range gives the largest finite
// double of its sign, one too small for it gives 0. An exponent marker
// without digits is not part of the number ("1E+" gives 1). &H and &O
// numbers of up to 16 bits read as signed 16-bit integers (&HFFFF gives -1),
// up to 32 bits as signed 32-bit integers (&HFFFFFFFF gives -1, &H10000
// gives 65536), longer ones as their unsigned value; a sign before & gives
// 0. Works in one pass over the text and does not depend on the C locale.
// The text is UTF-8.
double TextToNumber(std::string_view text);

// Writes a number the way the program shows numbers: at most
// `significantDigits` significant digits, no trailing zeros, no separator for
// whole numbers, a leading minus for negative values, exponent form
// ("1E+30", "1.5E-05") where the plain form would need more digits. The
// separator is the user's decimal separator (UTF-8), passed in by the caller.
// The choice between the two forms is that of printf's %G: exponent form
// when the decimal exponent is below -4 or not below the number of digits;
// the exponent has a sign and at least two digits. Never "-0". NaN gives
// "0", an infinity is written as the largest finite double of its sign.
// `significantDigits` is taken within 1 to 40. Independent of the C locale.
std::string NumberToText(double value, int significantDigits,
                         std::string_view decimalSeparator = ".");

// A float as text for display: NumberToText with 7 significant digits
// ("0.8", "321.1696", "1E-05"). An infinity is written as the largest finite
// float of its sign, NaN as "0".
std::string SingleToText(float value, std::string_view decimalSeparator = ".");

}  // namespace kresmar
