// Passes after Qt has filled an image, as the window's passes run between
// Qt's drawing and as a renderer's follow the fill of a blank picture. Qt's
// fill is built for AVX and leaves the upper halves of the vector registers
// in use; passes run in that state were measured at about 2.5 times their
// time (engine/vector_state.h). The tables are warm, as in a long drawing,
// so that no library call clears the state by chance.
//
// Both benchmarks should give the same rate: a lower one after the fill
// means the passes pay for the registers again.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstddef>
#include <vector>

#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/render_pass.h"
#include "support/start_up_state.h"

namespace kresmar {
namespace {

constexpr std::size_t kBlock = 65536;

void RunBlocks(benchmark::State& benchState, bool fillFirst) {
  DrawingParams params;
  PassInputs inputs;
  test::StartUpState(params, inputs);
  RenderState state;
  Random random(1);
  PassTables tables;
  std::vector<PlottedPoint> points(kBlock);
  // A full turn of C1 fills the tables.
  RenderPasses(tables, params, state, inputs, random, points.data(), kBlock);
  QImage image(640, 480, QImage::Format_RGB32);
  for (auto _ : benchState) {
    if (fillFirst) {
      benchState.PauseTiming();
      image.fill(0xFF000000u);
      benchState.ResumeTiming();
    }
    RenderPasses(tables, params, state, inputs, random, points.data(), kBlock);
    benchmark::DoNotOptimize(points.data());
    benchmark::ClobberMemory();
  }
  benchState.counters["passes_per_second"] = benchmark::Counter(
      static_cast<double>(benchState.iterations()) * kBlock, benchmark::Counter::kIsRate);
}

void BM_PassesWithWarmTables(benchmark::State& benchState) { RunBlocks(benchState, false); }
BENCHMARK(BM_PassesWithWarmTables);

void BM_PassesAfterAnImageFill(benchmark::State& benchState) { RunBlocks(benchState, true); }
BENCHMARK(BM_PassesAfterAnImageFill);

}  // namespace
}  // namespace kresmar

BENCHMARK_MAIN();
