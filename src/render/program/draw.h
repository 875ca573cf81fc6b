// A planned picture drawn into an image.
#pragma once

#include <QImage>

#include "engine/recipe.h"
#include "engine/result.h"
#include "render/render_plan.h"

namespace kresmar {

// A picture drawn, and the recipe of what was drawn.
struct Drawing {
  QImage image;
  Recipe drawn;
};

// Draws the plan's picture from its start in its style, 16 bits a channel
// when `deep`, else 8, with the progress bar unless `quiet`. A picture that
// would take more memory than a render may is refused before it is drawn;
// the plan's warnings are shown once it is not.
Result<Drawing, PlanRefusal> Draw(const RenderPlan& plan, const RenderOptions& options, bool deep);

// The resolution written into the picture: --dpi, else that of a print,
// else the window's.
int PrintDpi(const RenderOptions& options);

// The line for a picture of the plan that found no memory.
std::string NoMemoryFor(const PassPlan& picture);

}  // namespace kresmar
