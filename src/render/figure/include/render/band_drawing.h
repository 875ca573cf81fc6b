// Drawing a figure's passes on several workers into a picture cut in row
// bands, for the plain style and the density style alike.
//
// The passes to draw are cut into chunks in pass order, which free workers
// take one after the other. Each works out its chunk from the counters'
// orbits and the random sequence moved on to the chunk's first pass, with
// one set of tables for all the workers, filled before they start and only
// read while they run, and sorts the points that land on the picture by row
// band: each band's points of a block gather in a run of the worker's own,
// and the runs go to the chunk one after the other. The picture is cut
// into as many bands of rows as there are workers. One worker at a time
// writes into a band (its own worker when it is free, else any free
// worker), and the points of every chunk strictly in chunk order. So each
// pixel's last writer is the last pass that lands on it, as on one thread,
// and no place is written by two at once, which lets the writes be plain
// stores and adds. The chunks wait in a ring buffer of a fixed size for
// every band to take its points, so the memory does not grow with the
// passes.
//
// What the bands hold is the target's (a Target below): where a point
// lands, as a row and a 64-bit entry, and how a run of entries is written.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/figure_run.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/render_pass.h"
#include "platform/worker_group.h"

namespace kresmar::bands {

// Passes worked out and plotted at a time.
constexpr std::size_t kBlockPasses = 4096;

// How many points ahead a place is asked for (prefetched): enough to cover
// the time memory takes, few enough that the first places are still in the
// cache when they are written.
constexpr std::size_t kPrefetchAhead = 16;

constexpr std::uint64_t kChunkPasses = 65536;
// A worker is worth starting for this many passes: it fills tables of its
// own, and a render this small is over in milliseconds.
constexpr std::uint64_t kPassesPerWorker = 4 * kChunkPasses;
// Chunks waiting or being worked on, per worker (half a megabyte each).
// With three, a fast figure on a busy machine stalled: a worker the system
// held up kept the chunk all the others had to wait for, and the ring filled
// within a few milliseconds; with eight the others go on working meanwhile.
constexpr std::size_t kSlotsPerWorker = 8;
constexpr unsigned kMaxWorkers = 1024;

constexpr std::size_t kBlocksPerChunk = kChunkPasses / kBlockPasses;
static_assert(kChunkPasses % kBlockPasses == 0);

// The places of each band's run of a block: a whole block's points with up
// to 16 bands, so that no run can fill up; with more, 512 KiB of runs in
// all (at least 256 places a band), and a block whose points crowd into
// one band beyond that is sorted by counting instead. The runs' memory is
// left as the system gives it, so only the places the points take are
// ever touched.
inline std::uint32_t RunPlaces(unsigned bands) {
  if (bands <= 16) return static_cast<std::uint32_t>(kBlockPasses);
  return std::max<std::uint32_t>(256, static_cast<std::uint32_t>(65536 / bands));
}

// The workers for `passes` passes on up to `threads` threads into a picture
// of `rows` rows: no more than the passes pay for, nor than there are rows.
inline unsigned WorkersFor(std::uint64_t passes, unsigned threads, int rows) {
  const std::uint64_t worthIt = std::max<std::uint64_t>(1, passes / kPassesPerWorker);
  return static_cast<unsigned>(
      std::min<std::uint64_t>({std::max(threads, 1u), worthIt, kMaxWorkers,
                               static_cast<std::uint64_t>(std::max(rows, 1))}));
}

// The first row of band `band` of `bands` over `rows` rows.
inline std::uint32_t BandStart(std::uint32_t rows, unsigned band, unsigned bands) {
  return static_cast<std::uint32_t>(std::uint64_t{rows} * band / bands);
}

// Passes to draw, each counted `weight` times (a figure that repeats counts
// its cycle's passes as often as the passes go round it).
struct WeightedRange {
  PassRange passes;
  std::uint64_t weight = 1;
};

// The chunks of the ranges to draw: each range cut into kChunkPasses, the
// last chunk of a range taking what is left.
class ChunkPlan {
 public:
  explicit ChunkPlan(const std::vector<WeightedRange>& ranges) {
    for (const WeightedRange& range : ranges) {
      if (range.passes.count == 0) continue;
      ranges_.push_back(range);
      firstChunk_.push_back(count_);
      count_ += (range.passes.count + kChunkPasses - 1) / kChunkPasses;
    }
  }
  std::uint64_t Count() const { return count_; }

  struct Chunk {
    PassRange passes;
    std::uint64_t weight;
    bool startsRange;
  };
  Chunk At(std::uint64_t chunk) const {
    std::size_t r = ranges_.size() - 1;
    while (firstChunk_[r] > chunk) --r;
    const std::uint64_t within = chunk - firstChunk_[r];
    const std::uint64_t offset = within * kChunkPasses;
    const PassRange& range = ranges_[r].passes;
    return {{range.first + offset, std::min(kChunkPasses, range.count - offset)},
            ranges_[r].weight,
            within == 0};
  }

 private:
  std::vector<WeightedRange> ranges_;
  std::vector<std::uint64_t> firstChunk_;
  std::uint64_t count_ = 0;
};

// One chunk's entries, block of passes after block, and within a block
// band after band, each band's in the order of the passes. A band's
// entries of the chunk are its segments of the blocks in turn. Sorting a
// block at a time keeps the work in the worker's nearest cache. The arrays
// are left as the system gives them: only what a chunk writes is read, and
// a buffer nobody takes is never touched.
struct ChunkPoints {
  explicit ChunkPoints(unsigned bands)
      : entries(new std::uint64_t[kChunkPasses]),
        segmentStart(new std::uint32_t[kBlocksPerChunk * bands + 1]) {}
  std::unique_ptr<std::uint64_t[]> entries;
  // Where band b's entries of block k begin: entry k * bands + b; each
  // segment ends where the next begins.
  std::unique_ptr<std::uint32_t[]> segmentStart;
  std::size_t blocks = 0;  // blocks of the chunk
};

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

// Target: what the bands are drawn into.
//   std::uint32_t Rows() const;
//   // Whether the point lands on the picture, and then its row and entry.
//   bool Place(const PlottedPoint&, std::uint32_t& row, std::uint64_t& entry) const;
//   // Writes entries [begin, end), each `weight` times, all in one band.
//   void Write(const std::uint64_t* entries, std::uint32_t begin, std::uint32_t end,
//              std::uint64_t weight);
// Write is called for one band by one worker at a time, and for a band's
// entries in the order of the passes.
template <typename Target>
class BandedDraw {
 public:
  // Any allocation here may fail (std::bad_alloc); then nothing has been
  // drawn.
  BandedDraw(const FigureRun& run, const std::vector<WeightedRange>& ranges, Target& target,
             unsigned workers, Random start)
      : run_(run),
        plan_(ranges),
        workers_(workers),
        target_(target),
        runPlaces_(RunPlaces(workers)),
        tables_(TablesFor(run)),
        start_(start),
        nextRandom_(start) {
    const std::uint32_t rows = target_.Rows();
    rowBand_.resize(rows);
    for (unsigned band = 0; band < workers_; ++band) {
      const std::uint32_t to = BandStart(rows, band + 1, workers_);
      for (std::uint32_t row = BandStart(rows, band, workers_); row < to; ++row)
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
      scratch_.back()->bandCounts.resize(workers_);
      scratch_.back()->runs.reset(new std::uint64_t[std::size_t{workers_} * runPlaces_]);
    }
    if (run_.UsesRandom())
      jump_.emplace(kChunkPasses * static_cast<std::uint64_t>(run.DrawsPerPass()));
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
        // started go, and the caller draws on one thread instead.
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
    TellProgress(scale, progress);
    group.Finish();
    return true;
  }

 private:
  static constexpr std::uint64_t kFree = ~std::uint64_t{0};

  struct Slot {
    std::uint64_t chunk = kFree;  // the chunk it holds, or kFree
    bool ready = false;           // its entries are all there
    unsigned pending = 0;         // bands that have yet to write them
    std::uint64_t passes = 0;
    std::uint64_t weight = 1;
    ChunkPoints* points = nullptr;
  };

  // What each worker keeps for itself, each on cache lines of its own.
  struct alignas(64) Scratch {
    TableCursor cursor;
    std::vector<PlottedPoint> points = std::vector<PlottedPoint>(kBlockPasses);
    std::vector<std::uint64_t> landed = std::vector<std::uint64_t>(kBlockPasses);
    std::vector<std::uint16_t> bands = std::vector<std::uint16_t>(kBlockPasses);
    // Each band's entries of a block, then where its next one goes.
    std::vector<std::uint32_t> bandCounts;
    // Each band's run of a block's entries, runPlaces_ places a band.
    std::unique_ptr<std::uint64_t[]> runs;
  };

  static SharedPassTables TablesFor(const FigureRun& run) {
    DrawingParams params;
    RenderState state;
    run.StartAt(0, params, state);
    return SharedPassTables(run.Inputs(), params, state, run.Passes());
  }

  // Tells the progress on the starting thread until the chunks are all
  // written or a worker failed.
  void TellProgress(const ProgressScale& scale,
                    const std::function<void(std::uint64_t done)>& progress) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const std::uint64_t done = writtenPasses_;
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

  // The band, from `first` on, whose next chunk is there to be written and
  // which nobody is writing (under the lock); workers_ when there is none.
  unsigned BandToWrite(unsigned first) const {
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
    for (;;) {
      if (abort_) return;
      // A band's entries of its next chunk, once they are there: the
      // worker's own band first, else any band that nobody is writing, so
      // that a worker the system holds up holds up no band.
      if (const unsigned band = BandToWrite(worker); band < workers_) {
        WriteBandOfNextChunk(band, lock);
        continue;
      }
      if (WorkOutNextChunk(scratch, lock)) continue;
      if (retired_ == plan_.Count()) return;
      changed_.wait(lock);
    }
  }

  // Writes the band's entries of its next chunk (taken and left under the
  // lock); the chunk's slot is freed when it was the last band.
  void WriteBandOfNextChunk(unsigned band, std::unique_lock<std::mutex>& lock) {
    const std::uint64_t next = bandNext_[band];
    Slot& slot = slots_[next % slots_.size()];
    bandBusy_[band] = true;
    lock.unlock();
    WriteBand(*slot.points, band, slot.weight);
    lock.lock();
    bandBusy_[band] = false;
    ++bandNext_[band];
    // Others wait for a free place or for a band they may write.
    bool news = BandToWrite(band) == band;
    if (--slot.pending == 0) {
      writtenPasses_ += slot.passes;
      ++retired_;
      spare_.push_back(slot.points);
      slot.points = nullptr;
      slot.chunk = kFree;
      news = true;
    }
    if (news) changed_.notify_all();
  }

  // Takes the next chunk, once the place it goes to is free, and works it
  // out (the lock taken and left as it was); false when there is none to
  // take.
  bool WorkOutNextChunk(Scratch& scratch, std::unique_lock<std::mutex>& lock) {
    if (nextChunk_ >= plan_.Count()) return false;
    Slot& slot = slots_[nextChunk_ % slots_.size()];
    if (slot.chunk != kFree) return false;
    const std::uint64_t chunk = nextChunk_++;
    slot.chunk = chunk;
    slot.ready = false;
    slot.pending = workers_;
    slot.points = spare_.back();
    spare_.pop_back();
    const Random random = nextRandom_;
    PlaceRandomFor(chunk + 1);
    lock.unlock();
    const ChunkPlan::Chunk at = plan_.At(chunk);
    WorkOut(scratch, at.passes, random, *slot.points);
    lock.lock();
    slot.passes = at.passes.count;
    slot.weight = at.weight;
    slot.ready = true;
    changed_.notify_all();
    return true;
  }

  // Works out the passes of a chunk and sorts their entries by band, a
  // block of passes at a time.
  void WorkOut(Scratch& scratch, const PassRange& passes, Random random, ChunkPoints& out) {
    DrawingParams params;
    RenderState state;
    run_.StartAt(passes.first, params, state);
    std::uint32_t landed = 0;
    std::size_t blocks = 0;
    for (std::uint64_t done = 0; done < passes.count; ++blocks) {
      const std::size_t block = passes.count - done > kBlockPasses
                                    ? kBlockPasses
                                    : static_cast<std::size_t>(passes.count - done);
      RenderPasses(tables_, scratch.cursor, params, state, run_.Inputs(), random,
                   scratch.points.data(), block);
      std::uint32_t* const start = out.segmentStart.get() + blocks * workers_;
      const bool gathered = runPlaces_ >= block ? GatherInRuns<false>(scratch, block)
                                                : GatherInRuns<true>(scratch, block);
      if (gathered) {
        for (unsigned band = 0; band < workers_; ++band) {
          start[band] = landed;
          std::copy_n(scratch.runs.get() + std::size_t{band} * runPlaces_, scratch.bandCounts[band],
                      out.entries.get() + landed);
          landed += scratch.bandCounts[band];
        }
      } else {
        landed = SortByCounting(scratch, block, start, out.entries.get(), landed);
      }
      done += block;
    }
    out.segmentStart[blocks * workers_] = landed;
    out.blocks = blocks;
  }

  // Puts the block's entries into their bands' runs, in the order of the
  // passes, counting each band's; false when a run has no place left (only
  // when `kMayFill`), and then the runs are of no use.
  template <bool kMayFill>
  bool GatherInRuns(Scratch& scratch, std::size_t block) const {
    std::uint32_t* const counts = scratch.bandCounts.data();
    std::fill(counts, counts + workers_, 0u);
    std::uint64_t* const runs = scratch.runs.get();
    for (std::size_t i = 0; i < block; ++i) {
      std::uint32_t row;
      std::uint64_t entry;
      if (!target_.Place(scratch.points[i], row, entry)) continue;
      const std::size_t band = rowBand_[row];
      if (kMayFill && counts[band] == runPlaces_) return false;
      runs[band * runPlaces_ + counts[band]++] = entry;
    }
    return true;
  }

  // The block's entries sorted by band with a count of each band's first;
  // gives where the chunk's next entry goes.
  std::uint32_t SortByCounting(Scratch& scratch, std::size_t block, std::uint32_t* start,
                               std::uint64_t* entries, std::uint32_t landed) const {
    std::vector<std::uint32_t>& next = scratch.bandCounts;
    std::fill(next.begin(), next.end(), 0u);
    std::size_t inBlock = 0;
    for (std::size_t i = 0; i < block; ++i) {
      std::uint32_t row;
      std::uint64_t entry;
      if (!target_.Place(scratch.points[i], row, entry)) continue;
      const std::uint16_t band = rowBand_[row];
      scratch.landed[inBlock] = entry;
      scratch.bands[inBlock] = band;
      ++next[band];
      ++inBlock;
    }
    for (unsigned band = 0; band < workers_; ++band) {
      start[band] = landed;
      landed += next[band];
      next[band] = start[band];
    }
    for (std::size_t i = 0; i < inBlock; ++i) entries[next[scratch.bands[i]]++] = scratch.landed[i];
    return landed;
  }

  void WriteBand(const ChunkPoints& points, unsigned band, std::uint64_t weight) {
    for (std::size_t block = 0; block < points.blocks; ++block) {
      target_.Write(points.entries.get(), points.segmentStart[block * workers_ + band],
                    points.segmentStart[block * workers_ + band + 1], weight);
    }
  }

  const FigureRun& run_;
  const ChunkPlan plan_;
  const unsigned workers_;
  Target& target_;
  const std::uint32_t runPlaces_;  // each band's run of a block (RunPlaces)
  const SharedPassTables tables_;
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
  std::vector<ChunkPoints*> spare_;                    // the buffers no slot holds
  std::vector<std::uint64_t> bandNext_;                // each band's next chunk to write
  std::vector<char> bandBusy_;                         // a worker is writing the band
  std::uint64_t retired_ = 0;                          // chunks every band has written
  std::uint64_t writtenPasses_ = 0;
};

}  // namespace kresmar::bands
