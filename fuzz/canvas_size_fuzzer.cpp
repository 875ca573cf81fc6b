// libFuzzer target: the canvas's size check on any pair of floats (NaN,
// infinities and denormals included, read bit for bit from the input, eight
// bytes a pair). Aborts when a size within the limits is not finite or
// gives sides that are not whole numbers from 1 to the largest side, or too
// many pixels in all; when the check depends on the order of the sides;
// when the side of a finite size is not a finite whole number of at least
// 1; or when the number a refusal shows does not read back as the side.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "canvas/pixel_rules.h"
#include "engine/numbers.h"

namespace {

using namespace kresmar;

[[noreturn]] void Fail(const char* what, double width, double height) {
  std::fprintf(stderr, "canvas_size_fuzzer: %s (size %.9g x %.9g)\n", what, width, height);
  std::abort();
}

void CheckSide(float outer, float width, float height) {
  if (!std::isfinite(outer)) return;
  const double side = CanvasAreaSide(outer);
  if (!std::isfinite(side) || side < 1 || side != std::floor(side)) {
    Fail("the side of a finite size is not a whole number of at least 1", width, height);
  }
  // A refusal shows the side as the program writes numbers.
  const std::string text = NumberToText(side, 7, ".");
  const double back = TextToNumber(text);
  if (!(std::fabs(back - side) <= side * 6e-7)) {
    Fail("the side shown does not read back", width, height);
  }
}

void CheckSize(float width, float height) {
  const bool within = CanvasSizeWithinLimits(width, height);
  if (within != CanvasSizeWithinLimits(height, width)) {
    Fail("the check depends on the order of the sides", width, height);
  }
  CheckSide(width, width, height);
  CheckSide(height, width, height);
  if (!within) return;
  if (!std::isfinite(width) || !std::isfinite(height)) {
    Fail("a size that is not finite is within the limits", width, height);
  }
  const double w = CanvasAreaSide(width);
  const double h = CanvasAreaSide(height);
  if (!(w >= 1 && w <= kCanvasMaxSide && h >= 1 && h <= kCanvasMaxSide)) {
    Fail("a side within the limits is out of range", width, height);
  }
  // What the canvas then allocates: whole sides in int, pixels in 64 bits.
  const int iw = static_cast<int>(w);
  const int ih = static_cast<int>(h);
  if (iw != w || ih != h || std::int64_t{iw} * ih > kCanvasMaxPixels) {
    Fail("a size within the limits has too many pixels", width, height);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t pos = 0; pos + 8 <= size; pos += 8) {
    float width = 0;
    float height = 0;
    std::memcpy(&width, data + pos, 4);
    std::memcpy(&height, data + pos + 4, 4);
    CheckSize(width, height);
    // The same as whole numbers, as the window's sizes come.
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::memcpy(&a, data + pos, 4);
    std::memcpy(&b, data + pos + 4, 4);
    CheckSize(static_cast<float>(a), static_cast<float>(b));
  }
  return 0;
}
