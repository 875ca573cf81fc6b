#include "canvas/strip_png.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "canvas/png_chunk.h"
#include "platform/worker_group.h"

namespace kresmar {

namespace {

constexpr int kStripRows = 64;

void PutBigEndian(std::vector<unsigned char>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// The RGB bytes of a row: three a pixel from Format_RGB32, six (16 bits a
// channel, most significant byte first) from Format_RGBX64.
template <int kBytes>
void RgbRow(const QImage& image, int y, unsigned char* rgb) {
  if constexpr (kBytes == 3) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      rgb[3 * x] = static_cast<unsigned char>(qRed(pixels[x]));
      rgb[3 * x + 1] = static_cast<unsigned char>(qGreen(pixels[x]));
      rgb[3 * x + 2] = static_cast<unsigned char>(qBlue(pixels[x]));
    }
  } else {
    const auto* pixels = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const quint16 channels[3] = {pixels[x].red(), pixels[x].green(), pixels[x].blue()};
      for (int c = 0; c < 3; ++c) {
        rgb[6 * x + 2 * c] = static_cast<unsigned char>(channels[c] >> 8);
        rgb[6 * x + 2 * c + 1] = static_cast<unsigned char>(channels[c] & 0xFFu);
      }
    }
  }
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Taken as signed, how far a filtered byte is from 0.
inline int Magnitude(unsigned char value) { return value < 128 ? value : 256 - value; }

// A row filtered with each of the five filters, the one whose bytes taken
// as signed add up to the least in `out` (its type first), as PNG encoders
// commonly choose. `trial` holds five rows; a pixel is kBytes bytes.
template <int kBytes>
void FilterRow(const unsigned char* row, const unsigned char* above, std::size_t size,
               std::vector<unsigned char>& trial, unsigned char* out) {
  unsigned char* const none = trial.data();
  unsigned char* const sub = none + size;
  unsigned char* const up = sub + size;
  unsigned char* const average = up + size;
  unsigned char* const paeth = average + size;
  long sums[5] = {};
  for (std::size_t i = 0; i < size; ++i) {
    const int a = i >= kBytes ? row[i - kBytes] : 0;
    const int b = above[i];
    const int c = i >= kBytes ? above[i - kBytes] : 0;
    const int x = row[i];
    none[i] = static_cast<unsigned char>(x);
    sub[i] = static_cast<unsigned char>(x - a);
    up[i] = static_cast<unsigned char>(x - b);
    average[i] = static_cast<unsigned char>(x - (a + b) / 2);
    paeth[i] = static_cast<unsigned char>(x - Paeth(a, b, c));
    sums[0] += Magnitude(none[i]);
    sums[1] += Magnitude(sub[i]);
    sums[2] += Magnitude(up[i]);
    sums[3] += Magnitude(average[i]);
    sums[4] += Magnitude(paeth[i]);
  }
  int best = 0;
  for (int type = 1; type < 5; ++type) {
    if (sums[type] < sums[best]) best = type;
  }
  out[0] = static_cast<unsigned char>(best);
  std::copy(trial.data() + size * static_cast<std::size_t>(best),
            trial.data() + size * static_cast<std::size_t>(best + 1), out + 1);
}

struct Strip {
  std::vector<unsigned char> chunk;  // its IDAT chunk
  uLong adler = 0;                   // of its filtered bytes
  uLong length = 0;
  bool ok = false;
  bool finished = false;  // encoded, well or not
  bool retried = false;   // encoded a second time by the writer
};

template <int kBytes>
void EncodeStripIn(const QImage& image, int first, bool last, int level, Strip& strip) {
  const int rows = std::min(kStripRows, image.height() - first);
  const std::size_t rgbBytes = static_cast<std::size_t>(image.width()) * kBytes;
  const std::size_t rowBytes = rgbBytes + 1;
  std::vector<unsigned char> above(rgbBytes, 0), row(rgbBytes), trial(5 * rgbBytes);
  std::vector<unsigned char> filtered(rowBytes * static_cast<std::size_t>(rows));
  if (first > 0) RgbRow<kBytes>(image, first - 1, above.data());
  for (int r = 0; r < rows; ++r) {
    RgbRow<kBytes>(image, first + r, row.data());
    FilterRow<kBytes>(row.data(), above.data(), rgbBytes, trial, filtered.data() + rowBytes * r);
    std::swap(row, above);
  }
  strip.length = static_cast<uLong>(filtered.size());
  strip.adler =
      adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(filtered.size()));

  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  std::vector<unsigned char> packed(deflateBound(&stream, static_cast<uLong>(filtered.size())) +
                                    16);
  stream.next_in = filtered.data();
  stream.avail_in = static_cast<uInt>(filtered.size());
  int status = Z_OK;
  for (;;) {
    stream.next_out = packed.data() + stream.total_out;
    stream.avail_out = static_cast<uInt>(packed.size() - stream.total_out);
    status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (status == Z_STREAM_END || (!last && status == Z_OK && stream.avail_out != 0)) break;
    if (status != Z_OK && status != Z_BUF_ERROR) break;
    packed.resize(packed.size() * 2);
  }
  const uLong size = stream.total_out;
  deflateEnd(&stream);
  if (last ? status != Z_STREAM_END : status != Z_OK) return;
  strip.chunk = PngChunk("IDAT", packed.data(), size);
  strip.ok = true;
}

// The same, never throwing: a strip that runs out of memory is not ok.
void EncodeStrip(const QImage& image, int first, bool last, int level, Strip& strip) {
  try {
    if (image.format() == QImage::Format_RGBX64) {
      EncodeStripIn<6>(image, first, last, level, strip);
    } else {
      EncodeStripIn<3>(image, first, last, level, strip);
    }
  } catch (const std::bad_alloc&) {
    strip.ok = false;
  }
}

bool Write(QIODevice& out, const std::vector<unsigned char>& bytes) {
  const auto size = static_cast<qint64>(bytes.size());
  return out.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

}  // namespace

Result<void, StripPngError> WriteStripPng(QIODevice& out, const QImage& image, int dotsPerMetre,
                                          int level, unsigned threads) {
  const bool deep = image.format() == QImage::Format_RGBX64;
  if ((image.format() != QImage::Format_RGB32 && !deep) || image.isNull()) {
    return Unexpected(StripPngError::Format);
  }
  try {
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> head(kSignature, kSignature + 8);
    std::vector<unsigned char> header;
    PutBigEndian(header, static_cast<std::uint32_t>(image.width()));
    PutBigEndian(header, static_cast<std::uint32_t>(image.height()));
    // 8 or 16 bits, RGB, deflate, adaptive filters, no interlace.
    header.insert(header.end(), {static_cast<unsigned char>(deep ? 16 : 8), 2, 0, 0, 0});
    const std::vector<unsigned char> ihdr = PngChunk("IHDR", header.data(), header.size());
    head.insert(head.end(), ihdr.begin(), ihdr.end());
    std::vector<unsigned char> resolution;
    PutBigEndian(resolution, static_cast<std::uint32_t>(dotsPerMetre));
    PutBigEndian(resolution, static_cast<std::uint32_t>(dotsPerMetre));
    resolution.push_back(1);  // per metre
    const std::vector<unsigned char> phys = PngChunk("pHYs", resolution.data(), resolution.size());
    head.insert(head.end(), phys.begin(), phys.end());
    // The zlib header of the one stream the strips make.
    const unsigned char zlibHeader[] = {0x78, 0x9c};
    const std::vector<unsigned char> first = PngChunk("IDAT", zlibHeader, 2);
    head.insert(head.end(), first.begin(), first.end());
    if (!Write(out, head)) return Unexpected(StripPngError::Device);

    const int strips = (image.height() + kStripRows - 1) / kStripRows;
    const int workers =
        static_cast<int>(std::clamp<unsigned>(threads, 1, static_cast<unsigned>(strips)));
    // Strips are written in order as they are done; no more than a few per
    // worker wait, so the memory does not grow with the picture.
    const int ahead = 4 * workers;
    std::vector<Strip> done(static_cast<std::size_t>(strips));
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;     // the next strip to encode
    int written = 0;  // strips written
    bool failed = false;
    // Encodes a strip taken from `next`, with the lock let go meanwhile,
    // and says that it is finished.
    const auto encode = [&](std::unique_lock<std::mutex>& lock, int strip) {
      lock.unlock();
      EncodeStrip(image, strip * kStripRows, strip == strips - 1, level,
                  done[static_cast<std::size_t>(strip)]);
      lock.lock();
      done[static_cast<std::size_t>(strip)].finished = true;
      changed.notify_all();
    };
    const auto work = [&] {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        changed.wait(lock, [&] { return failed || next >= strips || next < written + ahead; });
        if (failed || next >= strips) return;
        encode(lock, next++);
      }
    };
    // A worker that fails leaves its strip unfinished: the writer stops
    // waiting, and the failure is thrown here once the workers have ended.
    WorkerGroup pool([&] {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        failed = true;
      }
      changed.notify_all();
    });
    for (int w = 1; w < workers; ++w) {
      // Fewer threads: the writer below encodes what nobody takes.
      if (!pool.Start(work)) break;
    }
    uLong adler = adler32(0, nullptr, 0);
    bool ok = true;
    // Why the writer stopped: a strip no thread had memory for, unless a
    // write failed.
    StripPngError error = StripPngError::Memory;
    {
      std::unique_lock<std::mutex> lock(mutex);
      while (written < strips && ok) {
        if (failed) {
          ok = false;
          break;
        }
        Strip& strip = done[static_cast<std::size_t>(written)];
        if (!strip.finished && next <= written) {
          // Nobody has it yet: encode it here.
          encode(lock, next++);
          continue;
        }
        if (!strip.finished) {
          changed.wait(lock);
          continue;
        }
        if (!strip.ok && !strip.retried) {
          // A strip that ran out of memory is encoded once more here, into
          // the same bytes. A worker's memory comes from the allocator's
          // arena of its own thread, which a limit on the address space
          // may refuse while this thread's still has room.
          strip = Strip{};
          strip.retried = true;
          lock.unlock();
          EncodeStrip(image, written * kStripRows, written == strips - 1, level, strip);
          lock.lock();
          strip.finished = true;
          continue;
        }
        if (!strip.ok) {
          ok = false;
          break;
        }
        lock.unlock();
        ok = Write(out, strip.chunk);
        if (!ok) error = StripPngError::Device;
        adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.length));
        std::vector<unsigned char>().swap(strip.chunk);
        lock.lock();
        ++written;
        changed.notify_all();
      }
      if (!ok) failed = true;
      changed.notify_all();
    }
    pool.Finish();
    if (!ok) return Unexpected(error);
    std::vector<unsigned char> checksum;
    PutBigEndian(checksum, static_cast<std::uint32_t>(adler));
    std::vector<unsigned char> tail = PngChunk("IDAT", checksum.data(), checksum.size());
    const std::vector<unsigned char> end = PngChunk("IEND", nullptr, 0);
    tail.insert(tail.end(), end.begin(), end.end());
    if (!Write(out, tail)) return Unexpected(StripPngError::Device);
    return {};
  } catch (const std::bad_alloc&) {
    return Unexpected(StripPngError::Memory);
  }
}

}  // namespace kresmar
