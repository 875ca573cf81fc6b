/*
 * Works out counter increments from the settings and puts the built-in defaults back; the default
 * increments are stored constants, not computed from the default step texts and multipliers.
 */
#include "engine/drawing_params.h"

#include "engine/numbers.h"

namespace kresmar {

float CounterIncrement(std::string_view stepText, float multiplier) {
  const float step = ToSingle(TextToNumber(stepText));
  // Multiplying in double keeps a product beyond float range finite until ToSingle limits it.
  return ToSingle(static_cast<double>(step) * static_cast<double>(multiplier));
}

void ApplyDefaultParams(DrawingParams& params) {
  params.PictureWidth = kDefaultPictureWidth;
  params.PictureHeight = kDefaultPictureHeight;
  params.Counter1Multiplier = kDefaultCounter1Multiplier;
  params.Counter2Multiplier = kDefaultCounter2Multiplier;
  params.Counter1StepText = kDefaultCounter1StepText;
  params.Counter2StepText = kDefaultCounter2StepText;
  params.Increment1 = kDefaultIncrement1;
  params.Increment2 = kDefaultIncrement2;
}

}  // namespace kresmar
