#include "render/render_figure.h"

#include <QRgba64>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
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

namespace kresmar {

namespace {

// Passes worked out and plotted at a time.
constexpr std::size_t kBlockPasses = 4096;

// How many points ahead a pixel is asked for: enough to cover the time
// memory takes, few enough that the first pixels are still in the cache
// when they are written.
constexpr std::size_t kAhead = 16;

// The passes done so far as a share of the whole render's passes, for the
// progress report: a figure that repeats draws fewer than it counts.
class ProgressScale {
 public:
  ProgressScale(std::uint64_t passes, std::uint64_t drawn) : passes_(passes), drawn_(drawn) {}
  std::uint64_t Of(std::uint64_t done) const {
    if (done >= drawn_) return passes_;
    return static_cast<std::uint64_t>(static_cast<long double>(passes_) *
                                      static_cast<long double>(done) /
                                      static_cast<long double>(drawn_));
  }

 private:
  std::uint64_t passes_;
  std::uint64_t drawn_;
};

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
    for (std::size_t i = count; i < count + kAhead; ++i) where_[i] = &offPicture_;
    for (std::size_t i = 0; i < kAhead; ++i) PrefetchForWriting(where_[i]);
    for (std::size_t i = 0; i < count; ++i) {
      PrefetchForWriting(where_[i + kAhead]);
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
  std::vector<QRgb*> where_ = std::vector<QRgb*>(kBlockPasses + kAhead);
};

// The passes to draw, one range after the other, on this thread. Gives
// whether the parameters and the random sequence it leaves are those after
// all the passes (they are when it drew them all).
bool DrawInOrder(const FigureRun& run, QImage& image, const ProgressScale& scale,
                 const std::function<void(std::uint64_t done)>& progress,
                 DrawingParams& endParams, Random& endRandom) {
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

// ---------------------------------------------------------------------------
// Several workers
//
// The passes to draw are cut into chunks in pass order, which free workers
// take one after the other. Each works out its chunk from the counters'
// orbits and the random sequence moved on to the chunk's first pass, with
// tables of its own, and sorts the points that land on the picture by row
// band. The picture is cut into as many bands of rows as there are
// workers. One worker at a time writes into a band (its own worker when it
// is free, else any free worker), and the points of every chunk strictly
// in chunk order. So each pixel's last writer is the last pass that lands
// on it, as on one thread, and no pixel is written by two at once. The
// chunks wait in a ring of a fixed size for every band to take its points,
// so the memory does not grow with the passes.

constexpr std::uint64_t kChunkPasses = 65536;
// A worker is worth starting for this many passes: each one fills tables
// of its own and a render this small is over in milliseconds.
constexpr std::uint64_t kPassesPerWorker = 4 * kChunkPasses;
// Chunks waiting or being worked on, per worker (half a megabyte each).
// With three, a fast figure on a busy machine stalled: a worker the system
// held up kept the chunk all the others had to wait for, and the ring filled
// within a few milliseconds; with eight the others go on working meanwhile.
constexpr std::size_t kSlotsPerWorker = 8;
constexpr unsigned kMaxWorkers = 1024;

// The chunks of the ranges to draw: each range cut into kChunkPasses, the
// last chunk of a range taking what is left.
class ChunkPlan {
 public:
  explicit ChunkPlan(const std::vector<PassRange>& ranges) : ranges_(ranges) {
    for (const PassRange& range : ranges_) {
      firstChunk_.push_back(count_);
      count_ += (range.count + kChunkPasses - 1) / kChunkPasses;
    }
  }
  std::uint64_t Count() const { return count_; }

  struct Chunk {
    PassRange passes;
    bool startsRange;
  };
  Chunk At(std::uint64_t chunk) const {
    std::size_t r = ranges_.size() - 1;
    while (firstChunk_[r] > chunk) --r;
    const std::uint64_t within = chunk - firstChunk_[r];
    const std::uint64_t offset = within * kChunkPasses;
    const PassRange& range = ranges_[r];
    return {{range.first + offset, std::min(kChunkPasses, range.count - offset)}, within == 0};
  }

 private:
  const std::vector<PassRange>& ranges_;
  std::vector<std::uint64_t> firstChunk_;
  std::uint64_t count_ = 0;
};

constexpr std::size_t kBlocksPerChunk = kChunkPasses / kBlockPasses;
static_assert(kChunkPasses % kBlockPasses == 0);

// One chunk's points on the picture, block of passes after block, and
// within a block band after band, each band's in the order of the passes.
// A band's points of the chunk are its segments of the blocks in turn.
// Sorting a block at a time keeps the work in the worker's nearest cache.
// The arrays are left as the system gives them: only what a chunk writes
// is read, and a buffer nobody takes is never touched.
struct ChunkPoints {
  explicit ChunkPoints(unsigned bands)
      : points(new std::uint64_t[kChunkPasses]),
        segmentStart(new std::uint32_t[kBlocksPerChunk * bands + 1]) {}
  // Each point's pixel index (row * stride + column) in the high half and
  // its pixel in the low half: one place to write and one to read.
  std::unique_ptr<std::uint64_t[]> points;
  // Where band b's points of block k begin: entry k * bands + b; each
  // segment ends where the next begins.
  std::unique_ptr<std::uint32_t[]> segmentStart;
  std::size_t blocks = 0;  // blocks of the chunk
};

class ParallelRender {
 public:
  ParallelRender(const FigureRun& run, QImage& image, unsigned workers, Random start)
      : run_(run),
        plan_(run.ToDraw()),
        workers_(workers),
        pixels_(reinterpret_cast<QRgb*>(image.bits())),
        stride_(static_cast<std::uint32_t>(image.bytesPerLine() / 4)),
        width_(static_cast<float>(image.width())),
        height_(static_cast<float>(image.height())),
        start_(start),
        nextRandom_(start) {
    // Any of these may fail for want of memory; then nothing has been drawn
    // and the caller draws on one thread.
    const auto rows = static_cast<std::uint32_t>(image.height());
    rowBand_.resize(rows);
    for (std::uint32_t band = 0; band < workers_; ++band) {
      const std::uint64_t from = std::uint64_t{rows} * band / workers_;
      const std::uint64_t to = std::uint64_t{rows} * (band + 1) / workers_;
      for (std::uint64_t row = from; row < to; ++row)
        rowBand_[row] = static_cast<std::uint16_t>(band);
    }
    slots_.resize(std::size_t{workers_} * kSlotsPerWorker);
    buffers_.reserve(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i)
      buffers_.push_back(std::make_unique<ChunkPoints>(workers_));
    // The buffer freed last is taken first, while it is still in the cache.
    for (auto& buffer : buffers_) spare_.push_back(buffer.get());
    bandNext_.assign(workers_, 0);
    bandBusy_.assign(workers_, 0);
    for (unsigned w = 0; w < workers_; ++w) {
      scratch_.push_back(std::make_unique<Scratch>());
      scratch_.back()->cursor.resize(workers_);
    }
    if (run_.UsesRandom()) jump_.emplace(kChunkPasses * static_cast<std::uint64_t>(run.DrawsPerPass()));
    PlaceRandomFor(0);
  }

  // Draws with the workers; false when they could not all be started, and
  // then nothing has been drawn. What a worker throws is thrown here once
  // they have all ended; the picture is then not whole.
  bool Draw(const ProgressScale& scale, const std::function<void(std::uint64_t done)>& progress) {
    WorkerGroup group([this] {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        abort_ = true;
      }
      changed_.notify_all();
    });
    for (unsigned w = 0; w < workers_; ++w) {
      if (!group.Start([this, w] { Work(w); })) {
        // The system gives fewer threads than there are bands: those that
        // started go, and one thread draws the figure instead.
        group.Stop();
        group.Finish();
        return false;
      }
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      go_ = true;
    }
    changed_.notify_all();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        const std::uint64_t done = plottedPasses_;
        const bool finished = retired_ == plan_.Count() || abort_;
        if (progress) {
          lock.unlock();
          progress(scale.Of(done));
          lock.lock();
        }
        if (finished) break;
        changed_.wait_for(lock, std::chrono::milliseconds(100));
      }
    }
    group.Finish();
    return true;
  }

 private:
  static constexpr std::uint64_t kFree = ~std::uint64_t{0};

  struct Slot {
    std::uint64_t chunk = kFree;  // the chunk it holds, or kFree
    bool ready = false;           // its points are all there
    unsigned pending = 0;         // bands that have yet to plot them
    std::uint64_t passes = 0;
    ChunkPoints* points = nullptr;
  };

  // What each worker keeps for itself.
  struct Scratch {
    PassTables tables;
    std::vector<PlottedPoint> points = std::vector<PlottedPoint>(kBlockPasses);
    std::vector<std::uint64_t> landed = std::vector<std::uint64_t>(kBlockPasses);
    std::vector<std::uint16_t> bands = std::vector<std::uint16_t>(kBlockPasses);
    std::vector<std::uint32_t> cursor;
  };

  // The random sequence where chunk `chunk` starts (under the lock). Within
  // a range each chunk starts kChunkPasses after the one before.
  void PlaceRandomFor(std::uint64_t chunk) {
    if (!run_.UsesRandom() || chunk >= plan_.Count()) return;  // not looked at
    const ChunkPlan::Chunk at = plan_.At(chunk);
    if (at.startsRange) {
      nextRandom_ = start_;
      if (at.passes.first != 0)
        nextRandom_.Skip(at.passes.first * static_cast<std::uint64_t>(run_.DrawsPerPass()));
    } else {
      jump_->Apply(nextRandom_);
    }
  }

  // The band, from `first` on, whose next chunk is there to be plotted and
  // which nobody is plotting (under the lock); workers_ when there is none.
  unsigned BandToPlot(unsigned first) const {
    const std::uint64_t chunks = plan_.Count();
    for (unsigned i = 0; i < workers_; ++i) {
      const unsigned band = (first + i) % workers_;
      const std::uint64_t next = bandNext_[band];
      if (bandBusy_[band] || next >= chunks) continue;
      const Slot& slot = slots_[next % slots_.size()];
      if (slot.chunk == next && slot.ready) return band;
    }
    return workers_;
  }

  void Work(unsigned worker) {
    Scratch& scratch = *scratch_[worker];
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return go_ || abort_; });
    if (abort_) return;
    lock.unlock();
    PrepareTables(scratch.tables, run_.Inputs());
    lock.lock();
    const std::uint64_t chunks = plan_.Count();
    for (;;) {
      if (abort_) return;
      // A band's points of its next chunk, once they are there: the
      // worker's own band first, else any band that nobody is plotting, so
      // that a worker the system holds up holds up no band.
      if (const unsigned band = BandToPlot(worker); band < workers_) {
        const std::uint64_t next = bandNext_[band];
        Slot& slot = slots_[next % slots_.size()];
        bandBusy_[band] = true;
        lock.unlock();
        PlotBand(*slot.points, band);
        lock.lock();
        bandBusy_[band] = false;
        ++bandNext_[band];
        // Others wait for a free place or for a band they may plot.
        bool news = BandToPlot(band) == band;
        if (--slot.pending == 0) {
          plottedPasses_ += slot.passes;
          ++retired_;
          spare_.push_back(slot.points);
          slot.points = nullptr;
          slot.chunk = kFree;
          news = true;
        }
        if (news) changed_.notify_all();
        continue;
      }
      // The next chunk, once the place it goes to is free.
      if (nextChunk_ < chunks) {
        Slot& slot = slots_[nextChunk_ % slots_.size()];
        if (slot.chunk == kFree) {
          const std::uint64_t chunk = nextChunk_++;
          slot.chunk = chunk;
          slot.ready = false;
          slot.pending = workers_;
          slot.points = spare_.back();
          spare_.pop_back();
          const Random random = nextRandom_;
          PlaceRandomFor(chunk + 1);
          lock.unlock();
          const PassRange passes = plan_.At(chunk).passes;
          WorkOut(scratch, passes, random, *slot.points);
          lock.lock();
          slot.passes = passes.count;
          slot.ready = true;
          changed_.notify_all();
          continue;
        }
      }
      if (retired_ == chunks) return;
      changed_.wait(lock);
    }
  }

  // Works out the passes of a chunk and sorts their points by band, a
  // block of passes at a time.
  void WorkOut(Scratch& scratch, const PassRange& passes, Random random, ChunkPoints& out) {
    DrawingParams params;
    RenderState state;
    run_.StartAt(passes.first, params, state);
    std::vector<std::uint32_t>& cursor = scratch.cursor;
    std::uint32_t landed = 0;
    std::size_t blocks = 0;
    for (std::uint64_t done = 0; done < passes.count; ++blocks) {
      const std::size_t block = passes.count - done > kBlockPasses
                                    ? kBlockPasses
                                    : static_cast<std::size_t>(passes.count - done);
      RenderPasses(scratch.tables, params, state, run_.Inputs(), random, scratch.points.data(),
                   block);
      std::fill(cursor.begin(), cursor.end(), 0u);
      std::size_t inBlock = 0;
      for (std::size_t i = 0; i < block; ++i) {
        const PlottedPoint& point = scratch.points[i];
        if (!CanvasPointInside(point.x, point.y, width_, height_)) continue;
        // Both are at least 0 here, so the conversion floors.
        const auto row = static_cast<std::uint32_t>(point.y);
        const std::uint16_t band = rowBand_[row];
        const std::uint32_t offset = row * stride_ + static_cast<std::uint32_t>(point.x);
        scratch.landed[inBlock] = std::uint64_t{offset} << 32 | CanvasPixel(point.colour);
        scratch.bands[inBlock] = band;
        ++cursor[band];
        ++inBlock;
      }
      std::uint32_t* start = out.segmentStart.get() + blocks * workers_;
      for (unsigned band = 0; band < workers_; ++band) {
        start[band] = landed;
        landed += cursor[band];
        cursor[band] = start[band];
      }
      for (std::size_t i = 0; i < inBlock; ++i) {
        out.points[cursor[scratch.bands[i]]++] = scratch.landed[i];
      }
      done += block;
    }
    out.segmentStart[blocks * workers_] = landed;
    out.blocks = blocks;
  }

  void PlotBand(const ChunkPoints& points, unsigned band) {
    const std::uint64_t* landed = points.points.get();
    for (std::size_t block = 0; block < points.blocks; ++block) {
      const std::uint32_t begin = points.segmentStart[block * workers_ + band];
      const std::uint32_t end = points.segmentStart[block * workers_ + band + 1];
      for (std::uint32_t i = begin; i < end && i < begin + kAhead; ++i)
        PrefetchForWriting(pixels_ + (landed[i] >> 32));
      for (std::uint32_t i = begin; i < end; ++i) {
        if (i + kAhead < end) PrefetchForWriting(pixels_ + (landed[i + kAhead] >> 32));
        pixels_[landed[i] >> 32] = static_cast<QRgb>(landed[i]);
      }
    }
  }

  const FigureRun& run_;
  const ChunkPlan plan_;
  const unsigned workers_;
  QRgb* const pixels_;
  const std::uint32_t stride_;
  const float width_;
  const float height_;
  const Random start_;
  std::optional<RandomJump> jump_;
  std::vector<std::uint16_t> rowBand_;
  std::vector<std::unique_ptr<Scratch>> scratch_;  // one per worker

  std::mutex mutex_;
  std::condition_variable changed_;
  // Under the lock:
  bool go_ = false;
  bool abort_ = false;
  std::uint64_t nextChunk_ = 0;
  Random nextRandom_;  // where chunk nextChunk_ starts
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<ChunkPoints>> buffers_;  // one per slot
  std::vector<ChunkPoints*> spare_;                     // the buffers no slot holds
  std::vector<std::uint64_t> bandNext_;  // each band's next chunk to plot
  std::vector<char> bandBusy_;           // a worker is plotting the band
  std::uint64_t retired_ = 0;            // chunks every band has plotted
  std::uint64_t plottedPasses_ = 0;
};

unsigned WorkersFor(std::uint64_t passes, unsigned threads) {
  const std::uint64_t worthIt = std::max<std::uint64_t>(1, passes / kPassesPerWorker);
  return static_cast<unsigned>(
      std::min<std::uint64_t>({std::max(threads, 1u), worthIt, kMaxWorkers}));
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
  DrawingParams params;
  RenderState state;
  PassInputs inputs;
  Random random;
  StartFromRecipe(recipe, params, state, inputs, random);

  const FigureRun run(params, state, inputs, random, passes, settings.repeatShortcut);
  const ProgressScale scale(passes, run.PassesToDraw());
  // The bands are rows of the picture: no more workers than rows.
  const unsigned workers = std::min<unsigned>(WorkersFor(run.PassesToDraw(), settings.threads),
                                              static_cast<unsigned>(std::max(image.height(), 1)));
  bool drawn = false;
  bool atEnd = false;
  DrawingParams endParams;
  Random endRandom;
  if (workers > 1) {
    std::optional<ParallelRender> parallel;
    try {
      parallel.emplace(run, image, workers, random);
    } catch (const std::bad_alloc&) {
      // Too little memory for the workers' chunks: one thread draws.
    }
    if (parallel) drawn = parallel->Draw(scale, progress);
  }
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
