/*
 * Measures a figure without always drawing it whole, by counting where its points fall on a coarse
 * grid. SampleFigure renders the passes in chunks and hands them to Counter, which fills the
 * HitGrid; MeasureRecipe turns that grid into the measures by which figures are judged. When the
 * work is over the budget, only 64 blocks spread over the passes are drawn. The random sequence
 * has to be moved along with the passes, so that a block gets the numbers it would get in a full
 * drawing.
 */
#include "render/explore_sample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "canvas/pixel_rules.h"
#include "engine/counter_orbit.h"
#include "engine/figure_run.h"
#include "engine/pass_tables.h"
#include "engine/render_pass.h"

namespace kresmar {

namespace {

constexpr std::uint64_t kBlocks = 64;
constexpr std::size_t kChunk = 4096;

// Sorts plotted points into the cells of a HitGrid that the caller owns and that has to outlive
// it. One cell covers `cell` by `cell` canvas pixels.
struct Counter {
  HitGrid& grid;
  float width;
  float height;
  int cell;
  std::int32_t background;

  // A point's colour this close to the background's (the sum of the
  // channels' differences) does not show.
  static constexpr int kUnseenDistance = 24;
  bool Unseen(std::int32_t colour) const {
    int distance = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      distance += std::abs(((colour >> shift) & 0xFF) - ((background >> shift) & 0xFF));
    }
    // Differences of 10, 10 and 3 add up to 23 and do not show; 8, 8 and 8 make 24 and do.
    return distance < kUnseenDistance;
  }

  void Add(const PlottedPoint* points, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const float x = points[i].x;
      const float y = points[i].y;
      // Has to come before the conversions to int below, as a coordinate outside the picture would
      // give a cell outside the grid.
      if (!CanvasPointInside(x, y, width, height)) {
        ++grid.offPicture;
        continue;
      }
      ++grid.onPicture;
      grid.unseen += Unseen(points[i].colour);
      const int cx = static_cast<int>(x) / cell;
      const int cy = static_cast<int>(y) / cell;
      std::uint32_t& hits = grid.At(cx, cy);
      // Stops at the largest value instead of wrapping round to 0, which would make the fullest
      // cell look empty.
      if (hits != UINT32_MAX) ++hits;
      // A later point replaces the colour of an earlier one, so a cell ends up with the colour
      // drawn last.
      grid.colours[static_cast<std::size_t>(cy) * grid.width + cx] = points[i].colour;
    }
  }
};

}  // namespace

// Fills the grid with the whole figure when it fits the budget, else with a sample. `cycle`
// becomes the number of passes after which both orbits repeat together, or `passes` when they do
// not within that many. `work`, when given, gets the passes of the full drawing even if fewer are
// sampled.
HitGrid SampleFigure(const Recipe& recipe, std::uint64_t passes, std::uint64_t budget,
                     std::uint64_t& cycle, std::uint64_t* work) {
  const int width = static_cast<int>(CanvasAreaSide(recipe.pictureWidth));
  const int height = static_cast<int>(CanvasAreaSide(recipe.pictureHeight));
  // The smallest whole cell with which the picture fits the judging grid both ways, and at least
  // one pixel.
  const int cell = std::max({1, (width + kJudgeGridWidth - 1) / kJudgeGridWidth,
                             (height + kJudgeGridHeight - 1) / kJudgeGridHeight});
  HitGrid grid((width + cell - 1) / cell, (height + cell - 1) / cell);
  Counter counter{grid, static_cast<float>(width), static_cast<float>(height), cell,
                  recipe.background};

  const FigureRun run = FigureRunOf(recipe, passes);
  const Random& random = run.StartRandom();
  const std::optional<JointRepeat> repeat = JointRepeatOf(run.Orbit1(), run.Orbit2());
  cycle = repeat && repeat->cycle <= passes ? repeat->cycle : passes;

  PassTables tables;
  std::vector<PlottedPoint> points(kChunk);
  // `count` passes from the pass after `first`, with `sequence` where the
  // random sequence stands before it.
  const auto draw = [&](std::uint64_t first, std::uint64_t count, Random& sequence) {
    DrawingParams p;
    RenderState s;
    run.StartAt(first, p, s);
    while (count > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kChunk));
      RenderPasses(tables, p, s, run.Inputs(), sequence, points.data(), n);
      counter.Add(points.data(), n);
      count -= n;
    }
  };

  const std::uint64_t total = run.PassesToDraw();
  if (work != nullptr) *work = total;
  if (total <= budget) {
    for (const PassRange& range : run.ToDraw()) {
      Random sequence = random;
      // A range that starts later skips the numbers that the passes before it would have used.
      if (run.UsesRandom() && range.first != 0) sequence.Skip(range.first * run.DrawsPerPass());
      draw(range.first, range.count, sequence);
    }
    return grid;
  }
  // Blocks evenly spread over the passes that make the picture, the ranges
  // taken one after the other. A figure that takes random numbers is drawn
  // whole (one range), and its sequence jumps a block's stride at a time.
  const std::uint64_t length = std::max<std::uint64_t>(1, budget / kBlocks);
  // Chosen so that the last block still ends within the total. With 1000000 passes and a budget of
  // 64000 a block has 1000 passes and the stride is 999000 / 63 = 15857; the last block starts at
  // 998991.
  const std::uint64_t stride = (total - length) / (kBlocks - 1);
  std::optional<RandomJump> jump;
  if (run.UsesRandom()) jump.emplace(stride * static_cast<std::uint64_t>(run.DrawsPerPass()));
  Random sequence = random;
  for (std::uint64_t block = 0; block < kBlocks; ++block) {
    // A place counted over the ranges joined end to end. With ranges of 100 and 50 passes, place
    // 120 is the pass 20 into the second.
    std::uint64_t at = block * stride;
    std::uint64_t first = 0;
    for (const PassRange& range : run.ToDraw()) {
      if (at < range.count) {
        first = range.first + at;
        break;
      }
      at -= range.count;
    }
    // Drawing uses up a copy, so `sequence` stays at the block's start and the jump moves it by
    // exactly one stride.
    Random here = sequence;
    draw(first, length, here);
    if (jump) jump->Apply(sequence);
  }
  return grid;
}

FigureMeasures MeasureRecipe(const Recipe& recipe, std::uint64_t passes, std::uint64_t budget) {
  std::uint64_t cycle = 0;
  std::uint64_t work = 0;
  const HitGrid grid = SampleFigure(recipe, passes, budget, cycle, &work);
  FigureMeasures measures = MeasureFigure(grid, cycle);
  // The full drawing's passes, not the sampled ones, because RunExplore orders the drawings by
  // them.
  measures.work = work;
  return measures;
}

}  // namespace kresmar
