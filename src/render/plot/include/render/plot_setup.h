// A plot's settings and page from the renderer's options, checked before it
// is drawn: the one set-up of kresmar-render's SVG and of the Python
// module's plot().
#pragma once

#include <cstdint>
#include <string>

#include "engine/recipe.h"
#include "engine/result.h"
#include "render/plot_figure.h"
#include "render/render_options.h"

namespace kresmar::plot {

struct Setup {
  Settings settings;
  Page page;
};

// Why a plot is not drawn, with its line in Czech.
struct SetupRefusal {
  enum class Kind {
    NoRoom,  // the margins leave no room on the page of --print
    Memory,  // its points would take more than a render may
  };
  Kind kind = Kind::NoRoom;
  std::string message;
};

// The settings of a plot of `passes` passes of the recipe, the options'
// own or the defaults, and its page: the picture fitted into the page of
// --print within --margin, or else the picture itself at --dpi (the
// window's resolution by default). Refused when the margins leave no room,
// or when the points PlotFigure keeps until the strokes are written would
// take more than a render may.
Result<Setup, SetupRefusal> SetUpPlot(const RenderOptions& options, const Recipe& recipe,
                                      std::uint64_t passes);

}  // namespace kresmar::plot
