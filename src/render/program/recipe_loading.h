// A recipe read from a picture, a video, an SVG or a recipe text file (or
// standard input), and the animation it is of.
#pragma once

#include <QByteArray>
#include <string>

#include "canvas/picture_file.h"
#include "engine/result.h"
#include "recipe_input.h"
#include "render/render_plan.h"

namespace kresmar {

// "Recept z „NAME“: ", as a message about an input's recipe begins.
std::string RecipeFrom(const std::string& name);

// The recipe text of a PNG, a video, an SVG or a recipe text file; with
// `pictureOnly`, of a PNG alone.
RecipeReadResult ReadAnyRecipe(const RecipeInput& input, bool pictureOnly);

// The recipe of an SVG that kresmar-render wrote.
RecipeReadResult SvgRecipeOf(const std::string& svg);

// The recipe and the animation in the recipe text of the input `name`, or
// the line that says what is wrong with them.
Result<RecipeSource> ParseRecipeSource(const std::string& name, const QByteArray& text);

// The recipe of an input and the animation it is of, or the line that says
// why there is none.
Result<RecipeSource> LoadRecipe(const std::string& name, const RecipeInput& input,
                                bool pictureOnly);
// The same, the input read from its file (or standard input) first.
Result<RecipeSource> LoadRecipe(const std::string& name, bool pictureOnly);

}  // namespace kresmar
