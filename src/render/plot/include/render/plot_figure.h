// A recipe's figure drawn for a pen plotter: its passes as strokes on a
// page, written as SVG with the recipe in its metadata. Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/recipe.h"
#include "engine/result.h"
#include "render/plot.h"

namespace kresmar::plot {

// Where the picture's pixels go on the paper: x mm = offsetX + x px * mmPerPixel.
struct Page {
  double width = 0;  // mm
  double height = 0;
  double offsetX = 0;
  double offsetY = 0;
  double mmPerPixel = 1;
};

// The picture itself at `dpi`: as large as it prints, no margin.
Page PictureAsPage(const Recipe& recipe, int dpi);
// The picture fitted into a page of width x height mm within a margin on
// every side, its aspect kept, centred. Empty when the margins leave no room.
std::optional<Page> FitOnPaper(const Recipe& recipe, double width, double height, double margin);

// What was drawn, and how long the plotter takes for it.
struct Plotted {
  std::string svg;
  Recipe drawn;  // the recipe of the figure drawn, as a picture's
  std::size_t strokes = 0;
  double penDown = 0;         // mm, a dot as its dash
  double penUpUnordered = 0;  // mm, the strokes in the order of the passes
  double penUp = 0;           // mm, after ordering
  bool dots = false;          // drawn as dots: a figure with scatter
};

// The figure of `passes` passes of the recipe on the page. A figure that
// repeats itself is drawn once round its cycle (the passes that give its
// picture); a figure with scatter is drawn as dots, one for each point.
// Points off the picture, which the plain render does not plot, are left
// out. `settingsText` goes into the file beside the recipe. `look` is told
// every few thousand passes, points or strokes (plot.h).
Plotted PlotFigure(const Recipe& recipe, std::uint64_t passes, const Settings& settings,
                   const Page& page, const Look& look = {});

// The points PlotFigure works out for `passes` passes of the recipe: all
// of them, or for a figure that repeats the passes that give its picture.
std::uint64_t PointsToPlot(const Recipe& recipe, std::uint64_t passes);

// What PlotFigure takes at most per point, all told (points, strokes,
// their ordering and the text): the whole program's peak was 189 bytes a
// point for 10^7 points of colour scheme 4 and 217 for 2 * 10^6 dots of a
// figure with scatter, where each point is a stroke of its own.
inline constexpr std::uint64_t kPlotBytesPerPoint = 256;

// The text of the plot's settings as the file keeps them, and back.
std::string WriteSettings(const Settings& settings, const Page& page);
std::optional<std::pair<Settings, Page>> ReadSettings(std::string_view text);

// The recipe text and the plot's settings text of a file that PlotFigure
// wrote; empty when it has none.
std::optional<std::string> SvgRecipe(std::string_view svg);
std::optional<std::string> SvgSettings(std::string_view svg);

// Whether the bytes begin as an SVG file does (an XML declaration or <svg).
bool LooksLikeSvg(std::string_view bytes);

}  // namespace kresmar::plot
