// Render passes per second of the drawing engine, without the window: the
// start-up defaults one pass at a time, as the window runs them, and in
// blocks, as the renderer without a window runs them; and custom colours
// with channel algorithms and scatter.
// Run it as it is to print the figures (passes_per_second).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "engine/drawing_params.h"
#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/render_pass.h"
#include "support/start_up_state.h"

namespace kresmar {
namespace {

void RunPasses(benchmark::State& benchState, DrawingParams& params, const PassInputs& inputs) {
  RenderState state;
  Random random(20240601);
  PassTables tables;
  for (auto _ : benchState) {
    PlottedPoint point = RenderPass(tables, params, state, inputs, random);
    benchmark::DoNotOptimize(point);
  }
  benchState.counters["passes_per_second"] =
      benchmark::Counter(static_cast<double>(benchState.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderPassStartUpDefaults(benchmark::State& benchState) {
  DrawingParams params;
  PassInputs inputs;
  test::StartUpState(params, inputs);
  RunPasses(benchState, params, inputs);
}
BENCHMARK(BM_RenderPassStartUpDefaults);

// Blocks of the renderer's size; the rate counts passes.
void BM_RenderPassesInBlocksStartUpDefaults(benchmark::State& benchState) {
  DrawingParams params;
  PassInputs inputs;
  test::StartUpState(params, inputs);
  RenderState state;
  Random random(20240601);
  PassTables tables;
  constexpr std::size_t kBlock = 4096;
  std::vector<PlottedPoint> points(kBlock);
  for (auto _ : benchState) {
    RenderPasses(tables, params, state, inputs, random, points.data(), kBlock);
    benchmark::DoNotOptimize(points.data());
    benchmark::ClobberMemory();
  }
  benchState.counters["passes_per_second"] = benchmark::Counter(
      static_cast<double>(benchState.iterations()) * kBlock, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderPassesInBlocksStartUpDefaults);

void BM_RenderPassCustomColoursScatter(benchmark::State& benchState) {
  DrawingParams params;
  PassInputs inputs;
  test::StartUpState(params, inputs);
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
