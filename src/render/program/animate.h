// Animations from the command line: drawn and written, or PNG frames put
// together into a video.
#pragma once

#include "render/render_options.h"
#include "render/render_plan.h"

namespace kresmar {

// --encode: the PNG frames of the pattern put together into a video.
int Encode(const RenderOptions& options);

// The planned animation's frames drawn and written as the output names
// them.
int Animate(const RenderOptions& options, const RenderPlan& plan);

}  // namespace kresmar
