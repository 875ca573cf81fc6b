// The renderer's options for the style of the picture and its depth, and
// the passes given per pixel: what they go with and how they change the
// recipe (the option table reads them). Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/recipe.h"
#include "engine/result.h"
#include "render/render_limits.h"

namespace kresmar {

struct StyleOptions {
  std::optional<bool> density;  // --style: density (true) or plain (false)
  std::optional<int> supersample;
  std::optional<float> gamma;
  std::optional<float> brightness;
  std::optional<float> perPixel;  // --density
  int depth = 8;                  // --depth: bits per channel
};

// Whether the options go together, once the line is read: a success, or
// what is wrong. `png`: the output is a PNG.
Result<void> CheckStyleOptions(const StyleOptions& options, bool png);

// The recipe's style after the options: --style density gives it the
// density style (with the recipe's own settings when it has them, else the
// defaults), --style plain takes it away; the other options replace its
// settings. --density is kept as the passes per pixel.
void ApplyStyleOptions(const StyleOptions& options, Recipe& recipe);

// Passes for `perPixel` passes per pixel of the recipe's picture: the
// nearest whole number, at least 1. Empty when that is more than the
// renderer draws (kMaxDensityPasses).
std::optional<std::uint64_t> PassesPerPixel(float perPixel, const Recipe& recipe);

// The passes a render draws when neither --passes nor --density is given
// and the recipe gives them per pixel: empty when it does not.
std::optional<std::uint64_t> RecipePassesPerPixel(const Recipe& recipe);

// A warning when `passes` do not complete one cycle of the counters from the
// recipe's start, so that the figure is not whole; none otherwise.
std::optional<std::string> IncompleteFigureWarning(const Recipe& recipe, std::uint64_t passes);

}  // namespace kresmar
