// A render's passes from any pass on, so that several workers can share
// one render and still draw exactly the points of a single run.
//
// Every pass is a function of the counters, its own random numbers and the
// settings alone: ValueX, ValueY, the channels and PointColor are written
// before a pass reads them, or keep their start value all through. The
// counters after any pass come from their orbits (counter_orbit.h), and a
// pass always draws the same number of random numbers (DrawsPerPass), so
// the sequence at a pass is the start moved on by that many per pass
// before it. A worker started at a pass with StartAt and run with
// RenderPasses, with tables of its own, gives the very points that the
// passes before it would have led to.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/counter_orbit.h"
#include "engine/drawing_params.h"
#include "engine/random.h"
#include "engine/recipe.h"
#include "engine/render_pass.h"

namespace kresmar {

// The random numbers one pass draws: one for each axis's scatter (also
// with no deviation) and one more for colour scheme 4 without custom
// colours.
int DrawsPerPass(const PassInputs& inputs);

// Whether the points depend on the random numbers at all: a deviation that
// is not 0, or colour scheme 4 without custom colours.
bool PointsUseRandom(const PassInputs& inputs);

// Passes first + 1 to first + count of a render.
struct PassRange {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};

class FigureRun {
 public:
  // A render of `passes` passes from this start: the parameters, the
  // counters and the place in the random sequence before the first pass.
  // With `repeatShortcut`, a figure whose points do not depend on the
  // random numbers is drawn as its counters' tail and their last joint
  // cycle (ToDraw).
  FigureRun(const DrawingParams& params, const RenderState& state, const PassInputs& inputs,
            const Random& random, std::uint64_t passes, bool repeatShortcut = true);

  std::uint64_t Passes() const { return passes_; }
  const PassInputs& Inputs() const { return inputs_; }
  int DrawsPerPass() const { return drawsPerPass_; }
  bool UsesRandom() const { return usesRandom_; }

  // The passes whose points, drawn in this order, give the picture of all
  // Passes() passes: all of them, or for a figure that repeats the tail
  // and the last joint cycle of its counters (the points of the passes
  // left out are those of later passes, which draw over them). Never more
  // than two ranges.
  const std::vector<PassRange>& ToDraw() const { return toDraw_; }
  std::uint64_t PassesToDraw() const;

  // A worker's start for the passes after `first` passes: the parameters
  // and the counters. The random sequence is the caller's to move on,
  // by first * DrawsPerPass() numbers (RandomJump), or not at all when
  // !UsesRandom().
  void StartAt(std::uint64_t first, DrawingParams& params, RenderState& state) const;
  // The same with the random sequence moved on by Random::Skip (a few
  // milliseconds; nothing when the numbers are not used).
  void StartAt(std::uint64_t first, DrawingParams& params, RenderState& state,
               Random& random) const;

  // The counters after all the passes.
  float EndC1() const { return orbit1_.After(passes_); }
  float EndC2() const { return orbit2_.After(passes_); }

  // The parameters and the random sequence after all the passes, as a
  // single run leaves them: the last pass run again from its start (the
  // sequence moved on by Random::Skip, a few milliseconds).
  void EndState(DrawingParams& params, Random& random) const;

  const CounterOrbit& Orbit1() const { return orbit1_; }
  const CounterOrbit& Orbit2() const { return orbit2_; }
  // The random sequence before the first pass.
  const Random& StartRandom() const { return random_; }

 private:
  DrawingParams params_;
  PassInputs inputs_;
  Random random_;
  std::uint64_t passes_;
  int drawsPerPass_;
  bool usesRandom_;
  CounterOrbit orbit1_;
  CounterOrbit orbit2_;
  std::vector<PassRange> toDraw_;
};

// The run of `passes` passes of the recipe's figure from the recipe's start
// (StartFromRecipe).
FigureRun FigureRunOf(const Recipe& recipe, std::uint64_t passes, bool repeatShortcut = true);

// The passes a whole drawing of `passes` passes of the recipe works out,
// from the recipe's start: all of them, or for a figure that repeats its
// tail and last cycle (FigureRun::PassesToDraw).
std::uint64_t PassesToDraw(const Recipe& recipe, std::uint64_t passes);

}  // namespace kresmar
