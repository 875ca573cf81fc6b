#include "render/density.h"

#include <QRgba64>
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "canvas/pixel_rules.h"
#include "engine/counter_orbit.h"
#include "engine/figure_run.h"
#include "engine/numbers.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/vector_state.h"
#include "platform/worker_group.h"
#include "render/band_drawing.h"
#include "render/memory_limit.h"

namespace kresmar {

namespace {

constexpr std::size_t kSums = 3;
constexpr DensityBuffer::Count kCountMax = std::numeric_limits<DensityBuffer::Count>::max();
constexpr DensityBuffer::Sum kSumMax = std::numeric_limits<DensityBuffer::Sum>::max();

constexpr std::size_t StrideFor(int supersample) {
  const std::size_t bytes =
      kSums * sizeof(DensityBuffer::Sum) +
      static_cast<std::size_t>(supersample * supersample) * sizeof(DensityBuffer::Count);
  return (bytes + 7) / 8 * 8;
}

DensityBuffer::Sum* SumsOf(unsigned char* record) {
  return reinterpret_cast<DensityBuffer::Sum*>(record);
}
DensityBuffer::Count* CountsOf(unsigned char* record) {
  return reinterpret_cast<DensityBuffer::Count*>(record + kSums * sizeof(DensityBuffer::Sum));
}

// Saturating steps: a count that would pass its largest value stays there.
inline void AddOnce(DensityBuffer::Count& count) { count += count != kCountMax ? 1u : 0u; }
inline void AddOnce(DensityBuffer::Sum& sum, DensityBuffer::Sum value) {
  sum += value;
  if (sum < value) sum = kSumMax;
}
inline void AddTimes(DensityBuffer::Count& count, std::uint64_t times) {
  const std::uint64_t room = kCountMax - count;
  count = times >= room ? kCountMax : count + static_cast<DensityBuffer::Count>(times);
}
inline void AddTimes(DensityBuffer::Sum& sum, DensityBuffer::Sum value, std::uint64_t times) {
  if (value == 0) return;
  sum = times > (kSumMax - sum) / value ? kSumMax : sum + value * times;
}

// A point counted `weight` times into its pixel's record: the parts of its
// colour (red in the low byte; the top byte is not read) into the sums, and
// the point into the count of its cell.
inline void AddPoint(unsigned char* record, unsigned cell, std::uint32_t colour,
                     std::uint64_t weight) {
  DensityBuffer::Sum* sums = SumsOf(record);
  DensityBuffer::Count& count = CountsOf(record)[cell];
  if (weight == 1) {
    AddOnce(sums[0], colour & 0xFFu);
    AddOnce(sums[1], (colour >> 8) & 0xFFu);
    AddOnce(sums[2], (colour >> 16) & 0xFFu);
    AddOnce(count);
  } else {
    AddTimes(sums[0], colour & 0xFFu, weight);
    AddTimes(sums[1], (colour >> 8) & 0xFFu, weight);
    AddTimes(sums[2], (colour >> 16) & 0xFFu, weight);
    AddTimes(count, weight);
  }
}

// The pixel of a point on the picture, the plain render's (the coordinates
// floored), and the point's cell among the k x k of that pixel, row by row:
// floor(x * k) less the pixel's first cell, which is exact, since a float
// times at most 4 is a double without rounding.
struct PixelCell {
  int x = 0;
  int y = 0;
  int cell = 0;
};
inline PixelCell PixelCellOf(const PlottedPoint& point, int k) {
  const int x = static_cast<int>(point.x);
  const int y = static_cast<int>(point.y);
  const int cx = static_cast<int>(std::floor(static_cast<double>(point.x) * k)) - x * k;
  const int cy = static_cast<int>(std::floor(static_cast<double>(point.y) * k)) - y * k;
  return {x, y, cy * k + cx};
}

using bands::kBlockPasses;
using bands::kPrefetchAhead;

// What a pass leaves behind that the next passes depend on. With nothing
// random in the figure, the same state gives the same passes after it.
struct PassState {
  std::uint32_t bits[8];
  explicit PassState(const DrawingParams& p, const RenderState& s)
      : bits{std::bit_cast<std::uint32_t>(p.ValueX), std::bit_cast<std::uint32_t>(p.ValueY),
             std::bit_cast<std::uint32_t>(p.Red),    std::bit_cast<std::uint32_t>(p.Green),
             std::bit_cast<std::uint32_t>(p.Blue),   std::bit_cast<std::uint32_t>(p.PointColor),
             std::bit_cast<std::uint32_t>(s.C1),     std::bit_cast<std::uint32_t>(s.C2)} {}
  bool operator==(const PassState& other) const {
    return std::memcmp(bits, other.bits, sizeof bits) == 0;
  }
};

}  // namespace

std::optional<std::uint64_t> DensityBuffer::BytesFor(int width, int height, int supersample) {
  if (width < 1 || height < 1 || supersample < kMinSupersample || supersample > kMaxSupersample) {
    return std::nullopt;
  }
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) *
                              static_cast<std::uint64_t>(height) * StrideFor(supersample);
  if (bytes > std::numeric_limits<std::size_t>::max() / 2) return std::nullopt;
  return bytes;
}

std::unique_ptr<DensityBuffer> DensityBuffer::Create(int width, int height, int supersample) {
  const auto bytes = BytesFor(width, height, supersample);
  if (!bytes) return nullptr;
  // Zeroed by the system page by page as the points first touch it, so a
  // sparse figure does not pay for the whole buffer at once.
  void* data = std::calloc(static_cast<std::size_t>(*bytes), 1);
  if (data == nullptr) return nullptr;
  return std::unique_ptr<DensityBuffer>(new (std::nothrow) DensityBuffer(
      width, height, supersample, static_cast<unsigned char*>(data), StrideFor(supersample)));
}

DensityBuffer::DensityBuffer(int width, int height, int supersample, unsigned char* data,
                             std::size_t stride)
    : width_(width), height_(height), supersample_(supersample), data_(data), stride_(stride) {}

DensityBuffer::~DensityBuffer() { std::free(data_); }

unsigned char* DensityBuffer::Record(int x, int y) const {
  return data_ + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(x)) *
                     stride_;
}

void DensityBuffer::Clear() {
  std::memset(data_, 0,
              static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * stride_);
}

void DensityBuffer::Add(const PlottedPoint* points, std::size_t count, std::uint64_t weight) {
  if (weight == 0) return;
  const float width = static_cast<float>(width_);
  const float height = static_cast<float>(height_);
  const int k = supersample_;
  // As the plain render plots, each record is asked for several points
  // before it is written, so that the waits for memory overlap.
  constexpr std::size_t kChunk = 512;
  constexpr std::size_t kAhead = kPrefetchAhead;
  struct Target {
    unsigned char* record;
    unsigned cell;
  };
  Target targets[kChunk + kAhead];
  // A point off the picture goes to a record of its own that nobody reads.
  alignas(8) unsigned char offPicture[StrideFor(kMaxSupersample)];
  for (std::size_t first = 0; first < count; first += kChunk) {
    const std::size_t n = std::min(kChunk, count - first);
    for (std::size_t i = 0; i < n; ++i) {
      const PlottedPoint& point = points[first + i];
      targets[i] = {offPicture, 0};
      if (CanvasPointInside(point.x, point.y, width, height)) {
        const PixelCell at = PixelCellOf(point, k);
        targets[i] = {Record(at.x, at.y), static_cast<unsigned>(at.cell)};
      }
    }
    for (std::size_t i = n; i < n + kAhead; ++i) targets[i] = {offPicture, 0};
    // A record may run into the next cache line: both are asked for.
    const std::size_t last = stride_ - 1;
    for (std::size_t i = 0; i < kAhead; ++i) {
      PrefetchForWriting(targets[i].record);
      PrefetchForWriting(targets[i].record + last);
    }
    for (std::size_t i = 0; i < n; ++i) {
      PrefetchForWriting(targets[i + kAhead].record);
      PrefetchForWriting(targets[i + kAhead].record + last);
      // The colour's parts as the plain render's pixel shows them.
      AddPoint(targets[i].record, targets[i].cell,
               static_cast<std::uint32_t>(points[first + i].colour), weight);
    }
  }
}

DensityBuffer::Count DensityBuffer::CellCount(int x, int y) const {
  const int k = supersample_;
  return CountsOf(Record(x / k, y / k))[(y % k) * k + x % k];
}

std::uint64_t DensityBuffer::PixelHits(int x, int y) const {
  const Count* counts = CountsOf(Record(x, y));
  std::uint64_t hits = 0;
  for (int i = 0; i < supersample_ * supersample_; ++i) hits += counts[i];
  return hits;
}

DensityBuffer::Sum DensityBuffer::ColourSum(int x, int y, int channel) const {
  return SumsOf(Record(x, y))[channel];
}

namespace {

// The bucket of a count in the tally of counts: the count itself below
// 2048, above it the count's top 11 bits and its size, so that a bucket's
// counts are within 1/1024 of its lowest.
constexpr std::size_t kExactBuckets = 2048;
constexpr std::size_t kBuckets = kExactBuckets + 54 * 1024;
std::size_t BucketOf(std::uint64_t count) {
  if (count < kExactBuckets) return static_cast<std::size_t>(count);
  const int shift = std::bit_width(count) - 11;
  return kExactBuckets + static_cast<std::size_t>(shift - 1) * 1024 +
         static_cast<std::size_t>((count >> shift) - 1024);
}
std::uint64_t LowestOf(std::size_t bucket) {
  if (bucket < kExactBuckets) return bucket;
  const std::size_t above = bucket - kExactBuckets;
  return (std::uint64_t{1024} + above % 1024) << (above / 1024 + 1);
}

// Pixel rows worked at a time: the cells' counts of so many rows with the
// footprint summed over them.
constexpr int kChunkRows = 4;
// The most bands the tones are worked in: each has its buffers.
constexpr unsigned kMaxToneBands = 64;

}  // namespace

QImage DensityBuffer::Picture(std::int32_t background, const DensityLook& look,
                              unsigned threads) const {
  QImage image(width_, height_, QImage::Format_RGBX64);
  if (image.isNull()) return image;
  const int k = supersample_;
  const int cells = k * k;
  const int cellWidth = width_ * k;
  const int cellHeight = height_ * k;
  const int foot = std::max(1, look.footprint);
  // A cell's count under the footprint: the counts of the cells from `low`
  // before it to `high` after it on both axes.
  const int low = (foot - 1) / 2;
  const int high = foot - 1 - low;
  const auto cellCount = [&](int cx, int cy) {
    return CountsOf(Record(cx / k, cy / k))[(cy % k) * k + cx % k];
  };
  // The counts under the footprint of the cell rows of pixel rows [first,
  // end), row by row of cells, into `out`; `rows` holds the sums across.
  // Within the capacity the buffers were given on this thread, so that a
  // band's worker takes no memory of its own.
  const auto footCounts = [&](int first, int end, std::vector<std::uint64_t>& out,
                              std::vector<std::uint64_t>& rows) {
    const int top = first * k;
    const int bottom = end * k;
    out.assign(static_cast<std::size_t>(bottom - top) * static_cast<std::size_t>(cellWidth), 0);
    if (foot == 1) {
      for (int cy = top; cy < bottom; ++cy) {
        std::uint64_t* line = out.data() + static_cast<std::size_t>(cy - top) * cellWidth;
        for (int cx = 0; cx < cellWidth; ++cx) line[cx] = cellCount(cx, cy);
      }
      return;
    }
    const int sourceRows = bottom - top + foot - 1;
    rows.assign(static_cast<std::size_t>(sourceRows) * static_cast<std::size_t>(cellWidth), 0);
    for (int r = 0; r < sourceRows; ++r) {
      const int cy = top - low + r;
      if (cy < 0 || cy >= cellHeight) continue;
      std::uint64_t* line = rows.data() + static_cast<std::size_t>(r) * cellWidth;
      std::uint64_t sum = 0;
      for (int cx = 0; cx < std::min(high, cellWidth); ++cx) sum += cellCount(cx, cy);
      for (int cx = 0; cx < cellWidth; ++cx) {
        if (cx + high < cellWidth) sum += cellCount(cx + high, cy);
        line[cx] = sum;
        if (cx - low >= 0) sum -= cellCount(cx - low, cy);
      }
    }
    for (int cy = top; cy < bottom; ++cy) {
      std::uint64_t* line = out.data() + static_cast<std::size_t>(cy - top) * cellWidth;
      for (int f = 0; f < foot; ++f) {
        const std::uint64_t* source =
            rows.data() + static_cast<std::size_t>(cy - top + f) * cellWidth;
        for (int cx = 0; cx < cellWidth; ++cx) line[cx] += source[cx];
      }
    }
  };

  // The mean, the largest and the tally of the counts of the cells that
  // were hit, band by band: whole numbers, so the same in any bands.
  struct Tally {
    std::uint64_t total = 0;
    std::uint64_t hit = 0;
    std::uint64_t largest = 0;
    std::vector<std::uint64_t> buckets;
  };
  // Every band's memory is had here, on the starting thread: a worker that
  // the system gives no memory still works its band.
  const unsigned bands =
      std::max(1u, std::min({threads, kMaxToneBands, static_cast<unsigned>(std::max(height_, 1))}));
  struct Scratch {
    std::vector<std::uint64_t> counts;
    std::vector<std::uint64_t> rows;
  };
  std::vector<Scratch> scratch(bands);
  for (Scratch& band : scratch) {
    band.counts.reserve(static_cast<std::size_t>(kChunkRows) * k * cellWidth);
    if (foot > 1) {
      band.rows.reserve(static_cast<std::size_t>(kChunkRows * k + foot - 1) * cellWidth);
    }
  }
  std::vector<Tally> tallies(bands);
  for (Tally& tally : tallies) tally.buckets.assign(kBuckets, 0);
  InBands(height_, bands, [&](int band, int first, int end) {
    Tally& tally = tallies[static_cast<std::size_t>(band)];
    Scratch& own = scratch[static_cast<std::size_t>(band)];
    for (int chunk = first; chunk < end; chunk += kChunkRows) {
      footCounts(chunk, std::min(end, chunk + kChunkRows), own.counts, own.rows);
      for (const std::uint64_t count : own.counts) {
        if (count == 0) continue;
        tally.total += count;
        ++tally.hit;
        tally.largest = std::max(tally.largest, count);
        ++tally.buckets[BucketOf(count)];
      }
    }
  });
  std::uint64_t total = 0;
  std::uint64_t hit = 0;
  std::uint64_t largest = 0;
  std::vector<std::uint64_t> buckets(kBuckets, 0);
  for (const Tally& tally : tallies) {
    total += tally.total;
    hit += tally.hit;
    largest = std::max(largest, tally.largest);
    for (std::size_t b = 0; b < kBuckets; ++b) buckets[b] += tally.buckets[b];
  }
  tallies.clear();
  // The top: the largest count under the first tone rule, else the lowest
  // count of the bucket where the quantile falls.
  const auto rank =
      static_cast<std::uint64_t>(std::ceil(kToneTopQuantile * static_cast<double>(hit)));
  std::uint64_t topCount = look.largestTop ? std::max<std::uint64_t>(1, largest) : 1;
  std::uint64_t running = 0;
  for (std::size_t b = 1; b < kBuckets && !look.largestTop; ++b) {
    running += buckets[b];
    if (running >= rank && buckets[b] != 0) {
      topCount = std::max<std::uint64_t>(1, LowestOf(b));
      break;
    }
  }
  const double mean = hit == 0 ? 1.0 : static_cast<double>(total) / static_cast<double>(hit);
  const double top = static_cast<double>(topCount);
  const double logTop = std::log1p(top / mean);
  // The tones are light, in proportion: a pixel's cells are averaged as
  // light, and only the average goes through the gamma, so that a point on
  // a quarter of a pixel lights it as a quarter of the light would.
  const auto light = [&](std::uint64_t count) {
    if (count == 0) return 0.0;
    const double n = static_cast<double>(count);
    return std::min(1.0, look.curve == ToneCurve::Linear ? n / top : std::log1p(n / mean) / logTop);
  };
  // Most counts are small: their light once, from a table.
  std::vector<double> lights(std::min<std::uint64_t>(largest, 65535) + 1);
  for (std::size_t n = 0; n < lights.size(); ++n) lights[n] = light(n);
  const auto lightOf = [&](std::uint64_t count) {
    return count < lights.size() ? lights[count] : light(count);
  };
  const double exponent = 1.0 / static_cast<double>(look.gamma);
  const double brightness = look.brightness;

  const auto bg = static_cast<std::uint32_t>(background);
  const double back[3] = {static_cast<double>(bg & 0xFFu), static_cast<double>((bg >> 8) & 0xFFu),
                          static_cast<double>((bg >> 16) & 0xFFu)};
  const auto deep = [](double channel) {
    const double v = std::nearbyint(channel * 257.0);
    return static_cast<quint16>(v < 0 ? 0 : v > 65535 ? 65535 : v);
  };
  const QRgba64 backPixel = QRgba64::fromRgba64(deep(back[0]), deep(back[1]), deep(back[2]), 65535);
  // The pixels whose points a pixel's footprint reaches: its colour is
  // their points' mean.
  const int reachLow = (low + k - 1) / k;
  const int reachHigh = (high + k - 1) / k;
  // Each pixel's tone is its own: the bands give the same picture.
  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  InBands(height_, bands, [&](int band, int first, int end) {
    std::vector<std::uint64_t>& counts = scratch[static_cast<std::size_t>(band)].counts;
    std::vector<std::uint64_t>& rows = scratch[static_cast<std::size_t>(band)].rows;
    for (int chunk = first; chunk < end; chunk += kChunkRows) {
      const int chunkEnd = std::min(end, chunk + kChunkRows);
      footCounts(chunk, chunkEnd, counts, rows);
      for (int y = chunk; y < chunkEnd; ++y) {
        auto* line = reinterpret_cast<QRgba64*>(bits + y * stride);
        for (int x = 0; x < width_; ++x) {
          std::uint64_t covered = 0;
          double lightSum = 0;
          for (int j = 0; j < k; ++j) {
            const std::uint64_t* cellLine =
                counts.data() + static_cast<std::size_t>((y - chunk) * k + j) * cellWidth +
                static_cast<std::size_t>(x) * k;
            for (int i = 0; i < k; ++i) {
              covered += cellLine[i];
              lightSum += lightOf(cellLine[i]);
            }
          }
          if (covered == 0) {
            line[x] = backPixel;
            continue;
          }
          double sums[3] = {0, 0, 0};
          std::uint64_t hits = 0;
          for (int py = std::max(0, y - reachLow); py <= std::min(height_ - 1, y + reachHigh);
               ++py) {
            for (int px = std::max(0, x - reachLow); px <= std::min(width_ - 1, x + reachHigh);
                 ++px) {
              const std::uint64_t pixelHits = PixelHits(px, py);
              if (pixelHits == 0) continue;
              hits += pixelHits;
              const Sum* pixelSums = SumsOf(Record(px, py));
              for (int c = 0; c < 3; ++c) sums[c] += static_cast<double>(pixelSums[c]);
            }
          }
          const double t = std::min(1.0, brightness * std::pow(lightSum / cells, exponent));
          quint16 out[3];
          for (int c = 0; c < 3; ++c) {
            const double meanColour = sums[c] / static_cast<double>(hits);
            out[c] = deep(back[c] + (meanColour - back[c]) * t);
          }
          line[x] = QRgba64::fromRgba64(out[0], out[1], out[2], 65535);
        }
      }
    }
  });
  return image;
}

int FootprintOf(const Recipe& recipe) {
  if (!recipe.scaled) return 1;
  if (recipe.densityStyle && recipe.densityStyle->tones == kLargestCountTones) return 1;
  const double side = RoundHalfEven(static_cast<double>(recipe.scaled->scale));
  return side < 1 ? 1 : side > 64 ? 64 : static_cast<int>(side);
}

bool FigureUsesRandom(const Recipe& recipe) { return PointsUseRandom(PassInputsOf(recipe)); }

namespace {

// The state a single run leaves after `passes` passes (at least 1) of a
// figure without random numbers: the last of them run from its start.
PassState StateAfter(const FigureRun& run, std::uint64_t passes) {
  DrawingParams params;
  RenderState state;
  run.StartAt(passes - 1, params, state);
  PassTables tables;
  Random unused(0);
  RenderPass(tables, params, state, run.Inputs(), unused);
  return PassState(params, state);
}

}  // namespace

// The buffer's records as the bands' target: an entry is the record's
// index (row * width + column) in the high half, the cell in bits 24 to 31
// and the colour's 24 bits below. Plain saturating adds, since one worker
// at a time writes a band.
//
// The buffer's pages come from the system as a point first touches them.
// A page first read is the system's shared zero page, and when the add's
// write then gives it a page of its own, every core the process runs on has
// to drop the old mapping, which on all cores at once costs more than the
// adds themselves. So each page is first written, by one atomic
// compare-and-swap of a word with itself, before anything is read from it:
// the pages within a band by the band's writer, as its points come to them,
// and those that two bands share here, before the workers start.
class DensityBands {
 public:
  DensityBands(DensityBuffer& buffer, unsigned workers)
      : buffer_(buffer),
        base_(reinterpret_cast<std::uintptr_t>(buffer.data_)),
        stride_(buffer.stride_),
        rows_(static_cast<std::uint32_t>(buffer.height_)),
        width_(static_cast<float>(buffer.width_)),
        height_(static_cast<float>(buffer.height_)) {
    const std::size_t bytes = static_cast<std::size_t>(buffer.width_) *
                              static_cast<std::size_t>(buffer.height_) * stride_;
    firstPage_ = base_ / kPage;
    written_.assign((base_ + bytes - 1) / kPage - firstPage_ + 1, 0);
    for (unsigned band = 1; band < workers; ++band) {
      const std::size_t edge = std::size_t{bands::BandStart(rows_, band, workers)} *
                               static_cast<std::size_t>(buffer.width_) * stride_;
      WritePage(base_ + edge - 1);
      WritePage(base_ + edge);
    }
  }

  std::uint32_t Rows() const { return rows_; }

  bool Place(const PlottedPoint& point, std::uint32_t& row, std::uint64_t& entry) const {
    if (!CanvasPointInside(point.x, point.y, width_, height_)) return false;
    // As DensityBuffer::Add finds the pixel and the cell.
    const PixelCell at = PixelCellOf(point, buffer_.supersample_);
    row = static_cast<std::uint32_t>(at.y);
    const std::uint64_t index = std::uint64_t{row} * static_cast<std::uint64_t>(buffer_.width_) +
                                static_cast<std::uint64_t>(at.x);
    entry = index << 32 | static_cast<std::uint64_t>(at.cell) << 24 |
            (static_cast<std::uint32_t>(point.colour) & 0xFFFFFFu);
    return true;
  }

  void Write(const std::uint64_t* entries, std::uint32_t begin, std::uint32_t end,
             std::uint64_t weight) {
    const auto record = [&](std::uint32_t i) {
      return reinterpret_cast<unsigned char*>(base_ + (entries[i] >> 32) * stride_);
    };
    // Asked for ahead, both cache lines where a record runs into the next.
    const std::size_t last = stride_ - 1;
    const auto ask = [&](std::uint32_t i) {
      const std::uintptr_t at = base_ + (entries[i] >> 32) * stride_;
      if (!written_[at / kPage - firstPage_]) WritePage(at);
      if (!written_[(at + last) / kPage - firstPage_]) WritePage(at + last);
      PrefetchForWriting(reinterpret_cast<const void*>(at));
      PrefetchForWriting(reinterpret_cast<const void*>(at + last));
    };
    for (std::uint32_t i = begin; i < end && i < begin + kPrefetchAhead; ++i) ask(i);
    for (std::uint32_t i = begin; i < end; ++i) {
      if (i + kPrefetchAhead < end) ask(i + static_cast<std::uint32_t>(kPrefetchAhead));
      const auto entry = static_cast<std::uint32_t>(entries[i]);
      AddPoint(record(i), entry >> 24, entry, weight);
    }
  }

 private:
  static constexpr std::uintptr_t kPage = 4096;

  // Writes the page of the byte at `at`, keeping what it holds.
  void WritePage(std::uintptr_t at) {
    const std::uintptr_t first = std::max(at / kPage * kPage, base_);
    std::uint64_t word = 0;
    std::atomic_ref<std::uint64_t>(*reinterpret_cast<std::uint64_t*>(first))
        .compare_exchange_strong(word, word, std::memory_order_relaxed);
    written_[at / kPage - firstPage_] = 1;
  }

  DensityBuffer& buffer_;
  const std::uintptr_t base_;
  const std::size_t stride_;
  const std::uint32_t rows_;
  const float width_;
  const float height_;
  std::uintptr_t firstPage_ = 0;
  // Per page of the buffer: written already. A page within a band is only
  // ever looked at by the band's writer.
  std::vector<unsigned char> written_;
};

namespace {

// Draws the ranges on `threads` threads into the buffer; false when
// nothing was drawn (too little memory or too few threads for the workers).
bool DrawInBands(const FigureRun& run, const std::vector<bands::WeightedRange>& ranges,
                 std::uint64_t passes, DensityBuffer& buffer, unsigned workers, const Random& start,
                 const std::function<void(std::uint64_t done)>& progress) {
  std::uint64_t drawn = 0;
  for (const bands::WeightedRange& range : ranges) drawn += range.passes.count;
  try {
    DensityBands target(buffer, workers);
    bands::BandedDraw<DensityBands> draw(run, ranges, target, workers, start);
    if (draw.Draw(bands::ProgressScale(passes, drawn), progress)) return true;
  } catch (const std::bad_alloc&) {
    // A worker short of memory leaves the buffer part drawn.
    buffer.Clear();
  }
  return false;
}

}  // namespace

DensityDrawn DrawDensity(const Recipe& recipe, std::uint64_t passes, DensityBuffer& buffer,
                         const std::function<void(std::uint64_t done)>& progress,
                         unsigned threads) {
  return DrawDensity(recipe, PassInputsOf(recipe), passes, buffer, progress, threads);
}

DensityDrawn DrawDensity(const Recipe& recipe, const PassInputs& inputs, std::uint64_t passes,
                         DensityBuffer& buffer,
                         const std::function<void(std::uint64_t done)>& progress,
                         unsigned threads) {
  DrawingParams params;
  RenderState state;
  Random random(0);
  PassTables tables;
  std::vector<PlottedPoint> points(kBlockPasses);
  DensityDrawn result;

  const auto start = [&] { StartFromRecipe(recipe, params, state, random); };
  // Draws `count` passes, each counted `weight` times; `done` is where the
  // progress stands before them and `scale` how far one pass moves it.
  const auto draw = [&](std::uint64_t count, std::uint64_t weight, double done, double scale) {
    constexpr std::uint64_t kReportEvery = 16 * kBlockPasses;
    std::uint64_t reported = 0;
    for (std::uint64_t drawn = 0; drawn < count;) {
      const std::size_t n =
          count - drawn > kBlockPasses ? kBlockPasses : static_cast<std::size_t>(count - drawn);
      RenderPasses(tables, params, state, inputs, random, points.data(), n);
      buffer.Add(points.data(), n, weight);
      drawn += n;
      result.passesWorked += n;
      if (progress && drawn - reported >= kReportEvery) {
        reported = drawn;
        progress(static_cast<std::uint64_t>(done + scale * static_cast<double>(drawn)));
      }
    }
  };

  ClearUpperVectorHalves();
  start();
  RenderState end;
  DrawingParams endParams;
  bool repeated = false;
  // A figure that repeats: its tail, then its cycle counted round. The
  // cycle is that of the counters after more passes than the tail, after
  // which every value the passes keep has been worked out from the counters
  // at least once.
  struct Cycle {
    std::uint64_t lead;
    std::uint64_t length;
    std::uint64_t rounds;  // the cycle's whole turns after the lead
    std::uint64_t rest;    // its first passes that come round once more
  };
  std::optional<Cycle> cycle;
  if (!PointsUseRandom(inputs)) {
    // The orbits need following no further than the passes go.
    const auto joint = JointRepeatOf(CounterOrbit(recipe.startC1, recipe.increment1, passes),
                                     CounterOrbit(recipe.startC2, recipe.increment2, passes));
    if (joint) {
      const std::uint64_t lead = joint->tail + 1;
      if (lead < passes && passes - lead > joint->cycle) {
        cycle = Cycle{lead, joint->cycle, (passes - lead) / joint->cycle,
                      (passes - lead) % joint->cycle};
      }
    }
  }
  const auto drawnPasses = [&] { return cycle ? cycle->lead + cycle->length : passes; };
  bool inBands = false;
  if (bands::WorkersFor(drawnPasses(), threads, buffer.Height()) > 1) {
    const FigureRun run(params, state, inputs, random, passes, false);
    // Only a state that comes back proves the cycle; otherwise the passes
    // are drawn one by one.
    if (cycle && !(StateAfter(run, cycle->lead) == StateAfter(run, cycle->lead + cycle->length)))
      cycle.reset();
    std::vector<bands::WeightedRange> ranges = {{{0, passes}, 1}};
    if (cycle) {
      const Cycle& c = *cycle;
      ranges = {{{0, c.lead}, 1},
                {{c.lead, c.rest}, c.rounds + 1},
                {{c.lead + c.rest, c.length - c.rest}, c.rounds}};
    }
    const unsigned workers = bands::WorkersFor(drawnPasses(), threads, buffer.Height());
    inBands = workers > 1 && DrawInBands(run, ranges, passes, buffer, workers, random, progress);
    if (inBands) {
      repeated = cycle.has_value();
      result.passesWorked = drawnPasses();
      end.C1 = run.EndC1();
      end.C2 = run.EndC2();
      run.EndState(endParams, random);
    }
  }
  if (!inBands && cycle) {
    const Cycle& c = *cycle;
    draw(c.lead, 1, 0, 1);
    const PassState cycleStart(params, state);
    // The cycle's first `rest` passes come round once more than the others.
    const double scale = static_cast<double>(passes - c.lead) / static_cast<double>(c.length);
    draw(c.rest, c.rounds + 1, static_cast<double>(c.lead), scale);
    end = state;
    endParams = params;
    const double atRest = static_cast<double>(c.lead) + scale * static_cast<double>(c.rest);
    draw(c.length - c.rest, c.rounds, atRest, scale);
    repeated = PassState(params, state) == cycleStart;
    if (repeated) {
      // The sequence stands where the passes not drawn would have left it.
      random.Skip(static_cast<std::uint64_t>(DrawsPerPass(inputs)) * (passes - c.lead - c.length));
    } else {
      buffer.Clear();
      start();
    }
  }
  if (!inBands && !repeated) {
    draw(passes, 1, 0, 1);
    end = state;
    endParams = params;
  }
  if (progress) progress(passes);

  result.repeated = repeated;
  result.recipe = recipe;
  result.recipe.passes = passes;
  result.recipe.changed = false;
  result.recipe.c1 = end.C1;
  result.recipe.c2 = end.C2;
  result.recipe.atSave = SaveStateOf(endParams, random);
  result.recipe.programVersion = std::string(ProgramVersion());
  return result;
}

Result<DensityPicture> RenderDensityPicture(
    const Recipe& recipe, std::uint64_t passes, const DensitySettings& settings,
    const std::function<void(std::uint64_t done)>& progress) {
  return RenderDensityPicture(recipe, PassInputsOf(recipe), passes, settings, progress);
}

Result<DensityPicture> RenderDensityPicture(
    const Recipe& recipe, const PassInputs& inputs, std::uint64_t passes,
    const DensitySettings& settings, const std::function<void(std::uint64_t done)>& progress) {
  const int width = static_cast<int>(CanvasAreaSide(recipe.pictureWidth));
  const int height = static_cast<int>(CanvasAreaSide(recipe.pictureHeight));
  if (Result<void> fits =
          DensityMemoryProblem(width, height, settings.supersample, RenderMemoryLimit());
      !fits) {
    return Unexpected(std::move(fits).error());
  }
  const auto noMemory = [&] {
    return Unexpected(DensityMemoryProblem(width, height, settings.supersample, 0).error());
  };
  const std::unique_ptr<DensityBuffer> buffer =
      DensityBuffer::Create(width, height, settings.supersample);
  if (!buffer) return noMemory();
  DensityPicture result;
  result.drawn = DrawDensity(recipe, inputs, passes, *buffer, progress, settings.threads);
  DensityLook look = settings.look;
  look.footprint = FootprintOf(recipe);
  look.largestTop = recipe.densityStyle && recipe.densityStyle->tones == kLargestCountTones;
  result.image = buffer->Picture(recipe.background, look, settings.threads);
  if (result.image.isNull()) return noMemory();
  return result;
}

DensitySettings DensitySettingsOf(const Recipe& recipe, unsigned threads) {
  DensitySettings settings;
  settings.threads = threads;
  if (recipe.densityStyle) {
    settings.supersample = static_cast<int>(recipe.densityStyle->supersample);
    settings.look.gamma = recipe.densityStyle->gamma;
    settings.look.brightness = recipe.densityStyle->brightness;
  }
  return settings;
}

QImage EightBitPicture(const QImage& deep) {
  QImage image(deep.width(), deep.height(), QImage::Format_RGB32);
  if (image.isNull()) return image;
  const auto eight = [](quint16 v) { return (static_cast<unsigned>(v) * 2 + 257) / 514; };
  for (int y = 0; y < deep.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgba64*>(deep.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < deep.width(); ++x) {
      out[x] = qRgb(static_cast<int>(eight(in[x].red())), static_cast<int>(eight(in[x].green())),
                    static_cast<int>(eight(in[x].blue())));
    }
  }
  return image;
}

}  // namespace kresmar
