#include "render/render_figure.h"

#include <cstddef>
#include <vector>

#include "canvas/pixel_rules.h"
#include "engine/random.h"
#include "engine/render_pass.h"

namespace kresmar {

namespace {

// Plots the points of a block of passes in the order of the passes, with
// the canvas's rules. On a picture larger than the processor's caches
// nearly every point's pixel has to come from memory; since the block's
// points are all known before the first is plotted, each pixel is asked
// for several points ahead, and the wait for one overlaps those for the
// next.
class BlockPlotter {
 public:
  static constexpr std::size_t kPasses = 4096;

  explicit BlockPlotter(QImage& image)
      : pixels_(image.bits()),
        stride_(image.bytesPerLine()),
        width_(static_cast<float>(image.width())),
        height_(static_cast<float>(image.height())) {}

  // Where the block's passes put their points.
  PlottedPoint* Points() { return points_.data(); }

  // Plots the first `count` points.
  void Plot(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const PlottedPoint& point = points_[i];
      // A point off the picture goes to a pixel of its own that nobody reads.
      where_[i] = &offPicture_;
      if (CanvasPointInside(point.x, point.y, width_, height_)) {
        // Both are at least 0 here, so the conversion floors.
        where_[i] = reinterpret_cast<QRgb*>(pixels_ + static_cast<qsizetype>(point.y) * stride_) +
                    static_cast<qsizetype>(point.x);
      }
    }
    // The places past the last point, asked for along with the last
    // points, are nobody's.
    for (std::size_t i = count; i < count + kAhead; ++i) where_[i] = &offPicture_;
    for (std::size_t i = 0; i < kAhead; ++i) PrefetchForWriting(where_[i]);
    for (std::size_t i = 0; i < count; ++i) {
      PrefetchForWriting(where_[i + kAhead]);
      *where_[i] = CanvasPixel(points_[i].colour);
    }
  }

 private:
  // How many points ahead a pixel is asked for: enough to cover the time
  // memory takes, few enough that the first pixels are still in the cache
  // when they are written.
  static constexpr std::size_t kAhead = 16;

  uchar* const pixels_;
  const qsizetype stride_;
  const float width_;
  const float height_;
  QRgb offPicture_ = 0;
  std::vector<PlottedPoint> points_ = std::vector<PlottedPoint>(kPasses);
  std::vector<QRgb*> where_ = std::vector<QRgb*>(kPasses + kAhead);
};

}  // namespace

QImage BlankPicture(const Recipe& recipe) {
  const int width = static_cast<int>(CanvasAreaSide(recipe.pictureWidth));
  const int height = static_cast<int>(CanvasAreaSide(recipe.pictureHeight));
  QImage image(width, height, QImage::Format_RGB32);
  if (!image.isNull()) image.fill(CanvasPixel(recipe.background));
  return image;
}

Recipe RenderFigure(const Recipe& recipe, std::uint64_t passes, QImage& image,
                    const std::function<void(std::uint64_t done)>& progress) {
  DrawingParams params;
  RenderState state;
  PassInputs inputs;
  StartFromRecipe(recipe, params, state, inputs);
  Random random(recipe.seed);
  random.Skip(recipe.startDraws);

  BlockPlotter plotter(image);
  // Progress is reported every few blocks, so that the loop itself stays
  // passes and plots.
  constexpr std::uint64_t kReportEvery = 16 * BlockPlotter::kPasses;
  std::uint64_t reported = 0;
  for (std::uint64_t done = 0; done < passes;) {
    const std::size_t count = passes - done > BlockPlotter::kPasses
                                  ? BlockPlotter::kPasses
                                  : static_cast<std::size_t>(passes - done);
    RenderPasses(params, state, inputs, random, plotter.Points(), count);
    plotter.Plot(count);
    done += count;
    if (progress && (done - reported >= kReportEvery || done == passes)) {
      reported = done;
      progress(done);
    }
  }

  Recipe result = recipe;
  result.passes = passes;
  result.changed = false;
  result.c1 = state.C1;
  result.c2 = state.C2;
  result.atSave = SaveStateOf(params, random);
  result.programVersion = std::string(ProgramVersion());
  return result;
}

}  // namespace kresmar
