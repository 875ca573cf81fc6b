// How the canvas turns sizes and points into pixels, shared by the window's
// canvas and the renderer without a window. Plain C++.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

#include "engine/numbers.h"

namespace kresmar {

// Largest drawing area a canvas takes (either side, and in all).
inline constexpr int kCanvasMaxSide = 32767;
inline constexpr std::int64_t kCanvasMaxPixels = 64LL * 1024 * 1024;

// The side of the drawing area for an outer side (finite): the nearest
// whole number, halves to even, at least 1.
inline double CanvasAreaSide(float outer) {
  const double side = RoundHalfEven(outer);
  return side < 1.0 ? 1.0 : side;
}

// Whether a drawing area of these outer sides is within the limits. A side
// that is not finite never is (the area side of -infinity would be 1).
inline bool CanvasSizeWithinLimits(float width, float height) {
  if (!std::isfinite(width) || !std::isfinite(height)) return false;
  const double w = CanvasAreaSide(width);
  const double h = CanvasAreaSide(height);
  return w <= kCanvasMaxSide && h <= kCanvasMaxSide &&
         w * h <= static_cast<double>(kCanvasMaxPixels);
}

// A colour number (red in the lowest byte) as a 32-bit 0xAARRGGBB pixel,
// opaque. Bits above the 24 colour bits are dropped.
inline std::uint32_t CanvasPixel(std::int32_t colour) {
  const auto c = static_cast<std::uint32_t>(colour);
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Whether a point lands on a drawing area of `width` x `height` pixels; it
// then sets the pixel that contains it (the coordinates floored). Written so
// that NaN lands nowhere.
inline bool CanvasPointInside(float x, float y, float width, float height) {
  return x >= 0.0f && x < width && y >= 0.0f && y < height;
}

// Asks for the cache line of a pixel about to be written, so that the write
// a pass later does not wait for memory.
inline void PrefetchForWriting(const void* pixel) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(pixel, 1);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  _mm_prefetch(static_cast<const char*>(pixel), _MM_HINT_T0);
#else
  (void)pixel;
#endif
}

}  // namespace kresmar
