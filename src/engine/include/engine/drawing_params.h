// The program-wide drawing parameters and the render state of the main
// window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kresmar {

// One record for the whole run, shared by every window. Every window reads
// and writes the fields directly. Created with every number 0 and both texts
// empty; the main window gives it its defaults when it loads.
struct DrawingParams {
  float PictureHeight = 0;
  float PictureWidth = 0;
  float CenterX = 0;
  float CenterY = 0;
  float AutoCenterX = 0;
  float AutoCenterY = 0;
  float Counter1Multiplier = 0;
  float Counter2Multiplier = 0;
  std::string Counter1StepText;
  std::string Counter2StepText;
  float ZoomX = 0;
  float ZoomY = 0;
  float ValueX = 0;
  float ValueY = 0;
  float Increment1 = 0;
  float Increment2 = 0;
  float Red = 0;
  float Green = 0;
  float Blue = 0;
  float PointColor = 0;
};

// The built-in defaults that the "Reset" command restores (the fields that
// the reset does not touch are left alone).
inline constexpr float kDefaultPictureWidth = 640;
inline constexpr float kDefaultPictureHeight = 480;
inline constexpr float kDefaultCounter1Multiplier = 10;
inline constexpr float kDefaultCounter2Multiplier = 80;
inline constexpr const char* kDefaultCounter1StepText = "0.001";
inline constexpr const char* kDefaultCounter2StepText = "0.01";
inline constexpr float kDefaultIncrement1 = 0.01f;
inline constexpr float kDefaultIncrement2 = 0.8f;

// The zoom of either axis, a whole number within this range: the window's
// sliders, the recipe and the renderer's options all hold to it.
inline constexpr int kZoomMin = -500;
inline constexpr int kZoomMax = 500;

// The largest colour number, white: 255 red + 256 x 255 green + 65536 x 255
// blue. Colour numbers run from 0 to this.
inline constexpr std::int32_t kLargestColour = 16777215;

// A counter's increment from the counter settings: the step text read as a
// number and rounded to float, times the multiplier, rounded to float. A
// product beyond the float range gives the largest float of its sign.
float CounterIncrement(std::string_view stepText, float multiplier);

// Sets the fields that the reset restores: picture size, multipliers, step
// texts and increments. The formula results, channels and colour keep their
// values.
void ApplyDefaultParams(DrawingParams& params);

// Where a drawing is: the counters and the last point. In the window only
// the render loop writes them.
struct RenderState {
  float C1 = 0;
  float C2 = 0;
  float PointX = 0;
  float PointY = 0;
};

}  // namespace kresmar
