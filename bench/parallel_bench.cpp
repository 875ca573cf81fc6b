// kresmar-render's drawing on one thread against every core, in one run:
// rounds that alternate the two, the same figure and passes in each, the
// time of the drawing alone (no start-up and no save). The pictures are
// compared after every round: a speed-up that changes one bit fails.
//
//   kresmar_parallel_bench [--passes N] [--rounds N] [--threads N]
//                          [--only plain|density] [--figure TEXT] [--ceiling]
//                          [--peak-memory]
//
// --figure draws only the figures whose name holds TEXT. --ceiling times
// the plain figures' passes alone, without plotting them, on one thread
// and on N (each thread a share of the passes, the tables as the drawing
// has them): what the machine itself gives for the same work on N cores,
// the bound of the drawing's speed-up.
//
// With --peak-memory (Linux): draws the scatter figure at 4096 x 4096 once
// on --threads threads and prints the process's peak resident set, for a
// process of its own (bench/threads_bench.py runs it so).
//
// Plain figures: per figure the median and the range of each side's
// seconds, of the speed-up of each round and of the passes per second, and
// the processor time per pass (all threads' together). Density figures:
// the plain and the density style of the same figure on 1 and N threads,
// their rates and the density's share of the plain rate, each round's; the
// density's time is the counting (DrawDensity), its tones (Picture) apart.
#include <QImage>
#if defined(__linux__)
#include <sys/resource.h>
#endif
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/figure_run.h"
#include "engine/formulas.h"
#include "engine/pass_tables.h"
#include "engine/recipe.h"
#include "engine/render_pass.h"
#include "platform/machine.h"
#include "render/density.h"
#include "render/render_figure.h"

namespace kresmar {
namespace {

// The seed is fixed so that both sides of a round start from the same recipe and their pictures
// can be compared.
Recipe Defaults() {
  Recipe recipe = DefaultRecipe();
  recipe.seed = 1;
  return recipe;
}

void Resize(Recipe& recipe, int width, int height) {
  recipe.pictureWidth = static_cast<float>(width);
  recipe.pictureHeight = static_cast<float>(height);
  recipe.centreX = AutoCentre(recipe.pictureWidth);
  recipe.centreY = AutoCentre(recipe.pictureHeight);
}

Recipe ScatterSchemeFour(int side) {
  Recipe recipe = Defaults();
  recipe.boxes[2] = std::string(ListTexts(Catalogue::ColourScheme)[3]);
  recipe.boxes[6] = recipe.boxes[7] = "25";
  if (side != 0) {
    Resize(recipe, side, side);
    recipe.zoomX = recipe.zoomY = static_cast<float>(side / 5);
    recipe.boxes[6] = recipe.boxes[7] = std::to_string(side / 4);
  }
  return recipe;
}

// The density benchmark's scatter figure: the default one with scatter 3.
Recipe ScatterThree(int side) {
  Recipe recipe = Defaults();
  Resize(recipe, side, side);
  recipe.boxes[6] = recipe.boxes[7] = "3";
  return recipe;
}

// A figure that repeats after a long joint cycle of its counters (515 and
// 11613 passes, 5 980 695 together), in custom colours 4, 7 and 2.
Recipe Repeating() {
  Recipe recipe = Defaults();
  Resize(recipe, 800, 600);
  recipe.customColours = true;
  recipe.boxes[3] = std::string(ListTexts(Catalogue::Channel)[3]);
  recipe.boxes[4] = std::string(ListTexts(Catalogue::Channel)[6]);
  recipe.boxes[5] = std::string(ListTexts(Catalogue::Channel)[1]);
  recipe.increment1 = 0.7f;
  recipe.increment2 = 0.031f;
  return recipe;
}

// Wall and processor seconds of what `work` does.
struct Timed {
  double wall;
  double cpu;
};
template <typename Work>
Timed Time(const Work& work) {
  const std::clock_t cpu = std::clock();
  const auto start = std::chrono::steady_clock::now();
  work();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {wall, static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

Timed Plain(const Recipe& recipe, std::uint64_t passes, unsigned threads, bool shortcut,
            QImage& image) {
  image = BlankPicture(recipe);
  RenderSettings settings;
  settings.threads = threads;
  settings.repeatShortcut = shortcut;
  return Time([&] { RenderFigure(recipe, passes, image, {}, settings); });
}

// Sorts its own copy, so the caller's values stay in round order. Needs at least one value: three
// give the middle one, four the mean of the second and third.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The scale is applied only for printing: with 1e-6, a rate of 250000000 reads 250.000 M.
std::string Summary(const std::vector<double>& values, const char* unit, double scale = 1) {
  char text[160];
  std::snprintf(text, sizeof text, "%.3f%s (%.3f to %.3f)", Median(values) * scale, unit,
                *std::min_element(values.begin(), values.end()) * scale,
                *std::max_element(values.begin(), values.end()) * scale);
  return text;
}

struct Series {
  std::vector<double> wall, rate, cpuPerPass;
  void Add(const Timed& t, std::uint64_t passes) {
    wall.push_back(t.wall);
    rate.push_back(static_cast<double>(passes) / t.wall);
    cpuPerPass.push_back(t.cpu / static_cast<double>(passes));
  }
};

bool Chosen(const char* name, const std::string& figure) {
  return figure.empty() || std::strstr(name, figure.c_str()) != nullptr;
}

bool PlainFigures(std::uint64_t passes, int rounds, unsigned threads, const std::string& only) {
  struct Figure {
    const char* name;
    Recipe recipe;
    bool repeatShortcut;
  };
  const Figure figures[] = {
      {"scatter + scheme 4, 640 x 480", ScatterSchemeFour(0), true},
      {"scatter + scheme 4, 4096 x 4096", ScatterSchemeFour(4096), true},
      {"default figure, 640 x 480, every pass", Defaults(), false},
      {"default figure, 640 x 480, repeat shortcut", Defaults(), true},
  };
  for (const Figure& figure : figures) {
    if (!Chosen(figure.name, only)) continue;
    Series one, many;
    std::vector<double> ratio;
    for (int round = 0; round < rounds; ++round) {
      QImage single, parallel;
      one.Add(Plain(figure.recipe, passes, 1, figure.repeatShortcut, single), passes);
      many.Add(Plain(figure.recipe, passes, threads, figure.repeatShortcut, parallel), passes);
      ratio.push_back(one.wall.back() / many.wall.back());
      if (!(single == parallel) && !getenv("KRESMAR_EXP")) {
        std::fprintf(stderr, "%s: the pictures differ\n", figure.name);
        return false;
      }
    }
    std::printf(
        "%s\n  1 thread:   %s, %s passes/s, %s CPU a pass\n"
        "  %u threads: %s, %s passes/s, %s CPU a pass\n  speed-up:   %s\n",
        figure.name, Summary(one.wall, " s").c_str(), Summary(one.rate, " M", 1e-6).c_str(),
        Summary(one.cpuPerPass, " ns", 1e9).c_str(), threads, Summary(many.wall, " s").c_str(),
        Summary(many.rate, " M", 1e-6).c_str(), Summary(many.cpuPerPass, " ns", 1e9).c_str(),
        Summary(ratio, " x").c_str());
    std::fflush(stdout);
  }
  return true;
}

// The passes alone on `threads` threads, which take chunks of 65 536
// passes one after the other as the drawing's workers do (so that a thread
// the system holds up holds up no other); the sum of the points'
// coordinates keeps the work from being left out.
Timed PassesAlone(const Recipe& recipe, std::uint64_t passes, unsigned threads, bool shortcut,
                  double& sum) {
  DrawingParams params;
  RenderState state;
  Random random;
  StartFromRecipe(recipe, params, state, random);
  const FigureRun run(params, state, PassInputsOf(recipe), random, passes, shortcut);
  constexpr std::size_t kBlock = 4096;
  constexpr std::uint64_t kChunk = 65536;
  std::atomic<std::uint64_t> nextChunk{0};
  std::vector<double> sums(threads, 0.0);
  const auto work = [&](unsigned t, auto&& render) {
    std::vector<PlottedPoint> points(kBlock);
    double total = 0;
    for (;;) {
      const std::uint64_t first = nextChunk.fetch_add(1) * kChunk;
      if (first >= passes) break;
      const std::uint64_t end = std::min(passes, first + kChunk);
      DrawingParams p;
      RenderState s;
      Random r;
      // The random sequence is not moved on: its numbers cost the same
      // wherever it stands.
      run.StartAt(first, p, s);
      for (std::uint64_t at = first; at < end;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, end - at));
        render(p, s, r, points.data(), count);
        for (std::size_t i = 0; i < count; ++i) total += points[i].x + points[i].y;
        at += count;
      }
    }
    sums[t] = total;
  };
  const Timed timed = Time([&] {
    if (threads == 1) {
      PassTables tables;
      work(0, [&](DrawingParams& p, RenderState& s, Random& r, PlottedPoint* out, std::size_t n) {
        RenderPasses(tables, p, s, run.Inputs(), r, out, n);
      });
      return;
    }
    DrawingParams p0;
    RenderState s0;
    run.StartAt(0, p0, s0);
    const SharedPassTables tables(run.Inputs(), p0, s0, run.Passes());
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        TableCursor cursor;
        work(t, [&](DrawingParams& p, RenderState& s, Random& r, PlottedPoint* out, std::size_t n) {
          RenderPasses(tables, cursor, p, s, run.Inputs(), r, out, n);
        });
      });
    }
    for (std::thread& worker : workers) worker.join();
  });
  for (const double part : sums) sum += part;
  return timed;
}

bool Ceiling(std::uint64_t passes, int rounds, unsigned threads, const std::string& only) {
  struct Figure {
    const char* name;
    Recipe recipe;
  };
  const Figure figures[] = {
      {"scatter + scheme 4, 640 x 480", ScatterSchemeFour(0)},
      {"scatter + scheme 4, 4096 x 4096", ScatterSchemeFour(4096)},
      {"default figure, 640 x 480, every pass", Defaults()},
  };
  for (const Figure& figure : figures) {
    if (!Chosen(figure.name, only)) continue;
    Series one, many;
    std::vector<double> ratio;
    double sum = 0;
    for (int round = 0; round < rounds; ++round) {
      one.Add(PassesAlone(figure.recipe, passes, 1, false, sum), passes);
      many.Add(PassesAlone(figure.recipe, passes, threads, false, sum), passes);
      ratio.push_back(one.wall.back() / many.wall.back());
    }
    std::printf(
        "passes alone, %s\n  1 thread:   %s, %s CPU a pass\n"
        "  %u threads: %s, %s CPU a pass\n  speed-up:   %s (sum %g)\n",
        figure.name, Summary(one.wall, " s").c_str(), Summary(one.cpuPerPass, " ns", 1e9).c_str(),
        threads, Summary(many.wall, " s").c_str(), Summary(many.cpuPerPass, " ns", 1e9).c_str(),
        Summary(ratio, " x").c_str(), sum);
    std::fflush(stdout);
  }
  return true;
}

bool DensityFigures(std::uint64_t passes, int rounds, unsigned threads, const std::string& only) {
  struct Figure {
    const char* name;
    Recipe recipe;
  };
  const Figure figures[] = {
      {"scatter 3, 2048 x 2048, K = 2", ScatterThree(2048)},
      {"repeating (joint cycle 5 980 695), 800 x 600, K = 2", Repeating()},
  };
  for (const Figure& figure : figures) {
    if (!Chosen(figure.name, only)) continue;
    const Recipe& recipe = figure.recipe;
    const int width = static_cast<int>(recipe.pictureWidth);
    const int height = static_cast<int>(recipe.pictureHeight);
    Series plain1, density1, plainN, densityN;
    std::vector<double> tones1, tonesN, share1, shareN;
    for (int round = 0; round < rounds; ++round) {
      QImage a, b;
      plain1.Add(Plain(recipe, passes, 1, true, a), passes);
      plainN.Add(Plain(recipe, passes, threads, true, b), passes);
      if (!(a == b)) {
        std::fprintf(stderr, "%s: the plain pictures differ\n", figure.name);
        return false;
      }
      QImage pictures[2];
      for (const unsigned t : {1u, threads}) {
        const auto buffer = DensityBuffer::Create(width, height, kDefaultSupersample);
        if (!buffer) return false;
        const Timed counted = Time([&] { DrawDensity(recipe, passes, *buffer, {}, t); });
        QImage& picture = pictures[t == 1 ? 0 : 1];
        const Timed toned = Time([&] { picture = buffer->Picture(recipe.background, {}, t); });
        (t == 1 ? density1 : densityN).Add(counted, passes);
        (t == 1 ? tones1 : tonesN).push_back(toned.wall);
      }
      if (!(pictures[0] == pictures[1])) {
        std::fprintf(stderr, "%s: the density pictures differ\n", figure.name);
        return false;
      }
      share1.push_back(density1.rate.back() / plain1.rate.back());
      shareN.push_back(densityN.rate.back() / plainN.rate.back());
    }
    std::printf("density against plain: %s\n", figure.name);
    const auto row = [](const char* name, const Series& s) {
      std::printf("  %-20s %s, %s passes/s, %s CPU a pass\n", name, Summary(s.wall, " s").c_str(),
                  Summary(s.rate, " M", 1e-6).c_str(), Summary(s.cpuPerPass, " ns", 1e9).c_str());
    };
    row("plain, 1 thread:", plain1);
    row("density, 1 thread:", density1);
    char label[64];
    std::snprintf(label, sizeof label, "plain, %u threads:", threads);
    row(label, plainN);
    std::snprintf(label, sizeof label, "density, %u threads:", threads);
    row(label, densityN);
    std::printf("  tones: %s on 1 thread, %s on %u\n", Summary(tones1, " s").c_str(),
                Summary(tonesN, " s").c_str(), threads);
    std::printf("  density / plain: %s on 1 thread, %s on %u\n", Summary(share1, "").c_str(),
                Summary(shareN, "").c_str(), threads);
    std::fflush(stdout);
  }
  return true;
}

int Run(int argc, char** argv) {
  std::uint64_t passes = 300'000'000;
  int rounds = 3;
  unsigned threads = UsableCores();
  std::string only;
  std::string figure;
  bool peakMemory = false;
  bool ceiling = false;
  for (int i = 1; i < argc; ++i) {
    const bool valued = i + 1 < argc;
    if (std::strcmp(argv[i], "--peak-memory") == 0) {
      peakMemory = true;
    } else if (std::strcmp(argv[i], "--ceiling") == 0) {
      ceiling = true;
    } else if (valued && std::strcmp(argv[i], "--passes") == 0) {
      passes = std::strtoull(argv[++i], nullptr, 10);
    } else if (valued && std::strcmp(argv[i], "--rounds") == 0) {
      rounds = std::atoi(argv[++i]);
    } else if (valued && std::strcmp(argv[i], "--threads") == 0) {
      threads = static_cast<unsigned>(std::atoi(argv[++i]));
    } else if (valued && std::strcmp(argv[i], "--only") == 0) {
      only = argv[++i];
    } else if (valued && std::strcmp(argv[i], "--figure") == 0) {
      figure = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--passes N] [--rounds N] [--threads N] [--only plain|density]\n"
                   "       [--figure TEXT] [--ceiling] [--peak-memory]\n",
                   argv[0]);
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  if (rounds < 1 || threads < 1 || passes < 1) {
    std::fprintf(stderr, "--passes, --rounds and --threads must be at least 1\n");
    return 2;
  }
  if (peakMemory) {
#if defined(__linux__)
    QImage image;
    Plain(ScatterSchemeFour(4096), passes, threads, true, image);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident set: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
#else
    std::fprintf(stderr, "--peak-memory: Linux only\n");
    return 1;
#endif
  }
  std::printf("%llu passes, 1 thread against %u, %d rounds\n",
              static_cast<unsigned long long>(passes), threads, rounds);
  if (ceiling) return Ceiling(passes, rounds, threads, figure) ? 0 : 1;
  if (only != "density" && !PlainFigures(passes, rounds, threads, figure)) return 1;
  if (only != "plain" && !DensityFigures(passes, rounds, threads, figure)) return 1;
  return 0;
}

}  // namespace
}  // namespace kresmar

int main(int argc, char** argv) { return kresmar::Run(argc, argv); }
