/*
 * Turns text into doubles and doubles into text, with a finite or fixed answer for odd input.
 * Reading goes through a cursor that hides blanks; a text starting with an ampersand branches to
 * the radix reader, and any other is rebuilt as a normalised scientific string for
 * std::from_chars. Writing goes the other way: std::to_chars rounds to scientific form, whose
 * digits and exponent are then laid out as plain or exponent text. The functions share no state,
 * so calls need no order.
 */
#include "engine/numbers.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

namespace kresmar {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Walks a text, skipping the blanks that the number reader ignores.
class BlankSkippingCursor {
 public:
  // Skipping here and after each advance keeps pos_ on a non-blank character or at the end, so "1
  // 2" reads as 12.
  explicit BlankSkippingCursor(std::string_view text) : text_(text) { Skip(); }
  bool AtEnd() const { return pos_ >= text_.size(); }
  // The '\0' at the end is no digit, sign or marker, so the reading loops stop there without a
  // test of their own.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Advance() {
    ++pos_;
    Skip();
  }

 private:
  void Skip() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }
  // Only a view: the caller's text must outlive the cursor.
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Caps a typed exponent far beyond any double, yet small enough that the 64-bit sums and the
// times-ten step cannot overflow.
constexpr std::int64_t kExponentLimit = 1'000'000'000;

// &H and &O numbers. Up to 16 bits the digits are a signed 16-bit integer,
// up to 32 bits a signed 32-bit integer; longer numbers give their unsigned
// magnitude (at most the largest double).
double ReadRadixNumber(BlankSkippingCursor& cursor, unsigned radix) {
  std::uint64_t exact = 0;
  bool exactFits = true;
  double large = 0;
  bool any = false;
  for (;;) {
    const char c = cursor.Peek();
    unsigned digit;
    if (IsDigit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    // A digit too large for the radix ends the number: "&O18" gives 1.
    if (digit >= radix) break;
    any = true;
    if (exactFits) {
      // Tested before multiplying, since unsigned overflow would wrap silently. The digit that no
      // longer fits is not lost: the block below adds it to the double in the same turn.
      if (exact > (std::numeric_limits<std::uint64_t>::max() - digit) / radix) {
        exactFits = false;
        large = static_cast<double>(exact);
      } else {
        exact = exact * radix + digit;
      }
    }
    if (!exactFits) {
      // The product may reach infinity; the minimum brings it back to the largest double.
      large = std::min(large * radix + digit, DBL_MAX);
    }
    cursor.Advance();
  }
  if (!any) return 0;
  if (!exactFits) return large;
  // The value decides the width, not the count of digits typed: &H7FFF is 32767, &H8000 is -32768,
  // and both &HFFFF and &H0000FFFF are -1, while &H10000 is 65536.
  if (exact <= 0xFFFF) {
    return exact >= 0x8000 ? static_cast<double>(exact) - 65536.0 : static_cast<double>(exact);
  }
  if (exact <= 0xFFFFFFFF) {
    return exact >= 0x80000000 ? static_cast<double>(exact) - 4294967296.0
                               : static_cast<double>(exact);
  }
  return static_cast<double>(exact);
}

}  // namespace

double TextToNumber(std::string_view text) {
  BlankSkippingCursor cursor(text);

  if (cursor.Peek() == '&') {
    cursor.Advance();
    const char prefix = cursor.Peek();
    if (prefix == 'H' || prefix == 'h') {
      cursor.Advance();
      return ReadRadixNumber(cursor, 16u);
    }
    if (prefix == 'O' || prefix == 'o') {
      cursor.Advance();
      return ReadRadixNumber(cursor, 8u);
    }
    return 0;
  }

  bool negative = false;
  if (cursor.Peek() == '+' || cursor.Peek() == '-') {
    negative = cursor.Peek() == '-';
    cursor.Advance();
  }

  // The significant digits go into a bounded buffer in the form
  // "d.ddd...E<exp>", which std::from_chars reads with correct rounding.
  // Digits beyond the buffer only matter as "something non-zero follows",
  // which one extra 1 records; that keeps the rounding correct.
  constexpr std::size_t kMaxDigits = 800;
  // The 40 spare places hold the point, the extra 1, the 'e' and an exponent of at most four
  // characters.
  std::array<char, kMaxDigits + 40> buffer;
  std::size_t digitCount = 0;        // significant digits stored
  bool droppedNonZero = false;       // a non-zero digit did not fit
  std::int64_t decimalExponent = 0;  // value = 0.d1d2d3... * 10^decimalExponent
  bool anyMantissaDigit = false;
  bool seenNonZero = false;

  // Leading zeros are not stored; those after the point lower the exponent instead. "12.5" stores
  // 125 with exponent 2, and "0.05" stores 5 with exponent -1. Integer digits raise the exponent
  // even when the buffer is full.
  auto addDigit = [&](char c, bool fractional) {
    anyMantissaDigit = true;
    if (!seenNonZero) {
      if (c == '0') {
        if (fractional) decimalExponent = std::max(decimalExponent - 1, -kExponentLimit * 4);
        return;
      }
      seenNonZero = true;
    }
    if (!fractional) decimalExponent = std::min(decimalExponent + 1, kExponentLimit * 4);
    if (digitCount < kMaxDigits) {
      // From the second digit on, places shift by one to leave index 1 free for the point.
      buffer[digitCount + (digitCount > 0 ? 1 : 0)] = c;
      ++digitCount;
    } else if (c != '0') {
      droppedNonZero = true;
    }
  };

  while (IsDigit(cursor.Peek())) {
    addDigit(cursor.Peek(), false);
    cursor.Advance();
  }
  if (cursor.Peek() == '.') {
    cursor.Advance();
    while (IsDigit(cursor.Peek())) {
      addDigit(cursor.Peek(), true);
      cursor.Advance();
    }
  }
  if (!anyMantissaDigit) return 0;

  std::int64_t exponent = 0;
  {
    const char marker = cursor.Peek();
    if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
      // The marker belongs to the number only when digits follow it. Since
      // the text after the number is ignored, reading ahead is harmless.
      cursor.Advance();
      bool exponentNegative = false;
      if (cursor.Peek() == '+' || cursor.Peek() == '-') {
        exponentNegative = cursor.Peek() == '-';
        cursor.Advance();
      }
      while (IsDigit(cursor.Peek())) {
        exponent = std::min<std::int64_t>(exponent * 10 + (cursor.Peek() - '0'), kExponentLimit);
        cursor.Advance();
      }
      if (exponentNegative) exponent = -exponent;
    }
  }

  if (!seenNonZero) return 0;  // all digits zero: 0 whatever the exponent

  // Scientific exponent of the first significant digit.
  const std::int64_t scientific = decimalExponent - 1 + exponent;
  const double magnitudeLimit = negative ? -DBL_MAX : DBL_MAX;
  // Both cuts lie well outside the double range, and they keep the exponent short enough for the
  // buffer.
  if (scientific > 400) return magnitudeLimit;
  if (scientific < -400) return 0;

  if (droppedNonZero) {
    buffer[digitCount + 1] = '1';
    ++digitCount;
  }
  std::size_t length = digitCount + (digitCount > 1 ? 1 : 0);
  if (digitCount > 1) buffer[1] = '.';
  buffer[length++] = 'e';
  const auto tail =
      std::to_chars(buffer.data() + length, buffer.data() + buffer.size(), scientific);
  length = static_cast<std::size_t>(tail.ptr - buffer.data());

  double value = 0;
  const auto parsed =
      std::from_chars(buffer.data(), buffer.data() + length, value, std::chars_format::scientific);
  // std::from_chars leaves the value untouched here, so the exponent's sign tells overflow from
  // underflow: "1E309" gives the largest double, "1E-330" gives 0.
  if (parsed.ec == std::errc::result_out_of_range) {
    value = scientific > 0 ? DBL_MAX : 0.0;
  } else if (parsed.ec != std::errc() || !std::isfinite(value)) {
    value = 0;
  }
  // Keeps a negative number that underflowed from coming back as -0.
  if (value == 0) return 0;
  return negative ? -value : value;
}

std::string NumberToText(double value, int significantDigits, std::string_view decimalSeparator) {
  if (std::isnan(value)) return "0";
  if (std::isinf(value)) value = value > 0 ? DBL_MAX : -DBL_MAX;
  if (value == 0) return "0";  // also -0
  const int digits = std::clamp(significantDigits, 1, 40);

  // Scientific form with the requested digits: "d.ddde+x" or "de+x".
  std::array<char, 80> buffer;
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                     std::chars_format::scientific, digits - 1);
  const std::string_view scientific(buffer.data(),
                                    static_cast<std::size_t>(written.ptr - buffer.data()));
  const std::size_t ePos = scientific.find('e');
  // The exponent is taken after rounding, so a carry is already in it: 999.96 with 4 digits
  // becomes "1.000e+03" and shows as "1000". std::from_chars accepts no '+', hence the skip.
  int exponent = 0;
  std::from_chars(scientific.data() + ePos + 1 + (scientific[ePos + 1] == '+' ? 1 : 0),
                  scientific.data() + scientific.size(), exponent);

  const bool negative = scientific.front() == '-';
  std::string mantissaDigits;
  mantissaDigits.reserve(static_cast<std::size_t>(digits));
  for (std::size_t i = negative ? 1 : 0; i < ePos; ++i) {
    if (IsDigit(scientific[i])) mantissaDigits.push_back(scientific[i]);
  }
  while (mantissaDigits.size() > 1 && mantissaDigits.back() == '0') {
    mantissaDigits.pop_back();
  }

  std::string result;
  if (negative) result.push_back('-');
  // With 7 digits, 1234567 stays plain but 12345678 becomes "1.234568E+07"; 0.0001 stays plain but
  // 0.00001 becomes "1E-05".
  if (exponent < -4 || exponent >= digits) {
    result.push_back(mantissaDigits[0]);
    if (mantissaDigits.size() > 1) {
      result.append(decimalSeparator);
      result.append(mantissaDigits, 1, std::string::npos);
    }
    result.push_back('E');
    result.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) result.push_back('0');
    std::array<char, 8> exponentText;
    const auto end =
        std::to_chars(exponentText.data(), exponentText.data() + exponentText.size(), magnitude);
    result.append(exponentText.data(), end.ptr);
  } else if (exponent >= 0) {
    const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    // Stripped zeros are put back before the point: 1200 has digits "12" and exponent 3, so two
    // zeros follow.
    if (mantissaDigits.size() <= integerDigits) {
      result.append(mantissaDigits);
      result.append(integerDigits - mantissaDigits.size(), '0');
    } else {
      result.append(mantissaDigits, 0, integerDigits);
      result.append(decimalSeparator);
      result.append(mantissaDigits, integerDigits, std::string::npos);
    }
  } else {
    result.push_back('0');
    result.append(decimalSeparator);
    // For 0.0025 the exponent is -3, which puts two zeros between the separator and "25".
    result.append(static_cast<std::size_t>(-exponent - 1), '0');
    result.append(mantissaDigits);
  }
  return result;
}

std::string SingleToText(float value, std::string_view decimalSeparator) {
  // Limited to the float range before widening; otherwise NumberToText would show an infinity as
  // the largest double, "1.797693E+308", not "3.402823E+38".
  if (std::isinf(value)) value = value > 0 ? FLT_MAX : -FLT_MAX;
  return NumberToText(static_cast<double>(value), 7, decimalSeparator);
}

}  // namespace kresmar
