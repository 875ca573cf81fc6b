/*
 * Writes a figure as SVG for a plotter and checks such an SVG against the recipe stored in it.
 * Plot takes its settings from the options, draws through plot::PlotFigure, writes the result and
 * sums up the strokes and the time. VerifySvg goes the other way: it reads recipe and settings
 * back out of the text, plots them again through the same function and compares. This works only
 * while PlotFigure gives the same bytes for the same input.
 */
#include "plot.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "messages.h"
#include "platform/system_file.h"
#include "recipe_loading.h"
#include "render/plot_figure.h"
#include "render/plot_setup.h"
#include "render/render_plan.h"

namespace kresmar {

namespace {

// The time a plotter takes for `millimetres` at `speed` mm/s: "1:05:09".
std::string PlotTime(double millimetres, double speed) {
  const double seconds = std::round(millimetres / speed);
  // Written as a negation so that NaN is caught along with infinity and huge values, none of which
  // may reach the cast below. The bound of 1e9 seconds is about 31.7 years.
  if (!(seconds < 1e9)) return "přes 30 let";
  const auto whole = static_cast<long long>(seconds);
  char text[48];
  // 3909 seconds give 3909 / 3600 = 1, 65 % 60 = 5 and 3909 % 60 = 9, so "1:05:09".
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

// Metres with two decimals and a decimal comma, whatever the locale.
std::string Metres(double millimetres) {
  // Rounds once to whole centimetres and then splits the integer, so the decimals cannot round up
  // to 100: 12345 mm becomes 1235 cm, shown as "12,35".
  const long long centimetres = std::llround(millimetres / 10);
  char text[48];
  std::snprintf(text, sizeof text, "%lld,%02lld", centimetres / 100, centimetres % 100);
  return text;
}

// A number in as few digits as give it back, with a decimal comma: "12,5".
std::string Decimal(double value) {
  // Large enough for any double in fixed notation: the longest take a little over 300 characters.
  char text[400];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  // A failed conversion leaves an empty string instead of unset characters.
  std::string written(text, end.ec == std::errc() ? end.ptr : text);
  std::replace(written.begin(), written.end(), '.', ',');
  return written;
}

}  // namespace

// Needs `options.verifyPath` to be set, as it is read without a test. `svg` is the file's full
// content, and `name` serves only for messages and the plan.
int VerifySvg(const RenderOptions& options, const std::string& svg) {
  const std::string& name = *options.verifyPath;
  const std::string path = QuotedName(name);
  const RecipeReadResult read = SvgRecipeOf(svg);
  if (!read) return Fail(kExitFailed, "Recept z " + path + ": " + Utf8(read.error().reason));
  const RecipeParseResult recipe = ReadRecipe(read->toStdString());
  if (!recipe) return Fail(kExitFailed, "Recept z " + path + ": " + recipe.error());
  const std::optional<std::string> settingsText = plot::SvgSettings(svg);
  // Settings that are absent and settings that cannot be read both end as an empty optional and
  // share one message.
  const auto settings = settingsText ? plot::ReadSettings(*settingsText)
                                     : std::optional<std::pair<plot::Settings, plot::Page>>();
  if (!settings) return Fail(kExitFailed, path + ": nastavení plotru v SVG chybí nebo je chybné.");
  const Result<RenderPlan, PlanRefusal> plan =
      PlanRender(options, RecipeSource{name, *recipe, std::nullopt});
  if (!plan) return Fail(plan.error().status, plan.error().message);
  for (const std::string& warning : plan->warnings) Warn(options, warning);
  // The plot settings come from the SVG itself, not from the command line, since the drawing has
  // to be repeated as it was made.
  const plot::Plotted plotted = plot::PlotFigure(plan->picture.recipe, plan->picture.passes,
                                                 settings->first, settings->second);
  // Compares byte for byte, so even a changed space counts as a difference. The two sizes in the
  // message can be equal when only the content differs.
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
  const PlotOptions& given = options.plot;
  const Result<plot::Setup, plot::SetupRefusal> setup = plot::SetUpPlot(options, recipe, passes);
  if (!setup) return Fail(kExitBadUsage, setup.error().message);
  const plot::Plotted plotted = plot::PlotFigure(recipe, passes, setup->settings, setup->page);
  const QByteArray bytes = QByteArray::fromStdString(plotted.svg);
  if (options.output == kStandardOutput) {
    std::fflush(stdout);
    // fwrite may only fill the buffer, so a full disk can show up as late as the flush; both have
    // to succeed.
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
    // A short write stops the condition before Commit, so an incomplete SVG is not committed.
    if (file.Device().write(bytes) != bytes.size() || !file.Commit()) {
      // The failure may lie with the file or with its device; the device's text is used when the
      // file has none.
      return Fail(kExitFailed, QuotedName(options.output) + ": soubor nelze zapsat: " +
                                   Utf8(file.ErrorString().isEmpty() ? file.Device().errorString()
                                                                     : file.ErrorString()));
    }
  }
  if (!options.quiet) {
    // One speed is used for drawing and for travel with the pen up: 60000 mm down and 18180 mm up
    // at 20 mm/s take 3909 s. The summary goes to standard error because standard output may be
    // carrying the SVG.
    const double speed = given.plotSpeed.value_or(plot::kDefaultPlotSpeed);
    std::fprintf(stderr,
                 "kresmar-render: SVG: %s%s, pero dole %s m, nahoře %s m (bez seřazení "
                 "%s m), kreslení asi %s při %s mm/s\n",
                 CountText(plotted.strokes, "tah", "tahy", "tahů").c_str(),
                 plotted.dots ? " (tečky: obrazec s odchylkou)" : "",
                 Metres(plotted.penDown).c_str(), Metres(plotted.penUp).c_str(),
                 Metres(plotted.penUpUnordered).c_str(),
                 PlotTime(plotted.penDown + plotted.penUp, speed).c_str(), Decimal(speed).c_str());
  }
  return 0;
}

}  // namespace kresmar
