// What the fuzz targets share: stopping the run with a message, and reading
// a float from the input relative to its default value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kresmar::fuzz {

// Each target defines its name for the messages.
extern const char* const kTargetName;

[[noreturn]] inline void Fail(const char* what, double value) {
  std::fprintf(stderr, "%s: %s (value %.17g)\n", kTargetName, what, value);
  std::abort();
}

inline void Check(bool ok, const char* what, double value = 0) {
  if (!ok) Fail(what, value);
}

// Four input bytes XORed bitwise with the default's, so that zero bytes
// give the default.
inline float ReadFloatXor(const std::uint8_t* bytes, float defaultValue) {
  std::uint32_t raw = 0;
  std::uint32_t defaultBits = 0;
  std::memcpy(&raw, bytes, 4);
  std::memcpy(&defaultBits, &defaultValue, 4);
  raw ^= defaultBits;
  float value = 0;
  std::memcpy(&value, &raw, 4);
  return value;
}

}  // namespace kresmar::fuzz
