// Figures for pen plotters: the time an SVG takes, its size, its strokes
// and the pen-up travel before and after the strokes are ordered.
// kresmar_plot_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/formulas.h"
#include "engine/recipe.h"
#include "render/plot_figure.h"

namespace {

using kresmar::Recipe;
namespace plot = kresmar::plot;

struct Figure {
  const char* name;
  Recipe recipe;
  std::uint64_t passes;
  plot::Settings settings;
};

// Starts from the default recipe and replaces only the listed boxes, given as pairs of index and
// text, and the two increments. An index is not checked, so it must lie within recipe.boxes.
Recipe WithBoxes(std::initializer_list<std::pair<int, std::string>> boxes, float increment1,
                 float increment2) {
  Recipe recipe = kresmar::DefaultRecipe();
  // A fixed seed, so that figures with random numbers start alike in every run and their times can
  // be compared.
  recipe.seed = 1;
  for (const auto& [box, text] : boxes) recipe.boxes[static_cast<std::size_t>(box)] = text;
  recipe.increment1 = increment1;
  recipe.increment2 = increment2;
  return recipe;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number reads as 0 and is raised to 1: with no rounds, times would be empty and
  // the median and range below would read outside it.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  using kresmar::Catalogue;
  using kresmar::ListTexts;
  plot::Settings onePen;
  onePen.pens = 1;
  plot::Settings fourPens;
  fourPens.pens = 4;
  const std::vector<Figure> figures = {
      {"start-up figure, 36000 passes", kresmar::DefaultRecipe(), 36000, {}},
      {"start-up figure, 10^7 passes (its cycle)", kresmar::DefaultRecipe(), 10'000'000, {}},
      {"curves 4/5, 10^7 passes (its cycle)",
       WithBoxes({{0, std::string(ListTexts(Catalogue::XFormula)[3])},
                  {1, std::string(ListTexts(Catalogue::YFormula)[4])}},
                 0.002f, 0.005f),
       10'000'000, onePen},
      {"colour scheme 4, 10^7 passes (all drawn), 4 pens",
       WithBoxes({{2, std::string(ListTexts(Catalogue::ColourScheme)[3])}}, 0.01f, 0.8f),
       10'000'000, fourPens},
  };
  std::printf("%-52s %9s %9s %11s %9s %12s %10s\n", "figure", "median s", "range s", "bytes",
              "strokes", "up before m", "up after m");
  for (const Figure& figure : figures) {
    Recipe recipe = figure.recipe;
    const plot::Page page = plot::PictureAsPage(recipe, 96);
    std::vector<double> times;
    plot::Plotted last;
    for (int round = 0; round < rounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      // Only the drawing call is timed. Each round replaces the last result, so the size, strokes
      // and travel printed are those of the final round.
      last = plot::PlotFigure(recipe, figure.passes, figure.settings, page);
      times.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Sorted, the ends are the range and the middle entry the median: index 1 of 3 rounds, but
    // index 2 of 4, the upper of the two middle times.
    std::sort(times.begin(), times.end());
    std::printf("%-52s %9.3f %4.3f-%4.3f %11zu %9zu %12.2f %10.2f\n", figure.name,
                times[times.size() / 2], times.front(), times.back(), last.svg.size(), last.strokes,
                last.penUpUnordered / 1000, last.penUp / 1000);
    // Shows each row as soon as its figure is measured, even when the output goes to a pipe.
    std::fflush(stdout);
  }
  return 0;
}
