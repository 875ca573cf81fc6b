#include "plot.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "draw.h"
#include "messages.h"
#include "platform/system_file.h"
#include "recipe_loading.h"
#include "render/memory_limit.h"
#include "render/plot_figure.h"
#include "render/render_plan.h"

namespace kresmar {

namespace {

// The time a plotter takes for `millimetres` at `speed` mm/s: "1:05:09".
std::string PlotTime(double millimetres, double speed) {
  const double seconds = std::round(millimetres / speed);
  if (!(seconds < 1e9)) return "přes 30 let";
  const auto whole = static_cast<long long>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

// Metres with two decimals, a point whatever the locale.
std::string Metres(double millimetres) {
  const long long centimetres = std::llround(millimetres / 10);
  char text[48];
  std::snprintf(text, sizeof text, "%lld.%02lld", centimetres / 100, centimetres % 100);
  return text;
}

}  // namespace

int VerifySvg(const RenderOptions& options, const std::string& svg) {
  const std::string& name = *options.verifyPath;
  const std::string path = QuotedName(name);
  const RecipeReadResult read = SvgRecipeOf(svg);
  if (!read) return Fail(kExitFailed, "Recept z " + path + ": " + Utf8(read.error().reason));
  const RecipeParseResult recipe = ReadRecipe(read->toStdString());
  if (!recipe) return Fail(kExitFailed, "Recept z " + path + ": " + recipe.error());
  const std::optional<std::string> settingsText = plot::SvgSettings(svg);
  const auto settings = settingsText ? plot::ReadSettings(*settingsText)
                                     : std::optional<std::pair<plot::Settings, plot::Page>>();
  if (!settings) return Fail(kExitFailed, path + ": nastavení plotru v SVG chybí nebo je chybné.");
  const Result<RenderPlan, PlanRefusal> plan =
      PlanRender(options, RecipeSource{name, *recipe, std::nullopt});
  if (!plan) return Fail(plan.error().status, plan.error().message);
  for (const std::string& warning : plan->warnings) Warn(options, warning);
  const plot::Plotted plotted = plot::PlotFigure(plan->picture.recipe, plan->picture.passes,
                                                 settings->first, settings->second);
  if (plotted.svg != svg) {
    return Fail(kExitFailed, path + ": SVG se liší od toho, které z receptu vychází (" +
                                 std::to_string(svg.size()) + " a " +
                                 std::to_string(plotted.svg.size()) + " bajtů).");
  }
  std::printf("%s: shodný, všech %s bajtů SVG odpovídá receptu.\n", path.c_str(),
              std::to_string(svg.size()).c_str());
  return 0;
}

int Plot(const RenderOptions& options, const Recipe& recipe, std::uint64_t passes) {
  plot::Settings settings;
  const PlotOptions& given = options.plot;
  settings.joinDistance = given.joinDistance.value_or(plot::kDefaultJoinDistance);
  settings.pens = given.pens.value_or(0);
  settings.penWidth = given.penWidth.value_or(plot::kDefaultPenWidth);
  settings.tolerance = given.tolerance.value_or(plot::kDefaultTolerance);
  settings.maxOverlap = given.maxOverlap.value_or(0);
  std::optional<plot::Page> page;
  if (options.print) {
    page = plot::FitOnPaper(recipe, options.print->widthMm, options.print->heightMm,
                            given.margin.value_or(kDefaultMargin));
    if (!page) {
      return Fail(kExitBadUsage, "Okraje --margin nenechají na stránce --print žádné místo.");
    }
  } else {
    page = plot::PictureAsPage(recipe, PrintDpi(options));
  }
  const std::uint64_t points = plot::PointsToPlot(recipe, passes);
  const std::optional<std::uint64_t> needed =
      points > std::numeric_limits<std::uint64_t>::max() / plot::kPlotBytesPerPoint
          ? std::nullopt
          : std::optional<std::uint64_t>(points * plot::kPlotBytesPerPoint);
  if (Result<void> fits =
          MemoryProblem("SVG z " + std::to_string(points) + " bodů", needed, RenderMemoryLimit());
      !fits) {
    return Fail(kExitBadUsage, std::move(fits).error());
  }
  const plot::Plotted plotted = plot::PlotFigure(recipe, passes, settings, *page);
  const QByteArray bytes = QByteArray::fromStdString(plotted.svg);
  if (options.output == kStandardOutput) {
    std::fflush(stdout);
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                     stdout) == static_cast<std::size_t>(bytes.size()) &&
                         std::fflush(stdout) == 0;
    if (!written) return Fail(kExitFailed, "SVG nelze zapsat na standardní výstup.");
  } else {
    ReplacingFile file(NameOf(options.output), PipeReader::Wait);
    if (!file.Open()) {
      return Fail(kExitFailed, QuotedName(options.output) +
                                   ": soubor nelze otevřít pro zápis: " + Utf8(file.ErrorString()));
    }
    if (file.Device().write(bytes) != bytes.size() || !file.Commit()) {
      return Fail(kExitFailed, QuotedName(options.output) + ": soubor nelze zapsat: " +
                                   Utf8(file.ErrorString().isEmpty() ? file.Device().errorString()
                                                                     : file.ErrorString()));
    }
  }
  if (!options.quiet) {
    const double speed = given.plotSpeed.value_or(plot::kDefaultPlotSpeed);
    std::fprintf(stderr,
                 "kresmar-render: SVG: %zu tahů%s, pero dole %s m, nahoře %s m (bez seřazení "
                 "%s m), kreslení asi %s při %g mm/s\n",
                 plotted.strokes, plotted.dots ? " (tečky: obrazec s odchylkou)" : "",
                 Metres(plotted.penDown).c_str(), Metres(plotted.penUp).c_str(),
                 Metres(plotted.penUpUnordered).c_str(),
                 PlotTime(plotted.penDown + plotted.penUp, speed).c_str(), speed);
  }
  return 0;
}

}  // namespace kresmar
