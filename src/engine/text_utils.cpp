/*
 * Measures UTF-8 sequences from their lead byte and adds those lengths up to cut a prefix at a
 * character boundary, without copying the text.
 */
#include "engine/text_utils.h"

namespace kresmar {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos, Utf8Check check) {
  // Past the end this reads 0, which is no continuation byte, so a sequence cut short fails like a
  // malformed one.
  const auto byte = [&](std::size_t k) {
    return pos + k < text.size() ? static_cast<unsigned char>(text[pos + k]) : 0u;
  };
  const auto continues = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return byte(k) >= lo && byte(k) <= hi;
  };
  if (pos >= text.size()) return 0;
  const unsigned lead = byte(0);
  const bool strict = check == Utf8Check::Strict;
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, so even the loose check gives 0.
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // Strictly, no overlong form (E0 80..9F) and no surrogate (ED A0..BF).
    const unsigned lo = strict && lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = strict && lead == 0xED ? 0x9F : 0xBF;
    return continues(1, lo, hi) && continues(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // Strictly, no overlong form (F0 80..8F) and nothing above U+10FFFF
    // (F4 90..BF).
    const unsigned lo = strict && lead == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = strict && lead == 0xF4 ? 0x8F : 0xBF;
    return continues(1, lo, hi) && continues(2) && continues(3) ? 4 : 0;
  }
  return 0;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
    const std::size_t length = Utf8SequenceLength(text, pos, Utf8Check::Loose);
    // A length of 0 still moves one byte on: E2 82 41 counts as three characters.
    pos += length == 0 ? 1 : length;
  }
  return text.substr(0, pos);
}

}  // namespace kresmar
