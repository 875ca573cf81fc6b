// --verify: a picture drawn again from its recipe against its own pixels.
#pragma once

#include "render/render_options.h"

namespace kresmar {

// The exit status: 0 when every pixel matches, else 1 (or 2 for a render
// that is not made), after the line that says why.
int Verify(const RenderOptions& options);

}  // namespace kresmar
