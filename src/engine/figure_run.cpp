/*
 * Works out which passes of a render must be drawn and how to begin at any of them without running
 * those before it. The constructor follows both counter orbits and settles the pass ranges;
 * StartAt rebuilds the state at a range's start from orbit look-ups and skipped random draws.
 * EndState runs just the last pass to get what the whole run leaves.
 */
#include "engine/figure_run.h"

#include "engine/pass_tables.h"
#include "engine/recipe.h"

namespace kresmar {

int DrawsPerPass(const PassInputs& inputs) {
  return 2 + (inputs.schemeEntry == 4 && !inputs.customColours ? 1 : 0);
}

bool PointsUseRandom(const PassInputs& inputs) {
  // As the pass decides: any deviation other than 0 scatters (NaN too).
  return !(inputs.deviationX == 0) || !(inputs.deviationY == 0) ||
         (inputs.schemeEntry == 4 && !inputs.customColours);
}

FigureRun::FigureRun(const DrawingParams& params, const RenderState& state,
                     const PassInputs& inputs, const Random& random, std::uint64_t passes,
                     bool repeatShortcut)
    : params_(params),
      inputs_(inputs),
      random_(random),
      passes_(passes),
      drawsPerPass_(kresmar::DrawsPerPass(inputs)),
      usesRandom_(PointsUseRandom(inputs)),
      orbit1_(state.C1, params.Increment1, passes),
      orbit2_(state.C2, params.Increment2, passes) {
  // Without random numbers the figure repeats with the counters, so the tail and the last whole
  // cycle stand for the run: tail 5, cycle 100 and 1000 passes give {0, 5} and {900, 100}, 105
  // passes in all.
  if (repeatShortcut && !usesRandom_) {
    if (const auto repeat = JointRepeatOf(orbit1_, orbit2_);
        repeat && passes > repeat->tail + repeat->cycle) {
      if (repeat->tail != 0) toDraw_.push_back({0, repeat->tail});
      toDraw_.push_back({passes - repeat->cycle, repeat->cycle});
      return;
    }
  }
  if (passes != 0) toDraw_.push_back({0, passes});
}

std::uint64_t FigureRun::PassesToDraw() const {
  std::uint64_t total = 0;
  for (const PassRange& range : toDraw_) total += range.count;
  return total;
}

void FigureRun::StartAt(std::uint64_t first, DrawingParams& params, RenderState& state) const {
  params = params_;
  state = RenderState{};
  state.C1 = orbit1_.After(first);
  state.C2 = orbit2_.After(first);
}

void FigureRun::StartAt(std::uint64_t first, DrawingParams& params, RenderState& state,
                        Random& random) const {
  StartAt(first, params, state);
  random = random_;
  if (usesRandom_ && first != 0) random.Skip(first * static_cast<std::uint64_t>(drawsPerPass_));
}

void FigureRun::EndState(DrawingParams& params, Random& random) const {
  RenderState state;
  // With 0 passes, passes_ - 1 would wrap round to a huge count.
  if (passes_ == 0) {
    StartAt(0, params, state, random);
    return;
  }
  StartAt(passes_ - 1, params, state);
  random = random_;
  // Skipped even when no point uses the numbers, so that the generator ends where a full run
  // leaves it: ten passes at 3 draws skip 27 and leave the last 3 to RenderPass.
  random.Skip((passes_ - 1) * static_cast<std::uint64_t>(drawsPerPass_));
  PassTables tables;
  RenderPass(tables, params, state, inputs_, random);
}

FigureRun FigureRunOf(const Recipe& recipe, std::uint64_t passes, bool repeatShortcut) {
  DrawingParams params;
  RenderState state;
  PassInputs inputs;
  Random random;
  StartFromRecipe(recipe, params, state, inputs, random);
  return FigureRun(params, state, inputs, random, passes, repeatShortcut);
}

std::uint64_t PassesToDraw(const Recipe& recipe, std::uint64_t passes) {
  return FigureRunOf(recipe, passes).PassesToDraw();
}

}  // namespace kresmar
