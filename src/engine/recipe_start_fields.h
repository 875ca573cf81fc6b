// Where a drawing started, as a recipe and as the drawing's own records
// hold it: shared by the recipe (StartFromRecipe) and the recipe tracker.
#pragma once

#include "engine/drawing_params.h"
#include "engine/recipe.h"
#include "engine/render_pass.h"

namespace kresmar {

// Where a drawing started, besides the random sequence: calls
// `visit(recipeField, startedField)` with pointers to the recipe's member
// and to the member of the render state or the drawing parameters that it
// starts.
template <typename Visit>
void ForEachStartField(Visit&& visit) {
  visit(&Recipe::startC1, &RenderState::C1);
  visit(&Recipe::startC2, &RenderState::C2);
  visit(&Recipe::startValueX, &DrawingParams::ValueX);
  visit(&Recipe::startValueY, &DrawingParams::ValueY);
  visit(&Recipe::startRed, &DrawingParams::Red);
  visit(&Recipe::startGreen, &DrawingParams::Green);
  visit(&Recipe::startBlue, &DrawingParams::Blue);
  visit(&Recipe::startPointColor, &DrawingParams::PointColor);
}

// The parameters or the render state, whichever `field` is a member of.
template <typename T, typename P, typename S>
P& Holder(T DrawingParams::*, P& params, S&) {
  return params;
}
template <typename T, typename P, typename S>
S& Holder(T RenderState::*, P&, S& state) {
  return state;
}

}  // namespace kresmar
