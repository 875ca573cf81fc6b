// A figure drawn larger: the recipe's settings scaled to a larger picture
// (--scale), or fitted to a printed page at a resolution (--print). Plain
// C++.
#pragma once

#include <optional>
#include <string_view>

#include "engine/recipe.h"
#include "engine/result.h"
#include "render/render_limits.h"

namespace kresmar {

// A printed page, in millimetres.
struct PrintSize {
  double widthMm = 0;
  double heightMm = 0;
};

// "40x30cm", "210x297mm", "8.5x11in": two positive decimals around an x and
// a unit, each side at most kMaxPrintSideMm; none for any other text.
std::optional<PrintSize> ReadPrintSize(std::string_view text);

// The pixels of a page side at `dpi`: the side in inches times the dpi,
// rounded to the nearest whole number (halves to even), at least 1.
double PageSide(double millimetres, int dpi);

// Draws the recipe's figure `scale` times larger into a picture of
// `width` x `height` pixels, the figure centred in it: the recipe's scale
// (RecipeScale) is multiplied by `scale`, the zooms and the scatter follow
// it as the passes take them and the formulas keep the canvas the figure
// was first scaled from; a manual centre becomes centre x scale plus half the
// room the picture has beyond the scaled canvas, and the automatic centre
// follows the new size. Each product is worked out in double and rounded
// once to a float.
void ScaleRecipe(Recipe& recipe, float scale, double width, double height);

// --scale K: K rounded to the nearest float, the picture K times the
// recipe's canvas on each side (rounded to whole pixels, halves to even, at
// least 1) and the figure K times larger.
void ScaleRecipeBy(Recipe& recipe, double scale);

// --print: the picture is the page at `dpi`, the figure as large as fits
// with its canvas's aspect kept (the smaller of the two sides' ratios),
// centred, the rest background. The scale is the smaller ratio rounded to
// the nearest float.
void FitRecipeOnPage(Recipe& recipe, const PrintSize& page, int dpi);

}  // namespace kresmar
