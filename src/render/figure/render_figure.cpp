#include "render/render_figure.h"

#include <QRgba64>
#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "canvas/pixel_rules.h"
#include "engine/figure_run.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/render_pass.h"
#include "platform/worker_group.h"
#include "render/band_drawing.h"

namespace kresmar {

namespace {

using bands::kBlockPasses;
using bands::kPrefetchAhead;
using bands::ProgressScale;

// Plots the points of a block of passes in the order of the passes, with
// the canvas's rules. On a picture larger than the processor's caches
// nearly every point's pixel has to come from memory; since the block's
// points are all known before the first is plotted, each pixel is asked
// for several points ahead, and the wait for one overlaps those for the
// next.
class BlockPlotter {
 public:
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
    for (std::size_t i = count; i < count + kPrefetchAhead; ++i) where_[i] = &offPicture_;
    for (std::size_t i = 0; i < kPrefetchAhead; ++i) PrefetchForWriting(where_[i]);
    for (std::size_t i = 0; i < count; ++i) {
      PrefetchForWriting(where_[i + kPrefetchAhead]);
      *where_[i] = CanvasPixel(points_[i].colour);
    }
  }

 private:
  uchar* const pixels_;
  const qsizetype stride_;
  const float width_;
  const float height_;
  QRgb offPicture_ = 0;
  std::vector<PlottedPoint> points_ = std::vector<PlottedPoint>(kBlockPasses);
  std::vector<QRgb*> where_ = std::vector<QRgb*>(kBlockPasses + kPrefetchAhead);
};

// The passes to draw, one range after the other, on this thread. Gives
// whether the parameters and the random sequence it leaves are those after
// all the passes (they are when it drew them all).
bool DrawInOrder(const FigureRun& run, QImage& image, const ProgressScale& scale,
                 const std::function<void(std::uint64_t done)>& progress, DrawingParams& endParams,
                 Random& endRandom) {
  PassTables tables;
  BlockPlotter plotter(image);
  // Progress is reported every few blocks, so that the loop itself stays
  // passes and plots.
  constexpr std::uint64_t kReportEvery = 16 * kBlockPasses;
  std::uint64_t drawn = 0;
  std::uint64_t reported = 0;
  RenderState startState;
  run.StartAt(0, endParams, startState, endRandom);
  for (const PassRange& range : run.ToDraw()) {
    DrawingParams params;
    RenderState state;
    Random random;
    run.StartAt(range.first, params, state, random);
    for (std::uint64_t done = 0; done < range.count;) {
      const std::size_t count = range.count - done > kBlockPasses
                                    ? kBlockPasses
                                    : static_cast<std::size_t>(range.count - done);
      RenderPasses(tables, params, state, run.Inputs(), random, plotter.Points(), count);
      plotter.Plot(count);
      done += count;
      drawn += count;
      if (progress && drawn - reported >= kReportEvery) {
        reported = drawn;
        progress(scale.Of(drawn));
      }
    }
    endParams = params;
    endRandom = random;
  }
  return drawn == run.Passes();
}

// The picture's pixels as the bands' target: an entry is the pixel's index
// (row * stride + column) in the high half and its colour in the low half,
// one place to write and one to read.
class PictureBands {
 public:
  explicit PictureBands(QImage& image)
      : pixels_(reinterpret_cast<QRgb*>(image.bits())),
        stride_(static_cast<std::uint32_t>(image.bytesPerLine() / 4)),
        rows_(static_cast<std::uint32_t>(image.height())),
        width_(static_cast<float>(image.width())),
        height_(static_cast<float>(image.height())) {}

  std::uint32_t Rows() const { return rows_; }

  bool Place(const PlottedPoint& point, std::uint32_t& row, std::uint64_t& entry) const {
    if (!CanvasPointInside(point.x, point.y, width_, height_)) return false;
    // Both are at least 0 here, so the conversion floors.
    row = static_cast<std::uint32_t>(point.y);
    const std::uint32_t offset = row * stride_ + static_cast<std::uint32_t>(point.x);
    entry = std::uint64_t{offset} << 32 | CanvasPixel(point.colour);
    return true;
  }

  void Write(const std::uint64_t* entries, std::uint32_t begin, std::uint32_t end,
             std::uint64_t) const {
    for (std::uint32_t i = begin; i < end && i < begin + kPrefetchAhead; ++i)
      PrefetchForWriting(pixels_ + (entries[i] >> 32));
    for (std::uint32_t i = begin; i < end; ++i) {
      if (i + kPrefetchAhead < end)
        PrefetchForWriting(pixels_ + (entries[i + kPrefetchAhead] >> 32));
      pixels_[entries[i] >> 32] = static_cast<QRgb>(entries[i]);
    }
  }

 private:
  QRgb* const pixels_;
  const std::uint32_t stride_;
  const std::uint32_t rows_;
  const float width_;
  const float height_;
};

// Draws the run's passes with `workers` workers; false when nothing was
// drawn (no memory for the chunks, or fewer threads than workers).
bool DrawInBands(const FigureRun& run, QImage& image, unsigned workers, const Random& start,
                 const ProgressScale& scale,
                 const std::function<void(std::uint64_t done)>& progress) {
  std::vector<bands::WeightedRange> ranges;
  for (const PassRange& range : run.ToDraw()) ranges.push_back({range, 1});
  PictureBands target(image);
  std::optional<bands::BandedDraw<PictureBands>> draw;
  try {
    draw.emplace(run, ranges, target, workers, start);
  } catch (const std::bad_alloc&) {
    return false;  // too little memory for the workers' chunks
  }
  return draw->Draw(scale, progress);
}

}  // namespace

QImage BlankPicture(const Recipe& recipe) {
  const int width = static_cast<int>(CanvasAreaSide(recipe.pictureWidth));
  const int height = static_cast<int>(CanvasAreaSide(recipe.pictureHeight));
  QImage image(width, height, QImage::Format_RGB32);
  if (!image.isNull()) image.fill(CanvasPixel(recipe.background));
  return image;
}

QImage DeepPicture(const QImage& picture, unsigned threads) {
  QImage deep(picture.width(), picture.height(), QImage::Format_RGBX64);
  if (deep.isNull()) return deep;
  const uchar* const in = picture.constBits();
  const qsizetype inStride = picture.bytesPerLine();
  uchar* const out = deep.bits();
  const qsizetype outStride = deep.bytesPerLine();
  const int width = picture.width();
  // A worker's share is worth a million pixels at least.
  const auto bands = static_cast<unsigned>(std::clamp<qsizetype>(
      qsizetype{width} * picture.height() / (1 << 20), 1, std::max(threads, 1u)));
  InBands(picture.height(), bands, [&](int, int first, int end) {
    for (int y = first; y < end; ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(in + y * inStride);
      auto* to = reinterpret_cast<QRgba64*>(out + y * outStride);
      for (int x = 0; x < width; ++x) {
        to[x] = QRgba64::fromRgba64(static_cast<quint16>(qRed(from[x]) * 257),
                                    static_cast<quint16>(qGreen(from[x]) * 257),
                                    static_cast<quint16>(qBlue(from[x]) * 257), 65535);
      }
    }
  });
  return deep;
}

Recipe RenderFigure(const Recipe& recipe, std::uint64_t passes, QImage& image,
                    const std::function<void(std::uint64_t done)>& progress,
                    const RenderSettings& settings) {
  return RenderFigure(recipe, PassInputsOf(recipe), passes, image, progress, settings);
}

Recipe RenderFigure(const Recipe& recipe, const PassInputs& inputs, std::uint64_t passes,
                    QImage& image, const std::function<void(std::uint64_t done)>& progress,
                    const RenderSettings& settings) {
  DrawingParams params;
  RenderState state;
  Random random;
  StartFromRecipe(recipe, params, state, random);

  const FigureRun run(params, state, inputs, random, passes, settings.repeatShortcut);
  const ProgressScale scale(passes, run.PassesToDraw());
  const unsigned workers = bands::WorkersFor(run.PassesToDraw(), settings.threads, image.height());
  const bool drawn = workers > 1 && DrawInBands(run, image, workers, random, scale, progress);
  bool atEnd = false;
  DrawingParams endParams;
  Random endRandom;
  if (!drawn) atEnd = DrawInOrder(run, image, scale, progress, endParams, endRandom);
  if (!atEnd) run.EndState(endParams, endRandom);
  if (progress) progress(passes);

  Recipe result = recipe;
  result.passes = passes;
  result.changed = false;
  result.c1 = run.EndC1();
  result.c2 = run.EndC2();
  result.atSave = SaveStateOf(endParams, endRandom);
  result.programVersion = std::string(ProgramVersion());
  return result;
}

}  // namespace kresmar
