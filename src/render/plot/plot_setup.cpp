/*
 * Combines the given plot options with their defaults into the settings and page for a plot, and
 * checks before any drawing that the paper has room and the points fit in memory. Either failure
 * comes back as a SetupRefusal whose kind tells the two apart.
 */
#include "render/plot_setup.h"

#include <limits>
#include <optional>
#include <utility>

#include "canvas/picture_limits.h"
#include "render/memory_limit.h"
#include "render/render_limits.h"

namespace kresmar::plot {

Result<Setup, SetupRefusal> SetUpPlot(const RenderOptions& options, const Recipe& recipe,
                                      std::uint64_t passes) {
  Setup setup;
  const PlotOptions& given = options.plot;
  setup.settings.joinDistance = given.joinDistance.value_or(kDefaultJoinDistance);
  // Zero is passed on as it is; PlotFigure replaces it with the default number of pens.
  setup.settings.pens = given.pens.value_or(0);
  setup.settings.penWidth = given.penWidth.value_or(kDefaultPenWidth);
  setup.settings.tolerance = given.tolerance.value_or(kDefaultTolerance);
  setup.settings.maxOverlap = given.maxOverlap.value_or(0);
  // A paper size takes precedence: the resolution counts only without one, and the margin only
  // with one.
  if (options.print) {
    const std::optional<Page> page =
        FitOnPaper(recipe, options.print->widthMm, options.print->heightMm,
                   given.margin.value_or(kDefaultMargin));
    if (!page) {
      return Unexpected(SetupRefusal{SetupRefusal::Kind::NoRoom,
                                     "Okraje --margin nenechají na stránce --print žádné místo."});
    }
    setup.page = *page;
  } else {
    setup.page = PictureAsPage(recipe, options.dpi.value_or(kPictureDpi));
  }
  const std::uint64_t points = PointsToPlot(recipe, passes);
  // Dividing first detects a product that would not fit in 64 bits; such a need is passed on as
  // nullopt instead of a wrapped, far too small number.
  const std::optional<std::uint64_t> needed =
      points > std::numeric_limits<std::uint64_t>::max() / kPlotBytesPerPoint
          ? std::nullopt
          : std::optional<std::uint64_t>(points * kPlotBytesPerPoint);
  if (Result<void> fits =
          MemoryProblem("SVG z " + std::to_string(points) + " bodů", needed, RenderMemoryLimit());
      !fits) {
    return Unexpected(SetupRefusal{SetupRefusal::Kind::Memory, std::move(fits).error()});
  }
  return setup;
}

}  // namespace kresmar::plot
