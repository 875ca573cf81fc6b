// --explore from the command line: figures found, judged and drawn into a
// folder with a contact sheet.
#pragma once

#include "render/render_options.h"

namespace kresmar {

// The exploration the options ask for; the seed is printed, so that the
// run can be repeated. The exit status.
int Explore(const RenderOptions& options);

}  // namespace kresmar
