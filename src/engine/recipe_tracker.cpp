#include "engine/recipe_tracker.h"

#include "engine/counter_orbit.h"
#include "recipe_start_fields.h"

namespace kresmar {

namespace {

// Whether two records give a pass the same settings: the increments, the
// zooms and the centre, the fields of the record that RenderPass reads and
// does not write. The others that a recipe holds (picture size, step texts,
// multipliers) change no pass; a save compares them.
bool SamePassSettings(const DrawingParams& a, const DrawingParams& b) {
  return a.Increment1 == b.Increment1 && a.Increment2 == b.Increment2 && a.ZoomX == b.ZoomX &&
         a.ZoomY == b.ZoomY && a.CenterX == b.CenterX && a.CenterY == b.CenterY;
}

// Whether two recipes hold the same settings, whatever their drawings.
bool SameSettings(const Recipe& a, Recipe b) {
  b.seed = a.seed;
  b.passes = a.passes;
  b.changed = a.changed;
  b.c1 = a.c1;
  b.c2 = a.c2;
  b.startC1 = a.startC1;
  b.startC2 = a.startC2;
  b.startValueX = a.startValueX;
  b.startValueY = a.startValueY;
  b.startRed = a.startRed;
  b.startGreen = a.startGreen;
  b.startBlue = a.startBlue;
  b.startPointColor = a.startPointColor;
  b.startDraws = a.startDraws;
  b.atSave = a.atSave;
  b.programVersion = a.programVersion;
  return a == b;
}

}  // namespace

void RecipeTracker::CanvasEmptied(const DrawingParams& params, const RenderState& state,
                                  const Random& random) {
  start_.seed = random.SeedUsed();
  start_.startDraws = random.Draws();
  ForEachStartField([&](auto recipeField, auto startedField) {
    start_.*recipeField = Holder(startedField, params, state).*startedField;
  });
  passes_ = 0;
  changed_ = false;
}

void RecipeTracker::Begin(const Recipe& settings) {
  settings_ = settings;
  RenderState state;
  StartFromRecipe(settings, drawsFrom_, state, inputsFrom_);
}

bool RecipeTracker::DrawsAsBegun(const DrawingParams& params, const PassInputs& inputs) {
  // Compared once when it changes: an increment that moves its counter
  // alike becomes the one the drawing began with.
  if (params.Increment1 != drawsFrom_.Increment1 &&
      SameOrbit(start_.startC1, drawsFrom_.Increment1, params.Increment1)) {
    drawsFrom_.Increment1 = settings_.increment1 = params.Increment1;
  }
  if (params.Increment2 != drawsFrom_.Increment2 &&
      SameOrbit(start_.startC2, drawsFrom_.Increment2, params.Increment2)) {
    drawsFrom_.Increment2 = settings_.increment2 = params.Increment2;
  }
  return SamePassSettings(params, drawsFrom_) && inputs == inputsFrom_;
}

void RecipeTracker::Fill(Recipe& recipe, const DrawingParams& params, const RenderState& state,
                         const Random& random) const {
  recipe.seed = start_.seed;
  recipe.startDraws = start_.startDraws;
  ForEachStartField([&](auto recipeField, auto) { recipe.*recipeField = start_.*recipeField; });
  recipe.passes = passes_;
  recipe.c1 = state.C1;
  recipe.c2 = state.C2;
  recipe.atSave = SaveStateOf(params, random);
  // An increment set since the last pass counts as DrawsAsBegun counts it.
  Recipe begun = settings_;
  if (SameOrbit(start_.startC1, begun.increment1, recipe.increment1)) {
    begun.increment1 = recipe.increment1;
  }
  if (SameOrbit(start_.startC2, begun.increment2, recipe.increment2)) {
    begun.increment2 = recipe.increment2;
  }
  recipe.changed = passes_ > 0 && (changed_ || !SameSettings(recipe, begun));
}

void RecipeTracker::ResumeFrom(const Recipe& recipe) {
  start_ = recipe;
  passes_ = recipe.passes;
  changed_ = recipe.changed;
  if (passes_ > 0) Begin(recipe);
}

}  // namespace kresmar
