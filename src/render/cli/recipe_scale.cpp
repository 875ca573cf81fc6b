/*
 * Turns a paper size typed with its unit into millimetres, and rescales a recipe to a new picture
 * size. Both ways of scaling, by a factor and onto a printed page, work out a single-precision
 * scale and the new sides in pixels, then hand them to one shared step. That step reads the old
 * picture size before it overwrites it, so its order matters.
 */
#include "render/recipe_scale.h"

#include <algorithm>
#include <cmath>

#include "canvas/pixel_rules.h"
#include "engine/numbers.h"
#include "engine/text_utils.h"

namespace kresmar {

namespace {

constexpr double kMillimetresPerInch = 25.4;

// A positive finite decimal, as the C locale writes it, and nothing else.
std::optional<double> ReadPositive(std::string_view text) {
  const std::optional<double> value = ParseExact<double>(text);
  if (!value || !std::isfinite(*value) || !(*value > 0)) return std::nullopt;
  return value;
}

}  // namespace

// The unit is matched in lower case and the first x splits the sides: "20x30cm" gives 200 by 300
// mm.
std::optional<PrintSize> ReadPrintSize(std::string_view text) {
  struct Unit {
    std::string_view name;
    double millimetres;
  };
  static constexpr Unit kUnits[] = {{"mm", 1}, {"cm", 10}, {"in", kMillimetresPerInch}};
  for (const Unit& unit : kUnits) {
    if (!text.ends_with(unit.name)) continue;
    const std::string_view sides = text.substr(0, text.size() - unit.name.size());
    const std::size_t x = sides.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<double> width = ReadPositive(sides.substr(0, x));
    const std::optional<double> height = ReadPositive(sides.substr(x + 1));
    if (!width || !height) return std::nullopt;
    // Written as a negated <= so that a product that overflows to infinity is refused too.
    if (!(*width * unit.millimetres <= kMaxPrintSideMm) ||
        !(*height * unit.millimetres <= kMaxPrintSideMm)) {
      return std::nullopt;
    }
    return PrintSize{*width * unit.millimetres, *height * unit.millimetres};
  }
  return std::nullopt;
}

// A side of 210 mm at 300 dpi is 2480.3 and gives 2480 pixels; a tiny side still gets one.
double PageSide(double millimetres, int dpi) {
  return std::max(1.0, RoundHalfEven(millimetres / kMillimetresPerInch * dpi));
}

void ScaleRecipe(Recipe& recipe, float scale, double width, double height) {
  const double k = scale;
  const double canvasWidth = CanvasAreaSide(recipe.pictureWidth);
  const double canvasHeight = CanvasAreaSide(recipe.pictureHeight);
  // Adding 0.0f turns a negative zero into a plain zero.
  const auto single = [](double value) { return ToSingle(value) + 0.0f; };
  // The first scaling records the original size; later ones keep it and only multiply the scale.
  RecipeScale scaled =
      recipe.scaled.value_or(RecipeScale{1, recipe.pictureWidth, recipe.pictureHeight});
  scaled.scale = single(static_cast<double>(scaled.scale) * k);
  recipe.scaled = scaled;
  if (recipe.manualCentre) {
    // The scaled old canvas sits in the middle of the new one: centre 100 on a canvas 400 wide,
    // with k 2 and width 1000, moves to 200 + 100 = 300.
    recipe.centreX =
        single(static_cast<double>(recipe.centreX) * k + (width - canvasWidth * k) / 2);
    recipe.centreY =
        single(static_cast<double>(recipe.centreY) * k + (height - canvasHeight * k) / 2);
  }
  recipe.pictureWidth = static_cast<float>(width);
  recipe.pictureHeight = static_cast<float>(height);
  // Must follow the new sides, which an automatic centre is computed from.
  if (!recipe.manualCentre) {
    recipe.centreX = AutoCentre(recipe.pictureWidth);
    recipe.centreY = AutoCentre(recipe.pictureHeight);
  }
}

void ScaleRecipeBy(Recipe& recipe, double scale) {
  // Rounded first, so the sides come from the same factor that the recipe records.
  const float k = ToSingle(scale);
  const auto side = [k](float outer) {
    return std::max(1.0, RoundHalfEven(CanvasAreaSide(outer) * static_cast<double>(k)));
  };
  ScaleRecipe(recipe, k, side(recipe.pictureWidth), side(recipe.pictureHeight));
}

void FitRecipeOnPage(Recipe& recipe, const PrintSize& page, int dpi) {
  const double width = PageSide(page.widthMm, dpi);
  const double height = PageSide(page.heightMm, dpi);
  // The smaller ratio lets the whole picture fit: 400 x 300 on 1000 x 600 takes 2, not 2.5.
  const float scale = ToSingle(std::min(width / CanvasAreaSide(recipe.pictureWidth),
                                        height / CanvasAreaSide(recipe.pictureHeight)));
  ScaleRecipe(recipe, scale, width, height);
}

}  // namespace kresmar
