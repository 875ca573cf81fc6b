// Character-wise helpers for UTF-8 texts taken from the boxes and the
// recipe, and numbers read from the whole of a text.
#pragma once

#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

namespace kresmar {

// How closely a UTF-8 sequence is checked.
enum class Utf8Check {
  // The lead byte and the number of continuation bytes it calls for: the
  // overlong forms of three and four bytes, the surrogates and the code
  // points above U+10FFFF pass. The boxes count characters so.
  Loose,
  // Well-formed UTF-8 as Unicode defines it, nothing else.
  Strict,
};

// The length in bytes of the UTF-8 sequence that starts at text[pos], or 0
// when none does (also when pos is at or past the end).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos, Utf8Check check);

// The first `count` characters (code points) of a UTF-8 text, or the whole
// text when it is shorter. Malformed bytes count as one character each;
// sequences are checked loosely.
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

// The whole of `text` as one number of type T, in the form std::from_chars
// reads (no leading '+' or blank, decimal; for floating point also "inf"
// and "nan"). Empty for an empty text, one with anything after the number,
// or a number out of T's range.
template <typename T>
std::optional<T> ParseExact(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

}  // namespace kresmar
