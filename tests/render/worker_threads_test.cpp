// The renderer's worker threads when the system gives fewer threads than
// asked for, or when a worker runs short of memory. Both are made so on
// purpose in this test program alone: it puts its own pthread_create and
// operator new in place of the system's, which refuse when a test says so.
// With the threads there are, every picture is the same; what a worker has
// no memory for is done by the thread that started it, or fails the work
// there, never the program.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "canvas/picture_file.h"
#include "canvas/strip_png.h"
#include "engine/formulas.h"
#include "engine/recipe.h"
#include "render/animation.h"
#include "render/density.h"
#include "render/frame_scheduler.h"
#include "render/render_animation.h"
#include "render/render_figure.h"
#include "support/file_util.h"
#include "support/sanitizers.h"

// The sanitizer has its own thread creation and allocator, which these
// would replace.
#if defined(__linux__) && !KRESMAR_TEST_ASAN
#define KRESMAR_INJECTED 1
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdio>

namespace {
// Threads pthread_create still gives; below 0, any number.
std::atomic<int> threadsLeft{-1};
// operator new fails on every thread but `starter`.
std::atomic<bool> workersShort{false};
// Above 0: operator new fails once, on a thread other than `starter`, at
// the call there that brings this count to 0.
std::atomic<int> failingCall{0};
std::thread::id starter;
}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  for (int left = threadsLeft.load(); left >= 0;) {
    if (left == 0) return EAGAIN;
    if (threadsLeft.compare_exchange_weak(left, left - 1)) break;
  }
  return create(thread, attributes, start, argument);
}

// zlib's compressor cannot start while this is set, as when it has no
// memory for its state; for libpng's own calls too (the program exports it).
std::atomic<bool> zlibShort{false};
extern "C" int deflateInit2_(void* stream, int level, int method, int windowBits, int memLevel,
                             int strategy, const char* version, int streamSize) {
  using Init = int (*)(void*, int, int, int, int, int, const char*, int);
  static const auto init = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "deflateInit2_"));
  if (zlibShort.load()) return -4;  // Z_MEM_ERROR
  return init(stream, level, method, windowBits, memLevel, strategy, version, streamSize);
}

// The replacements pair malloc with free; GCC, seeing both inlined where a
// test object is made and destroyed, takes them for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (workersShort.load(std::memory_order_relaxed) && std::this_thread::get_id() != starter) {
    throw std::bad_alloc();
  }
  if (failingCall.load(std::memory_order_relaxed) > 0 && std::this_thread::get_id() != starter &&
      failingCall.fetch_sub(1) == 1) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#else
#define KRESMAR_INJECTED 0
#endif

namespace kresmar {
namespace {

#if KRESMAR_INJECTED
// While it lives, the system gives `threads` more threads (any number
// when negative) and, with `workersLackMemory`, no memory to any thread
// but this one.
class Refusing {
 public:
  Refusing(int threads, bool workersLackMemory) {
    starter = std::this_thread::get_id();
    threadsLeft = threads;
    workersShort = workersLackMemory;
  }
  ~Refusing() {
    threadsLeft = -1;
    workersShort = false;
  }
};

// A figure of scattered points (random numbers on every pass) that is
// worth many workers.
Recipe Figure() {
  Recipe recipe = DefaultRecipe();
  recipe.pictureWidth = 160;
  recipe.pictureHeight = 120;
  recipe.centreX = AutoCentre(160);
  recipe.centreY = AutoCentre(120);
  recipe.zoomX = 40;
  recipe.zoomY = 40;
  recipe.boxes[2] = std::string(ListTexts(Catalogue::ColourScheme)[3]);
  recipe.boxes[6] = "3";
  recipe.boxes[7] = "2";
  recipe.increment1 = 0.7f;
  recipe.increment2 = 0.013f;
  recipe.seed = 7;
  return recipe;
}

// Enough passes for 4 workers of the plain render and of the density one.
constexpr std::uint64_t kPasses = 4'200'000;

QImage Plain(unsigned threads) {
  QImage image = BlankPicture(Figure());
  RenderSettings settings;
  settings.threads = threads;
  RenderFigure(Figure(), kPasses, image, {}, settings);
  return image;
}

QImage Density(unsigned threads) {
  const auto buffer = DensityBuffer::Create(160, 120, 2);
  DrawDensity(Figure(), kPasses, *buffer, {}, threads);
  return buffer->Picture(Figure().background, {}, threads);
}

QByteArray Png(const QImage& image, unsigned threads) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  if (!WriteStripPng(out, image, 3780, 4, threads)) return {};
  return bytes;
}

// PNG frames of the figure, zoomed in, into `dir` as f-00.png on.
AnimationJob FramesJob(const QTemporaryDir& dir, std::uint32_t frames, unsigned threads) {
  AnimationJob job;
  job.base = Figure();
  job.base.passes = 3000;
  job.animation = {{{AnimatedSetting::ZoomX, 20, 40}}, frames, false, Easing::Linear};
  job.format = MovieFormat::Frames;
  job.output = dir.filePath(QStringLiteral("f-%02d.png"));
  job.last = frames - 1;
  job.threads = threads;
  return job;
}

// The frames in the order they are handed on; each result is memory the
// worker asks for.
std::vector<std::uint32_t> Frames(unsigned threads) {
  std::vector<std::uint32_t> order;
  RenderInOrder<std::vector<std::uint32_t>>(
      3, 30, threads, 2 * threads,
      [](std::uint32_t frame) { return std::vector<std::uint32_t>{frame * 2}; },
      [&](std::uint32_t frame, std::vector<std::uint32_t>& result) {
        EXPECT_EQ(result, std::vector<std::uint32_t>{frame * 2});
        order.push_back(frame);
        return true;
      });
  return order;
}

#endif

class WorkerThreads : public ::testing::Test {
 protected:
  void SetUp() override {
#if !KRESMAR_INJECTED
    GTEST_SKIP() << "thread creation and allocation are replaced on Linux without ASan only";
#endif
  }
};

TEST_F(WorkerThreads, WithFewerThreadsThanAskedForEveryPictureIsTheSame) {
#if KRESMAR_INJECTED
  const QImage plain = Plain(1);
  const QImage density = Density(1);
  const QByteArray png = Png(plain, 1);
  ASSERT_FALSE(png.isEmpty());
  const std::vector<std::uint32_t> frames = Frames(1);
  ASSERT_EQ(frames.size(), 30u);
  {
    const Refusing none(0, false);
    EXPECT_THROW(std::thread([] {}).join(), std::system_error);
  }
  // None at all, one, and some of the four each asks for.
  for (const int given : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << given << " threads given");
    {
      const Refusing refusing(given, false);
      EXPECT_EQ(Plain(4), plain);
    }
    {
      // The drawing takes those there are; its picture's bands none.
      const Refusing refusing(given, false);
      EXPECT_EQ(Density(4), density);
    }
    {
      const Refusing refusing(given, false);
      EXPECT_EQ(Png(plain, 4), png);
    }
    {
      const Refusing refusing(given, false);
      EXPECT_EQ(Frames(4), frames);
    }
  }
#endif
}

TEST_F(WorkerThreads, WhatAWorkerHasNoMemoryForIsDoneOrFailsOnTheThreadThatStartedIt) {
#if KRESMAR_INJECTED
  const QImage plain = Plain(1);
  const QImage density = Density(1);
  // Strips enough for every worker to take some.
  QImage tall(2048, 1024, QImage::Format_RGB32);
  tall.fill(0x336699);
  const QByteArray tallPng = Png(tall, 1);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Refusing refusing(-1, true);
  {
    bool workerFailed = false;
    std::thread([&] {
      try {
        const std::vector<char> memory(16);
        EXPECT_EQ(memory.size(), 16u);
      } catch (const std::bad_alloc&) {
        workerFailed = true;
      }
    }).join();
    ASSERT_TRUE(workerFailed);
  }
  // The plain render's workers allocate nothing of their own: the picture
  // is whole, or the shortage is reported here.
  try {
    EXPECT_EQ(Plain(4), plain);
  } catch (const std::bad_alloc&) {
  }
  // The PNG's writer encodes again each strip a worker could not, and the
  // density's shares whose workers could not start are drawn by the
  // starter.
  EXPECT_EQ(Png(tall, 8), tallPng);
  EXPECT_EQ(Density(4), density);
  // A frame that fails fails the animation.
  EXPECT_THROW(Frames(4), std::bad_alloc);

  const AnimationJob job = FramesJob(dir, 6, 3);
  EXPECT_THROW(static_cast<void>(RunAnimationJob(job)), std::bad_alloc);
  EXPECT_TRUE(test::Entries(dir.path()).isEmpty());
#endif
}

// A save whose compressor cannot start fails with the program's reason
// alone: nothing of the libraries on standard error, the old file kept, no
// frame left. Pictures of 8 and 16 bits a channel, and frames.
TEST_F(WorkerThreads, ACompressorWithoutMemoryFailsTheSaveWithOneReasonAndPrintsNothing) {
#if KRESMAR_INJECTED
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QImage plain = Plain(1);
  const QString name = dir.filePath(QStringLiteral("p.png"));
  const QByteArray old = QByteArrayLiteral("the picture that was there");
  const AnimationJob job = FramesJob(dir, 4, 2);
  // Standard error into a file while the saves run.
  const QString errors = dir.filePath(QStringLiteral("stderr"));
  std::fflush(stderr);
  const int saved = dup(2);
  FILE* into = std::fopen(errors.toLocal8Bit().constData(), "w");
  ASSERT_TRUE(into != nullptr && saved >= 0);
  dup2(fileno(into), 2);
  zlibShort = true;
  std::vector<std::string> reasons;
  for (const QImage& image : {plain, plain.convertToFormat(QImage::Format_RGBX64)}) {
    test::WriteAll(name, old);
    const PictureResult written =
        SavePicture(image, name, PictureFormat::Png, "recept", kPictureDpi, kPngCompression, 2);
    reasons.push_back(written ? std::string() : written.error().toStdString());
    EXPECT_EQ(test::ReadAll(name), old);
  }
  const Result<void> frames = RunAnimationJob(job);
  zlibShort = false;
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(into);
  for (const std::string& reason : reasons) {
    EXPECT_NE(reason.find("paměti"), std::string::npos) << reason;
  }
  ASSERT_FALSE(frames.has_value());
  EXPECT_NE(frames.error().find("paměti"), std::string::npos) << frames.error();
  EXPECT_EQ(test::ReadAll(errors).toStdString(), "");
  EXPECT_EQ(test::Entries(dir.path()).join(' ').toStdString(), "p.png stderr");
#endif
}

// PNG frames whose workers run out of memory at any one of their first
// allocations: the frames are all saved or the job fails naming the
// memory, and nothing else is left in the folder. (Qt cannot unwind from a
// failure while it first meets a thread of ours, so the files' Qt objects
// must not be made on the workers.)
TEST_F(WorkerThreads, FramesSurviveAWorkerAllocationThatFails) {
#if KRESMAR_INJECTED
  starter = std::this_thread::get_id();
  for (int call = 1; call <= 400; ++call) {
    SCOPED_TRACE(testing::Message() << "allocation " << call << " fails");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const AnimationJob job = FramesJob(dir, 4, 4);
    failingCall = call;
    // What the job has no memory for is a reason, or std::bad_alloc, which
    // the program tells as its own line.
    Result<void> frames;
    try {
      frames = RunAnimationJob(job);
    } catch (const std::bad_alloc&) {
      frames = Unexpected(std::string("není dost paměti"));
    }
    failingCall = 0;
    const QStringList entries = test::Entries(dir.path());
    if (frames) {
      EXPECT_EQ(entries.join(' ').toStdString(), "f-00.png f-01.png f-02.png f-03.png");
    } else {
      EXPECT_NE(frames.error().find("paměti"), std::string::npos) << frames.error();
      for (const QString& entry : entries)
        EXPECT_TRUE(entry.endsWith(".png")) << entry.toStdString();
    }
  }
#endif
}

}  // namespace
}  // namespace kresmar
