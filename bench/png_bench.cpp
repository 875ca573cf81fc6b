// The time and the size of a PNG at each zlib level, against Qt's own
// choice, and the renderer's encoder in strips on one thread and on every
// core, for a noisy picture (scatter over the whole of it, colour scheme
// 4) and a sparse one (the start-up figure), both 8192 x 8192. Rounds
// alternate the levels; each write goes to memory, so the disk is not
// measured.
//
//   kresmar_png_bench [--rounds N] [--side N] [--passes N]
#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/strip_png.h"
#include "engine/formulas.h"
#include "engine/recipe.h"
#include "platform/machine.h"
#include "render/render_figure.h"

namespace kresmar {
namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// -1: Qt's own level. Otherwise the quality Qt's writer turns into the
// level, as the program's save does.
double Write(const QImage& image, int level, qint64& size) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "PNG");
  if (level >= 0) writer.setQuality(100 - (91 * level + 8) / 9);
  const auto start = std::chrono::steady_clock::now();
  if (!writer.write(image)) std::exit(1);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  size = buffer.size();
  return seconds;
}

// The renderer's encoder at `level` on `threads` threads.
double WriteStrips(const QImage& image, int level, unsigned threads, qint64& size) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const auto start = std::chrono::steady_clock::now();
  if (!WriteStripPng(buffer, image, 3780, level, threads)) std::exit(1);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  size = buffer.size();
  return seconds;
}

int Run(int argc, char** argv) {
  int rounds = 3;
  int side = 8192;
  std::uint64_t passes = 100'000'000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--side") == 0) side = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--passes") == 0) passes = std::strtoull(argv[i + 1], nullptr, 10);
  }
  Recipe noisy = DefaultRecipe();
  noisy.seed = 1;
  noisy.boxes[2] = std::string(ListTexts(Catalogue::ColourScheme)[3]);
  noisy.boxes[6] = noisy.boxes[7] = std::to_string(side / 4);
  noisy.pictureWidth = noisy.pictureHeight = static_cast<float>(side);
  noisy.centreX = noisy.centreY = static_cast<float>(side / 2);
  Recipe sparse = DefaultRecipe();
  sparse.pictureWidth = sparse.pictureHeight = static_cast<float>(side);
  sparse.centreX = sparse.centreY = static_cast<float>(side / 2);

  RenderSettings settings;
  settings.threads = UsableCores();
  // Level 9 takes minutes at 8192 x 8192 for a noisy picture.
  const int levels[] = {-1, 0, 1, 4, 6};
  for (const auto& [name, recipe, count] :
       {std::tuple{"noisy", noisy, passes}, std::tuple{"sparse", sparse, std::uint64_t{36000}}}) {
    QImage image = BlankPicture(recipe);
    RenderFigure(recipe, count, image, {}, settings);
    // Qt's writer at each level, then the strips at level 4 on one thread
    // and on every core.
    const std::size_t kinds = std::size(levels) + 2;
    std::vector<std::vector<double>> seconds(kinds);
    std::vector<qint64> sizes(kinds);
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t i = 0; i < std::size(levels); ++i)
        seconds[i].push_back(Write(image, levels[i], sizes[i]));
      seconds[kinds - 2].push_back(WriteStrips(image, 4, 1, sizes[kinds - 2]));
      seconds[kinds - 1].push_back(WriteStrips(image, 4, settings.threads, sizes[kinds - 1]));
    }
    std::printf("%s %d x %d:\n", name, side, side);
    for (std::size_t i = 0; i < kinds; ++i) {
      if (seconds[i].empty()) continue;
      const std::string label = i == kinds - 2 ? "strips 4, 1 thread"
                                : i == kinds - 1
                                    ? "strips 4, " + std::to_string(settings.threads) + " threads"
                                : levels[i] < 0 ? "Qt's own"
                                                : "level " + std::to_string(levels[i]);
      std::printf("  %-22s %.2f s (%.2f to %.2f), %.3f MB\n", label.c_str(), Median(seconds[i]),
                  *std::min_element(seconds[i].begin(), seconds[i].end()),
                  *std::max_element(seconds[i].begin(), seconds[i].end()),
                  static_cast<double>(sizes[i]) / 1e6);
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace kresmar

int main(int argc, char** argv) { return kresmar::Run(argc, argv); }
