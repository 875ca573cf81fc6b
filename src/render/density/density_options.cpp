#include "render/density_options.h"

#include <cmath>

#include "canvas/pixel_rules.h"
#include "engine/counter_orbit.h"
#include "engine/text_utils.h"

namespace kresmar {

Result<void> CheckStyleOptions(const StyleOptions& options, bool png) {
  if (options.depth == 16 && !png) {
    return Unexpected("Volba --depth 16 platí jen pro výstup PNG; BMP má 8 bitů na složku.");
  }
  // An unset optional does not equal false, so this branch runs only for an explicit plain style;
  // with no --style given the settings are let through.
  if (options.density == false) {
    for (const auto& [given, name] : {std::pair{options.supersample.has_value(), "--supersample"},
                                      std::pair{options.gamma.has_value(), "--gamma"},
                                      std::pair{options.brightness.has_value(), "--brightness"}}) {
      if (given) {
        return Unexpected(std::string("Volba ") + name + " platí jen s --style density.");
      }
    }
  }
  return {};
}

void ApplyStyleOptions(const StyleOptions& options, Recipe& recipe) {
  if (options.density == false) {
    recipe.densityStyle.reset();
    return;
  }
  const bool anyStyle =
      options.density || options.supersample || options.gamma || options.brightness;
  // perPixel is left out of anyStyle: given alone it does not turn a plain recipe into a density
  // one.
  if (!recipe.densityStyle && !anyStyle) return;
  if (!recipe.densityStyle) recipe.densityStyle = RecipeDensityStyle{};
  RecipeDensityStyle& style = *recipe.densityStyle;
  if (options.supersample) style.supersample = *options.supersample;
  if (options.gamma) style.gamma = *options.gamma;
  if (options.brightness) style.brightness = *options.brightness;
  if (options.perPixel) style.density = *options.perPixel;
}

std::optional<std::uint64_t> PassesPerPixel(float perPixel, const Recipe& recipe) {
  const double pixels = CanvasAreaSide(recipe.pictureWidth) * CanvasAreaSide(recipe.pictureHeight);
  const double passes = std::nearbyint(static_cast<double>(perPixel) * pixels);
  // The negated comparison also turns away NaN, and it has to precede the cast, which is undefined
  // for values out of range.
  if (!(passes <= static_cast<double>(kMaxDensityPasses))) return std::nullopt;
  return passes < 1 ? 1 : static_cast<std::uint64_t>(passes);
}

std::optional<std::uint64_t> RecipePassesPerPixel(const Recipe& recipe) {
  if (!recipe.densityStyle || !recipe.densityStyle->density) return std::nullopt;
  return PassesPerPixel(*recipe.densityStyle->density, recipe);
}

std::optional<std::string> IncompleteFigureWarning(const Recipe& recipe, std::uint64_t passes) {
  const auto joint = JointRepeatOf(CounterOrbit(recipe.startC1, recipe.increment1, kOrbitCloses),
                                   CounterOrbit(recipe.startC2, recipe.increment2, kOrbitCloses));
  if (!joint) return std::nullopt;
  // Every point of the cycle is drawn by the end of its first round.
  const std::uint64_t whole = joint->tail + joint->cycle;
  // With a tail of 10 and a cycle of 90, 100 passes are enough and 99 give the warning.
  if (passes >= whole) return std::nullopt;
  return "Obrazec není celý: čítače se k prvnímu opakování dostanou až po " +
         std::to_string(whole) + " průchodech, kreslí se jich " + std::to_string(passes) + ".";
}

}  // namespace kresmar
