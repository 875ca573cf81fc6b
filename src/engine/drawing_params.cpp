#include "engine/drawing_params.h"

namespace kresmar {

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
