// The engine's inputs right after the program starts: the defaults, a
// 640 x 480 canvas with the centre in its middle, zoom 100 and the boxes'
// default texts. Shared by the engine tests, the end-to-end test and the
// benchmarks.
#pragma once

#include "engine/drawing_params.h"
#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/render_pass.h"

namespace kresmar::test {

inline void StartUpState(DrawingParams& params, PassInputs& inputs) {
  ApplyDefaultParams(params);
  params.CenterX = params.AutoCenterX = 320;
  params.CenterY = params.AutoCenterY = 240;
  params.ZoomX = params.ZoomY = 100;
  inputs.xEntry = SelectEntry(DefaultXText(), Catalogue::XFormula);
  inputs.yEntry = SelectEntry(DefaultYText(), Catalogue::YFormula);
  inputs.schemeEntry = SelectEntry(DefaultSchemeText(), Catalogue::ColourScheme);
  inputs.red = inputs.green = inputs.blue = ReadChannelBox(kDefaultChannelText);
  inputs.deviationX = ToSingle(TextToNumber(kDefaultDeviationText));
  inputs.deviationY = ToSingle(TextToNumber(kDefaultDeviationText));
  inputs.canvasWidth = 640;
  inputs.canvasHeight = 480;
}

}  // namespace kresmar::test
