// The render pass evaluated the plain way, as the test oracle for the
// engine's own pass: every box text is matched against the catalogue on
// every pass, every sine and cosine is a call of its own where a formula
// names it, and the number conversions are written from their definitions
// with the standard library's rounding. Nothing is shared or skipped, so
// whatever the engine saves must come out bit for bit the same as this.
// Header-only; used by the engine tests and the render-pass fuzzer.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/drawing_params.h"
#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/render_pass.h"
#include "engine/text_utils.h"

#if defined(_MSC_VER) && !defined(__clang__)
#define KRESMAR_REFERENCE_NOINLINE __declspec(noinline)
#else
#define KRESMAR_REFERENCE_NOINLINE __attribute__((noinline))
#endif

namespace kresmar::test::reference {

// One library call per sine and per cosine: kept out of line so that the
// compiler cannot merge a sine and a cosine of the same value into one
// sincos call, as it may in the engine.
KRESMAR_REFERENCE_NOINLINE inline double Sin(double x) { return std::sin(x); }
KRESMAR_REFERENCE_NOINLINE inline double Cos(double x) { return std::cos(x); }
KRESMAR_REFERENCE_NOINLINE inline double Tan(double x) { return std::tan(x); }

// The nearest float; beyond the float range the largest float of the sign,
// NaN gives 0.
inline float Single(double value) {
  if (std::isnan(value)) return 0.0f;
  if (value >= static_cast<double>(FLT_MAX)) return FLT_MAX;
  if (value <= -static_cast<double>(FLT_MAX)) return -FLT_MAX;
  return static_cast<float>(value);
}

// Halves to even: the default rounding mode of std::nearbyint.
inline double RoundHalfEven(double value) { return std::nearbyint(value); }

// Largest integer not above the value, never -0; NaN 0, infinities the
// largest double of their sign.
inline double IntPart(double value) {
  if (std::isnan(value)) return 0.0;
  if (std::isinf(value)) return value > 0 ? DBL_MAX : -DBL_MAX;
  const double floor = std::floor(value);
  return floor == 0 ? 0.0 : floor;
}

inline std::int16_t Int16(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = RoundHalfEven(value);
  if (rounded <= -32768.0) return -32768;
  if (rounded >= 32767.0) return 32767;
  return static_cast<std::int16_t>(rounded);
}

inline std::int32_t Int32(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = RoundHalfEven(value);
  if (rounded <= -2147483648.0) return INT32_MIN;
  if (rounded >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(rounded);
}

inline float NoNegativeZero(float value) { return value == 0 ? 0.0f : value; }

// The counter: increment plus counter as a float, rounded to thousandths,
// 0 from 360 on; below 0 it goes on from 360 down, and a fall of more than
// a whole turn gives 0.
inline float Counter(float counter, float increment) {
  const float sum = Single(static_cast<double>(increment) + static_cast<double>(counter));
  const float next = NoNegativeZero(Single(RoundHalfEven(static_cast<double>(sum) * 1000) / 1000));
  if (next >= 360.0f) return 0.0f;
  if (next >= 0.0f) return next;
  const float wrapped =
      NoNegativeZero(Single(RoundHalfEven((static_cast<double>(next) + 360) * 1000) / 1000));
  return wrapped >= 0.0f && wrapped < 360.0f ? wrapped : 0.0f;
}

// The entry (1..) whose code the text's code equals, or 0.
inline int Select(std::string_view text, Catalogue catalogue) {
  const auto list = ListTexts(catalogue);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (FormulaCode(text, catalogue) == FormulaCode(list[i], catalogue)) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

// The position formulas of the catalogue; false when no entry is selected.
inline bool Position(int entry, bool isY, float c1f, float c2f, float canvasSize, float& value) {
  const double c1 = c1f;
  const double c2 = c2f;
  double result;
  switch (entry) {
    case 1:
      result = Sin(c1);
      break;
    case 2:
      result = Cos(c1);
      break;
    case 3:
      result = Tan(c1);
      break;
    case 4:
      result = Sin(c1) + Sin(c2);
      break;
    case 5:
      result = Cos(c2) + std::fabs(Sin(c1));
      break;
    case 6:
      result = std::sqrt(std::fabs(Sin(c1)));
      break;
    case 7: {
      const double quarter = static_cast<double>(canvasSize) / 4;
      const double wave = Sin(c2) * 60;
      result = (isY ? Cos(c1) : Sin(c1)) * (quarter - wave) / 100;
      break;
    }
    default:
      return false;
  }
  value = Single(result);
  return true;
}

// The colour schemes; scheme 4 draws one number. False when none selected.
inline bool Scheme(int entry, float valueX, float valueY, Random& random, float& colour) {
  switch (entry) {
    case 1:
      colour = 16777215.0f;
      return true;
    case 2:
      colour = 0.0f;
      return true;
    case 3: {
      const std::int32_t red = Int16(IntPart(std::fabs(Sin(valueX) * 250)));
      const std::int32_t green = Int16(IntPart(std::fabs(Sin(valueY) * 250)));
      const std::int32_t blue = Int16(IntPart(std::fabs(Sin(valueX) * 250)));
      colour = static_cast<float>(red + 256 * green + 65536 * blue);
      return true;
    }
    case 4: {
      const double u = random.Next();
      colour = Single(IntPart(std::fabs(Sin(u) * (255.0 * 255.0 * 255.0))));
      return true;
    }
    default:
      return false;
  }
}

// The channel algorithms. False when none selected.
inline bool ChannelEntry(int entry, float valueX, float valueY, float& channel) {
  switch (entry) {
    case 1:
      channel = 0.0f;
      return true;
    case 2:
      channel = 128.0f;
      return true;
    case 3:
      channel = 255.0f;
      return true;
    case 4:
      channel = Single(std::fabs(Sin(valueX)) * 255);
      return true;
    case 5:
      channel = Single(std::fabs(Sin(valueY)) * 255);
      return true;
    case 6:
      channel = Single(std::fabs(Cos(valueX)) * 255);
      return true;
    case 7:
      channel = Single(std::fabs(Cos(valueY)) * 255);
      return true;
    default:
      return false;
  }
}

inline bool HoldsTypedValue(std::string_view text) {
  const std::string_view firstTwo = Utf8Prefix(text, 2);
  return Utf8Prefix(text, 3).substr(firstTwo.size()) != "-";
}

inline std::int32_t Component(float channel) {
  const std::int32_t value = Int16(channel);
  return value > 255 ? 255 : value < 0 ? 0 : value;
}

// What the window shows in its eight boxes and the check box, and the
// canvas's size.
struct Boxes {
  std::string combo[8];  // Combo1..Combo8
  bool customColours = false;
  float canvasWidth = 0;
  float canvasHeight = 0;
};

inline PlottedPoint Pass(DrawingParams& params, RenderState& state, const Boxes& boxes,
                         Random& random) {
  state.C1 = Counter(state.C1, params.Increment1);
  state.C2 = Counter(state.C2, params.Increment2);

  Position(Select(boxes.combo[0], Catalogue::XFormula), false, state.C1, state.C2,
           boxes.canvasWidth, params.ValueX);
  Position(Select(boxes.combo[1], Catalogue::YFormula), true, state.C1, state.C2,
           boxes.canvasHeight, params.ValueY);

  if (!boxes.customColours) {
    Scheme(Select(boxes.combo[2], Catalogue::ColourScheme), params.ValueX, params.ValueY, random,
           params.PointColor);
  } else {
    float* const channels[3] = {&params.Red, &params.Green, &params.Blue};
    for (int i = 0; i < 3; ++i) {
      ChannelEntry(Select(boxes.combo[3 + i], Catalogue::Channel), params.ValueX, params.ValueY,
                   *channels[i]);
    }
    for (int i = 0; i < 3; ++i) {
      const std::string_view text = boxes.combo[3 + i];
      if (HoldsTypedValue(text)) *channels[i] = Single(TextToNumber(Utf8Prefix(text, 3)));
    }
    params.PointColor = static_cast<float>(Component(params.Red) + 256 * Component(params.Green) +
                                           65536 * Component(params.Blue));
  }

  const double rx = random.Next();
  const double dx = Single(TextToNumber(boxes.combo[6]));
  state.PointX = NoNegativeZero(Single(
      dx * Sin(230 * rx) + (static_cast<double>(params.ZoomX) * params.ValueX + params.CenterX)));
  const double ry = random.Next();
  const double dy = Single(TextToNumber(boxes.combo[7]));
  state.PointY = NoNegativeZero(Single(
      dy * Sin(230 * ry) + (static_cast<double>(params.ZoomY) * params.ValueY + params.CenterY)));

  return {state.PointX, state.PointY, Int32(params.PointColor)};
}

}  // namespace kresmar::test::reference
