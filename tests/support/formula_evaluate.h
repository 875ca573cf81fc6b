// The catalogue's formulas one entry at a time, for the tests: the engine's
// own inline formulas (formula_eval.h, beside the engine's sources; test
// programs that include this link kresmar_engine_internals), each with the
// sines and cosines it needs worked out for it, as the render pass
// evaluates them.
// Every result is a finite float (values beyond the float range give the
// largest float of their sign); an entry number outside the catalogue
// gives 0.
#pragma once

#include "engine/numbers.h"
#include "engine/random.h"
#include "formula_eval.h"

namespace kresmar::test {

inline float EvaluateX(int entry, float c1, float c2, float canvasWidth) {
  const formula::PairTrig trig = formula::PairTrigOf(formula::PositionNeeds(entry, false), c1, c2);
  return ToSingle(formula::Position(entry, false, trig, c1, canvasWidth));
}

inline float EvaluateY(int entry, float c1, float c2, float canvasHeight) {
  const formula::PairTrig trig = formula::PairTrigOf(formula::PositionNeeds(entry, true), c1, c2);
  return ToSingle(formula::Position(entry, true, trig, c1, canvasHeight));
}

// Both position formulas of a pass at once, with the same results as
// EvaluateX and EvaluateY but the sines and cosines of the counters worked
// out only once. An entry of 0 leaves its value unchanged.
inline void EvaluatePositions(int xEntry, int yEntry, float c1, float c2, float canvasWidth,
                              float canvasHeight, float& valueX, float& valueY) {
  formula::Positions(xEntry, yEntry, c1, c2, canvasWidth, canvasHeight, valueX, valueY);
}

// Scheme 4 draws exactly one number from `random`; the others draw none.
inline float EvaluateScheme(int entry, float valueX, float valueY, Random& random) {
  return formula::Scheme(entry, valueX, valueY, random);
}

inline float EvaluateChannel(int entry, float valueX, float valueY) {
  const formula::PairTrig trig = formula::PairTrigOf(formula::ChannelNeeds(entry), valueX, valueY);
  return formula::Channel(entry, trig);
}

}  // namespace kresmar::test
