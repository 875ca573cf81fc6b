// --print-recipe: a picture's, a video's or a recipe file's recipe text.
#pragma once

#include "render/render_options.h"

namespace kresmar {

// Writes the recipe's text to standard output as it is stored. A text that
// is no valid recipe is still written, for the user to mend, and then
// reported with exit status 1.
int PrintRecipe(const RenderOptions& options);

}  // namespace kresmar
