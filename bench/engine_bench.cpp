// Render passes per second of the drawing engine, without the window: the
// start-up defaults, and custom colours with channel algorithms and scatter.
// Run it as it is to print the figures (passes_per_second).
#include <benchmark/benchmark.h>

#include "engine/drawing_params.h"
#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/render_pass.h"

namespace kresmar {
namespace {

// The state right after start-up: defaults, canvas 640 x 480, centre in the
// middle, zoom 100, the boxes' default texts.
void StartUp(DrawingParams& params, PassInputs& inputs) {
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

void RunPasses(benchmark::State& benchState, DrawingParams& params,
               const PassInputs& inputs) {
  RenderState state;
  Random random(20240601);
  for (auto _ : benchState) {
    PlottedPoint point = RenderPass(params, state, inputs, random);
    benchmark::DoNotOptimize(point);
  }
  benchState.counters["passes_per_second"] =
      benchmark::Counter(static_cast<double>(benchState.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_RenderPassStartUpDefaults(benchmark::State& benchState) {
  DrawingParams params;
  PassInputs inputs;
  StartUp(params, inputs);
  RunPasses(benchState, params, inputs);
}
BENCHMARK(BM_RenderPassStartUpDefaults);

void BM_RenderPassCustomColoursScatter(benchmark::State& benchState) {
  DrawingParams params;
  PassInputs inputs;
  StartUp(params, inputs);
  inputs.customColours = true;
  inputs.red = ReadChannelBox(ListTexts(Catalogue::Channel)[3]);
  inputs.green = ReadChannelBox(ListTexts(Catalogue::Channel)[4]);
  inputs.blue = ReadChannelBox(ListTexts(Catalogue::Channel)[6]);
  inputs.deviationX = ToSingle(TextToNumber("10"));
  inputs.deviationY = ToSingle(TextToNumber("10"));
  RunPasses(benchState, params, inputs);
}
BENCHMARK(BM_RenderPassCustomColoursScatter);

}  // namespace
}  // namespace kresmar

BENCHMARK_MAIN();
