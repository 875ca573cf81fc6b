// kresmar-render's drawing on one thread against every core, in one run:
// rounds that alternate the two, the same figure and passes in each, the
// time of RenderFigure alone (no start-up and no save). The pictures are
// compared after every round: a speed-up that changes one pixel fails.
//
//   kresmar_parallel_bench [--passes N] [--rounds N] [--threads N]
//
// Prints, per figure, the median and the range of each side's seconds, of
// the speed-up of each round and the passes per second it gives.
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/formulas.h"
#include "engine/recipe.h"
#include "render/render_figure.h"
#include "platform/machine.h"

namespace kresmar {
namespace {

struct Figure {
  const char* name;
  Recipe recipe;
  bool repeatShortcut;
};

Recipe Defaults() {
  Recipe recipe = DefaultRecipe();
  recipe.seed = 1;
  return recipe;
}

Recipe ScatterSchemeFour(int side) {
  Recipe recipe = Defaults();
  recipe.boxes[2] = std::string(ListTexts(Catalogue::ColourScheme)[3]);
  recipe.boxes[6] = recipe.boxes[7] = "25";
  if (side != 0) {
    recipe.pictureWidth = recipe.pictureHeight = static_cast<float>(side);
    recipe.centreX = recipe.centreY = static_cast<float>(side / 2);
    recipe.zoomX = recipe.zoomY = static_cast<float>(side / 5);
    recipe.boxes[6] = recipe.boxes[7] = std::to_string(side / 4);
  }
  return recipe;
}

double Seconds(const Recipe& recipe, std::uint64_t passes, unsigned threads, bool shortcut,
               QImage& image) {
  image = BlankPicture(recipe);
  RenderSettings settings;
  settings.threads = threads;
  settings.repeatShortcut = shortcut;
  const auto start = std::chrono::steady_clock::now();
  RenderFigure(recipe, passes, image, {}, settings);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Summary(const std::vector<double>& values, const char* unit, double scale = 1) {
  char text[160];
  std::snprintf(text, sizeof text, "%.3f%s (%.3f to %.3f)", Median(values) * scale, unit,
                *std::min_element(values.begin(), values.end()) * scale,
                *std::max_element(values.begin(), values.end()) * scale);
  return text;
}

int Run(int argc, char** argv) {
  std::uint64_t passes = 100'000'000;
  int rounds = 3;
  unsigned threads = UsableCores();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--passes") == 0) passes = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--threads") == 0)
      threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
  }
  const Figure figures[] = {
      {"scatter + scheme 4, 640 x 480", ScatterSchemeFour(0), true},
      {"scatter + scheme 4, 4096 x 4096", ScatterSchemeFour(4096), true},
      {"default figure, 640 x 480, every pass", Defaults(), false},
      {"default figure, 640 x 480, repeat shortcut", Defaults(), true},
  };
  std::printf("%llu passes, 1 thread against %u, %d rounds\n",
              static_cast<unsigned long long>(passes), threads, rounds);
  for (const Figure& figure : figures) {
    std::vector<double> one, many, ratio;
    for (int round = 0; round < rounds; ++round) {
      QImage single, parallel;
      one.push_back(Seconds(figure.recipe, passes, 1, figure.repeatShortcut, single));
      many.push_back(Seconds(figure.recipe, passes, threads, figure.repeatShortcut, parallel));
      ratio.push_back(one.back() / many.back());
      if (!(single == parallel)) {
        std::fprintf(stderr, "%s: the pictures differ\n", figure.name);
        return 1;
      }
    }
    std::vector<double> rate;
    for (double seconds : many) rate.push_back(static_cast<double>(passes) / seconds);
    std::vector<double> rateOne;
    for (double seconds : one) rateOne.push_back(static_cast<double>(passes) / seconds);
    std::printf("%s\n  1 thread:   %s\n  %u threads: %s\n  speed-up:   %s\n"
                "  passes/s:   %s on 1 thread, %s on %u\n",
                figure.name, Summary(one, " s").c_str(), threads, Summary(many, " s").c_str(),
                Summary(ratio, " x").c_str(), Summary(rateOne, " M", 1e-6).c_str(),
                Summary(rate, " M", 1e-6).c_str(), threads);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace kresmar

int main(int argc, char** argv) { return kresmar::Run(argc, argv); }
