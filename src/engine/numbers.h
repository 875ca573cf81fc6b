// Number conversions shared by the whole program.
//
// Every parameter, size, coordinate and counter of the program is a 32-bit
// float; formulas are evaluated in double and stored back as float. The
// conversions here have a defined result for every input, including values
// out of range and values that are not finite, so no caller can reach
// undefined behaviour through them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kresmar {

// Rounds to the nearest float. Values beyond the float range give the largest
// finite float of the same sign; NaN gives 0.
float ToSingle(double value);

// Largest integer not above the value (so -2.5 gives -3). NaN gives 0 and an
// infinity gives the largest finite double of its sign.
double IntPart(double value);

// Rounds to the nearest integer, halves to the even neighbour. Values beyond
// the type's range give its nearest limit; NaN gives 0.
std::int16_t ToInt16(double value);
std::int32_t ToInt32(double value);

// Reads the longest leading part of a text that forms a number. Blanks, tabs
// and line feeds are skipped anywhere in the text. Recognises a sign, a
// decimal part with "." as the only separator, an exponent (E or D, then an
// optional sign and digits) and the prefixes &H (hexadecimal) and &O
// (octal). A text that does not begin with a number gives 0. The result is
// always finite: a number beyond the double range gives the largest finite
// double of its sign. The text is UTF-8.
double TextToNumber(std::string_view text);

// Writes a number the way the program shows numbers: at most
// `significantDigits` significant digits, no trailing zeros, no separator for
// whole numbers, a leading minus for negative values, exponent form
// ("1E+30", "1.5E-05") where the plain form would need more digits. The
// separator is the user's decimal separator (UTF-8), passed in by the caller.
std::string NumberToText(double value, int significantDigits,
                         std::string_view decimalSeparator = ".");

// A float as text for display: NumberToText with 7 significant digits.
std::string SingleToText(float value, std::string_view decimalSeparator = ".");

}  // namespace kresmar
