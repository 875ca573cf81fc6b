// The record of what is on the window's canvas, for the recipe of a saved
// picture. Plain C++.
#pragma once

#include <cstdint>

#include "engine/drawing_params.h"
#include "engine/random.h"
#include "engine/recipe.h"
#include "engine/render_pass.h"

namespace kresmar {

// Keeps the record of what is on the canvas for the recipe of a saved
// picture. The window tells it when the canvas is emptied (start-up, ERASE,
// a new background colour) and when a pass has been drawn; it asks it for
// the drawing's part of the recipe when it saves.
//
// Whether a setting changed during the drawing is found by comparison, not
// by being told: the first pass since the canvas was emptied takes the
// recipe's settings; every pass compares what it was drawn from with what a
// render of those settings draws from, and the save compares the settings
// it writes with them. So no writer of a setting, whatever it is, can
// change the figure without the recipe saying so. An increment that changes
// is a change only when it moves its counter otherwise from the drawing's
// start (SameOrbit); one that moves it alike, such as the counter dialog's
// 0.010000001 for 0.01, is taken as the drawing's own from then on.
class RecipeTracker {
 public:
  // The canvas was emptied: the drawing starts afresh from the current
  // counters, values and position of the random sequence.
  void CanvasEmptied(const DrawingParams& params, const RenderState& state, const Random& random);
  // The canvas holds the picture of `recipe`, which goes on from there: the
  // same start, passes and changed flag, and the recipe's settings as those
  // of its first pass.
  void ResumeFrom(const Recipe& recipe);

  // A pass was drawn from `params` and `inputs`. `settingsNow()` gives the
  // recipe's settings as they stand (the drawing's fields do not matter);
  // it is called only for the first pass since the canvas was emptied. A
  // pass drawn while "Auto redraw" is off counts as a change: its point is
  // not in the saved picture.
  template <typename SettingsNow>
  void PassDrawn(const DrawingParams& params, const PassInputs& inputs, bool autoRedraw,
                 SettingsNow&& settingsNow) {
    if (passes_ == 0) Begin(settingsNow());
    if (!changed_ && (!autoRedraw || !DrawsAsBegun(params, inputs))) changed_ = true;
    ++passes_;
  }

  // The canvas has a new outer size. Smaller than at the first pass, it has
  // lost the points beyond its new edges, even if it grows back before the
  // next pass.
  void CanvasResized(float width, float height) {
    if (passes_ > 0 && (width < settings_.pictureWidth || height < settings_.pictureHeight)) {
      changed_ = true;
    }
  }

  std::uint64_t Passes() const { return passes_; }
  // Whether a pass so far was drawn otherwise than the first (the settings
  // of a save are compared in Fill as well).
  bool Changed() const { return changed_; }

  // Fills the drawing's fields of `recipe`, whose settings are those of the
  // save: seed, passes, counters now, the start state, the state now, and
  // the changed flag, which is also set when these settings are not those
  // of the drawing.
  void Fill(Recipe& recipe, const DrawingParams& params, const RenderState& state,
            const Random& random) const;

 private:
  void Begin(const Recipe& settings);
  bool DrawsAsBegun(const DrawingParams& params, const PassInputs& inputs);

  Recipe start_;
  // The settings of the first pass, and what a render of them draws from.
  Recipe settings_;
  DrawingParams drawsFrom_;
  PassInputs inputsFrom_;
  std::uint64_t passes_ = 0;
  bool changed_ = false;
};

}  // namespace kresmar
