// Whole-number conversions used by the canvas and the layout.
//
// A value converted to an integer is rounded to the nearest integer, halves
// going to the even neighbour; values beyond the target range give its
// nearest limit and NaN gives 0, so every input has a defined result.
#pragma once

#include <cmath>
#include <cstdint>

namespace kresmar::canvas_detail {

// Nearest integer, halves to even. Infinities and NaN come back unchanged.
inline double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double down = std::floor(value);
  const double rest = value - down;
  if (rest > 0.5) return down + 1.0;
  if (rest < 0.5) return down;
  return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

// Clamps an already whole (or infinite) value into [low, high]; NaN gives 0.
inline double ClampWhole(double value, double low, double high) {
  if (std::isnan(value)) return 0.0;
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

inline std::int16_t ToInt16HalfEven(double value) {
  return static_cast<std::int16_t>(
      ClampWhole(RoundHalfEven(value), INT16_MIN, INT16_MAX));
}

}  // namespace kresmar::canvas_detail
