// Animations drawn and written: every frame is the single render of its own
// recipe on any number of threads, a loop closes, and the videos read back
// with FFmpeg's libraries hold the frames in order with the recipe.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/stat.h>
#endif

#include "canvas/picture_file.h"
#include "engine/formulas.h"
#include "engine/recipe.h"
#include "render/animation.h"
#include "render/render_animation.h"
#include "render/render_figure.h"
#include "support/file_util.h"

#ifdef KRESMAR_HAVE_VIDEO
#include "render/video_probe.h"
#include "render/video_writer.h"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#endif

namespace kresmar {
namespace {

// A small figure that draws random numbers on every pass (scatter and
// colour scheme 4), so that a frame started from the wrong place of the
// sequence shows.
Recipe SmallRecipe(std::uint64_t passes = 3000) {
  Recipe recipe = DefaultRecipe();
  recipe.pictureWidth = 48;
  recipe.pictureHeight = 36;
  recipe.centreX = AutoCentre(48);
  recipe.centreY = AutoCentre(36);
  recipe.zoomX = 15;
  recipe.zoomY = 15;
  recipe.boxes[2] = std::string(ListTexts(Catalogue::ColourScheme)[3]);
  recipe.boxes[6] = "2";
  recipe.boxes[7] = "1.5";
  recipe.increment1 = 0.7f;
  recipe.increment2 = 0.013f;
  recipe.seed = 99;
  recipe.startDraws = 5;
  recipe.passes = passes;
  return recipe;
}

// The picture the recipe of this PNG draws when rendered alone.
QImage RenderedAlone(const QString& png) {
  const RecipeReadResult read = ReadPictureRecipe(png);
  EXPECT_TRUE(read.has_value()) << read.error().reason.toStdString();
  const RecipeParseResult parsed = ReadRecipe(read.value_or(QByteArray()).toStdString());
  EXPECT_TRUE(parsed) << parsed.error();
  if (!parsed) return {};
  QImage image = BlankPicture(*parsed);
  RenderFigure(*parsed, parsed->passes, image);
  return image;
}

QImage ReadPng(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

class AnimationRender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
};

// For a sweep of every kind of setting: each frame written equals the
// single render of the recipe it carries, and the same frames come out
// byte for byte on one thread and on four.
TEST_F(AnimationRender, EveryFrameIsTheSingleRenderOfItsOwnRecipe) {
  const std::vector<Sweep> sweeps = {
      {AnimatedSetting::Increment1, 0.5, 0.9}, {AnimatedSetting::Increment2, 0.01, 0.02},
      {AnimatedSetting::ZoomX, 5, 20},         {AnimatedSetting::ZoomY, 20, -20},
      {AnimatedSetting::CentreX, 10, 40},      {AnimatedSetting::CentreY, 30.5, 5},
      {AnimatedSetting::ScatterX, 0, 6},       {AnimatedSetting::ScatterY, 4, 0},
      {AnimatedSetting::StartC1, 10, 300},     {AnimatedSetting::StartC2, 90, -90},
      {AnimatedSetting::Passes, 0, 4000},
  };
  for (const Sweep& sweep : sweeps) {
    SCOPED_TRACE(std::string(NameOf(sweep.setting)));
    std::vector<QByteArray> firstRun;
    for (const unsigned threads : {1u, 4u}) {
      const QString folder =
          Path(QStringLiteral("%1-%2")
                   .arg(QString::fromLatin1(NameOf(sweep.setting).data(),
                                            qsizetype(NameOf(sweep.setting).size())))
                   .arg(threads));
      ASSERT_TRUE(QDir().mkpath(folder));
      AnimationJob job;
      job.base = SmallRecipe();
      job.animation = {{sweep}, 5, false, Easing::Linear};
      job.format = MovieFormat::Frames;
      job.output = folder + QStringLiteral("/f-%02d.png");
      job.last = 4;
      job.threads = threads;
      ASSERT_EQ(RunAnimationJob(job).error_or(""), "");
      std::vector<QByteArray> files;
      for (int k = 0; k < 5; ++k) {
        const QString name = folder + QStringLiteral("/f-%1.png").arg(k, 2, 10, QLatin1Char('0'));
        const QImage frame = ReadPng(name);
        ASSERT_FALSE(frame.isNull()) << name.toStdString();
        EXPECT_EQ(frame, RenderedAlone(name)) << k;
        EXPECT_EQ(frame, RenderAnimationFrame(job.base, job.animation, k).image) << k;
        files.push_back(test::ReadAll(name));
      }
      // Frames differ: the sweep moves the figure.
      EXPECT_NE(ReadPng(folder + QStringLiteral("/f-00.png")),
                ReadPng(folder + QStringLiteral("/f-04.png")));
      if (firstRun.empty()) {
        firstRun = files;
      } else {
        EXPECT_EQ(files, firstRun);
      }
    }
  }
}

// Counting the pixels that two frames differ in.
int Differing(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  }
  return count;
}

// A loop of start-c2 over a whole turn: every step between neighbours is
// the same, also from the last frame to the first again, and the frame
// after the last is the first. Without --loop the last frame repeats the
// first, the stutter a loop avoids.
TEST_F(AnimationRender, ALoopOfACountersStartClosesWithoutAJump) {
  Recipe base = SmallRecipe(20000);
  base.boxes[6] = "0";  // no scatter: a steady figure
  base.boxes[7] = "0";
  base.increment1 = 0.01f;
  base.increment2 = 0.001f;
  const Sweep turn{AnimatedSetting::StartC2, 0, 360};
  const Animation loop{{turn}, 8, true, Easing::Linear};
  std::vector<float> starts;
  std::vector<QImage> frames;
  for (std::uint32_t k = 0; k <= 8; ++k) {
    starts.push_back(FrameRecipe(base, loop, k).startC2);
    frames.push_back(RenderAnimationFrame(base, loop, k).image);
  }
  for (std::uint32_t k = 0; k < 8; ++k) {
    const float step = std::fmod(starts[k + 1] - starts[k] + 360.0f, 360.0f);
    EXPECT_EQ(step, 45.0f) << k;
  }
  EXPECT_EQ(starts[8], starts[0]);
  EXPECT_EQ(frames[8], frames[0]);
  // In pixels the step from the last frame back to the first is one of the
  // others: as many pixels change as between some two neighbours.
  int fewest = std::numeric_limits<int>::max();
  int most = 0;
  for (std::uint32_t k = 0; k + 1 < 8; ++k) {
    const int differing = Differing(frames[k], frames[k + 1]);
    fewest = std::min(fewest, differing);
    most = std::max(most, differing);
  }
  EXPECT_GT(fewest, 0);
  const int back = Differing(frames[7], frames[0]);
  EXPECT_GE(back, fewest);
  EXPECT_LE(back, most);

  const Animation plain{{turn}, 8, false, Easing::Linear};
  EXPECT_EQ(RenderAnimationFrame(base, plain, 7).image, frames[0]);
}

TEST_F(AnimationRender, ARangeOfFramesIsTheSameAsThoseFramesOfTheWhole) {
  AnimationJob whole;
  whole.base = SmallRecipe();
  whole.animation = {{{AnimatedSetting::StartC1, 0, 360}}, 6, true, Easing::Sine};
  whole.output = Path(QStringLiteral("whole-%d.png"));
  whole.last = 5;
  whole.threads = 3;
  ASSERT_EQ(RunAnimationJob(whole).error_or(""), "");
  for (const auto& [first, last] : {std::pair(0u, 1u), std::pair(2u, 5u)}) {
    AnimationJob part = whole;
    part.output = Path(QStringLiteral("part-%d.png"));
    part.first = first;
    part.last = last;
    part.threads = 2;
    ASSERT_EQ(RunAnimationJob(part).error_or(""), "");
  }
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("part-%1.png").arg(k))),
              test::ReadAll(Path(QStringLiteral("whole-%1.png").arg(k))))
        << k;
  }
  EXPECT_EQ(test::Entries(dir_.path()).size(), 12);
}

#ifdef KRESMAR_HAVE_VIDEO

// Every frame of a video decoded to 32-bit pixels.
std::vector<QImage> DecodeVideo(const QString& path) {
  std::vector<QImage> frames;
  AVFormatContext* format = nullptr;
  const std::string url = FfmpegPath(QFile::encodeName(path).toStdString());
  if (avformat_open_input(&format, url.c_str(), nullptr, nullptr) < 0) return frames;
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* decoder = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, format->streams[index]->codecpar);
  avcodec_open2(codec, decoder, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  const auto take = [&] {
    while (avcodec_receive_frame(codec, frame) >= 0) {
      QImage image(frame->width, frame->height, QImage::Format_RGB32);
      scaler = sws_getCachedContext(
          scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
          frame->width, frame->height, AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr);
      sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_ITU709), 0,
                               sws_getCoefficients(SWS_CS_ITU709), 1, 0, 1 << 16, 1 << 16);
      uint8_t* planes[1] = {image.bits()};
      const int strides[1] = {static_cast<int>(image.bytesPerLine())};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
      frames.push_back(image);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    take();
  }
  avcodec_send_packet(codec, nullptr);
  take();
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return frames;
}

// How far apart two pictures are: the mean difference per channel.
double Distance(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (3.0 * a.width() * a.height());
}

// A figure that fills its small picture, moving a lot from frame to frame.
Recipe VideoRecipe() {
  Recipe recipe = SmallRecipe(6000);
  recipe.pictureWidth = 64;
  recipe.pictureHeight = 48;
  recipe.centreX = 32;
  recipe.centreY = 24;
  recipe.boxes[6] = "0";
  recipe.boxes[7] = "0";
  return recipe;
}

// Each decoded frame is nearer to its own drawn frame than to any other:
// the frames are all there, in their order.
void ExpectFramesInOrder(const std::vector<QImage>& decoded, const std::vector<QImage>& drawn) {
  ASSERT_EQ(decoded.size(), drawn.size());
  for (std::size_t k = 0; k < decoded.size(); ++k) {
    ASSERT_EQ(decoded[k].size(), drawn[k].size());
    const double own = Distance(decoded[k], drawn[k]);
    for (std::size_t other = 0; other < drawn.size(); ++other) {
      if (other != k) {
        EXPECT_LT(own, Distance(decoded[k], drawn[other])) << k << " " << other;
      }
    }
  }
}

TEST_F(AnimationRender, VideosHoldTheFramesInOrderWithTheRecipeOfTheFirst) {
  struct Case {
    MovieFormat format;
    QString name;
    std::string codec;
  };
  AnimationJob job;
  job.base = VideoRecipe();
  job.animation = {{{AnimatedSetting::ZoomX, 10, 30}, {AnimatedSetting::StartC1, 0, 360}},
                   6,
                   true,
                   Easing::Linear};
  job.last = 5;
  job.threads = 4;
  job.fps = 12;
  std::vector<QImage> drawn;
  for (std::uint32_t k = 0; k < 6; ++k) {
    drawn.push_back(RenderAnimationFrame(job.base, job.animation, k).image);
  }
  for (const Case& c : {Case{MovieFormat::Mp4, QStringLiteral("film.mp4"), "h264"},
                        Case{MovieFormat::WebM, QStringLiteral("film.webm"), "vp9"},
                        Case{MovieFormat::Gif, QStringLiteral("film.gif"), "gif"}}) {
    SCOPED_TRACE(c.codec);
    job.format = c.format;
    job.output = Path(c.name);
    ASSERT_EQ(RunAnimationJob(job).error_or(""), "");
    const auto facts = ReadVideoFacts(QFile::encodeName(job.output).toStdString());
    ASSERT_TRUE(facts) << facts.error();
    EXPECT_EQ(facts->codec, c.codec);
    EXPECT_EQ(facts->frames, 6);
    EXPECT_EQ(facts->width, 64);
    EXPECT_EQ(facts->height, 48);
    // A GIF counts time in hundredths of a second.
    EXPECT_NEAR(facts->fps, 12, c.format == MovieFormat::Gif ? 0.5 : 1e-9);
    ExpectFramesInOrder(DecodeVideo(job.output), drawn);

    // The recipe in the comment draws the first frame again, and carries
    // the whole animation.
    ASSERT_TRUE(facts->comment);
    const RecipeParseResult recipe = ReadRecipe(*facts->comment);
    ASSERT_TRUE(recipe) << recipe.error();
    QImage again = BlankPicture(*recipe);
    RenderFigure(*recipe, recipe->passes, again);
    EXPECT_EQ(again, drawn[0]);
    const auto read = ReadVideoRecipe(job.output);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, *facts->comment);
    // The same from the whole file in memory, as from a pipe.
    const QByteArray bytes = test::ReadAll(job.output);
    EXPECT_EQ(ReadVideoRecipeInMemory(std::string_view(bytes.constData(), bytes.size()))
                  .value_or("(none)"),
              *read);
    EXPECT_EQ(ReadAnimationLines(*read).value_or(AnimationLines{}).animation, job.animation);
  }
  // The random colours of this figure are more than a GIF's 256: the
  // palette chosen for them keeps each frame close.
  const std::vector<QImage> gif = DecodeVideo(Path(QStringLiteral("film.gif")));
  ASSERT_EQ(gif.size(), 6u);
  for (std::size_t k = 0; k < gif.size(); ++k) EXPECT_LT(Distance(gif[k], drawn[k]), 3) << k;
  EXPECT_EQ(test::Entries(dir_.path()).size(), 3);
}

// MP4 and WebM at full colour (4:4:4) keep single points' colours closer
// than 4:2:0 does, and lossless ones give the drawn pixels back exactly; an
// MP4 in 4:2:0 of an odd width is one column wider.
TEST_F(AnimationRender, FullAndExactColoursKeepThePointsColours) {
  AnimationJob job;
  job.base = VideoRecipe();
  job.base.pictureWidth = 65;  // odd
  job.animation = {{{AnimatedSetting::ZoomX, 10, 30}}, 3, false, Easing::Linear};
  job.last = 2;
  job.threads = 2;
  std::vector<QImage> drawn;
  for (std::uint32_t k = 0; k < 3; ++k) {
    drawn.push_back(RenderAnimationFrame(job.base, job.animation, k).image);
  }
  const struct {
    MovieFormat format;
    VideoColour colour;
    const char* pixels;
    int width;
  } cases[] = {
      {MovieFormat::Mp4, VideoColour::Subsampled, "yuv420p", 66},
      {MovieFormat::Mp4, VideoColour::Full, "yuv444p", 65},
      {MovieFormat::Mp4, VideoColour::Lossless, "gbrp", 65},
      {MovieFormat::WebM, VideoColour::Subsampled, "yuv420p", 65},
      {MovieFormat::WebM, VideoColour::Full, "yuv444p", 65},
      {MovieFormat::WebM, VideoColour::Lossless, "gbrp", 65},
  };
  double subsampled = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixels);
    job.format = c.format;
    job.colour = c.colour;
    job.output =
        Path(c.format == MovieFormat::Mp4 ? QStringLiteral("c.mp4") : QStringLiteral("c.webm"));
    ASSERT_EQ(RunAnimationJob(job).error_or(""), "");
    const auto facts = ReadVideoFacts(QFile::encodeName(job.output).toStdString());
    ASSERT_TRUE(facts) << facts.error();
    EXPECT_EQ(facts->pixels, c.pixels);
    EXPECT_EQ(facts->width, c.width);
    EXPECT_EQ(facts->height, 48);
    const std::vector<QImage> decoded = DecodeVideo(job.output);
    ASSERT_EQ(decoded.size(), 3u);
    double distance = 0;
    for (std::size_t k = 0; k < decoded.size(); ++k) {
      const QImage picture = decoded[k].copy(0, 0, 65, 48);
      if (c.colour == VideoColour::Lossless) {
        EXPECT_EQ(picture, drawn[k]) << k;
      }
      distance += Distance(picture, drawn[k]);
    }
    if (c.colour == VideoColour::Subsampled) subsampled = distance;
    if (c.colour == VideoColour::Full) {
      EXPECT_LT(distance, subsampled);
    }
  }
}

// A video's comment is held to what a recipe in a picture or a text is:
// UTF-8 and at most kMaxRecipeBytes; one that is not is refused.
TEST_F(AnimationRender, AVideoCommentThatIsNoRecipeTextIsRefused) {
  const std::string recipe = WriteRecipe(VideoRecipe());
  const struct {
    std::string comment;
    const char* reason;
  } cases[] = {
      {recipe + "Note \"\xff\xfe\"\n", "UTF-8"},
      {recipe + std::string(static_cast<std::size_t>(kMaxRecipeBytes), '#'), "delší"},
  };
  std::vector<std::uint32_t> pixels(16 * 16, 0xff336699u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const QString name = Path(QStringLiteral("c.mp4"));
    VideoSettings settings;
    settings.width = 16;
    settings.height = 16;
    settings.comment = c.comment;
    auto writer = VideoWriter::Open(QFile::encodeName(name).toStdString(), settings);
    ASSERT_TRUE(writer) << writer.error();
    ASSERT_TRUE((*writer)->Write({reinterpret_cast<const std::uint8_t*>(pixels.data()), 64}));
    ASSERT_TRUE((*writer)->Finish());
    const auto read = ReadVideoRecipe(name);
    ASSERT_FALSE(read.has_value());
    EXPECT_NE(read.error().find(c.reason), std::string::npos) << read.error();
  }
}

// The frames in flight are held to the job's memory: fewer workers when
// they would take more, a refusal when not one fits; the frames are the
// same from any number of workers.
TEST_F(AnimationRender, FramesInFlightAreHeldToTheMemoryLimit) {
  AnimationJob job;
  job.base = VideoRecipe();  // 64 x 48
  job.animation = {{{AnimatedSetting::ZoomX, 10, 30}}, 12, false, Easing::Linear};
  job.last = 11;
  job.threads = 8;
  job.output = Path(QStringLiteral("all-%02d.png"));
  constexpr std::uint64_t kFrame = 64 * 48 * 4;
  // A worker: its thread, the frame it draws and two waiting.
  constexpr std::uint64_t kWorker = (4ULL << 20) + 3 * kFrame;
  const struct {
    MovieFormat format;
    std::uint64_t limit;
    unsigned workers;  // 0: refused
  } cases[] = {
      {MovieFormat::Frames, 1ULL << 40, 8},
      {MovieFormat::Frames, 3 * kWorker + kWorker / 2, 3},
      {MovieFormat::Frames, kWorker, 1},
      {MovieFormat::Frames, kWorker - 1, 0},
      // The encoder's frames come first.
      {MovieFormat::Mp4, 2 * kWorker + 60 * 64 * 48 * 3 / 2, 2},
      {MovieFormat::Mp4, kWorker, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "limit " << c.limit);
    job.format = c.format;
    job.memoryLimit = c.limit;
    const Result<unsigned> workers = FrameWorkers(job);
    if (c.workers == 0) {
      ASSERT_FALSE(workers.has_value());
      EXPECT_NE(workers.error().find("paměti"), std::string::npos) << workers.error();
    } else {
      EXPECT_EQ(workers.value_or(0), c.workers);
    }
  }
  job.format = MovieFormat::Frames;
  job.memoryLimit = 1ULL << 40;
  ASSERT_EQ(RunAnimationJob(job).error_or(""), "");
  job.output = Path(QStringLiteral("one-%02d.png"));
  job.memoryLimit = kWorker;
  ASSERT_EQ(RunAnimationJob(job).error_or(""), "");
  for (std::uint32_t k = 0; k < 12; ++k) {
    const QString name = QStringLiteral("%1.png").arg(k, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("one-") + name)),
              test::ReadAll(Path(QStringLiteral("all-") + name)))
        << k;
  }
  job.memoryLimit = kWorker - 1;
  EXPECT_NE(RunAnimationJob(job).error_or("").find("paměti"), std::string::npos);
}

TEST_F(AnimationRender, PngFramesPutTogetherMakeTheSameFilm) {
  AnimationJob job;
  job.base = VideoRecipe();
  job.animation = {{{AnimatedSetting::ZoomY, 5, 30}}, 5, false, Easing::Sine};
  job.output = Path(QStringLiteral("f-%03d.png"));
  job.first = 1;  // frames 1 to 4 only, as one machine of several would
  job.last = 4;
  job.threads = 2;
  ASSERT_EQ(RunAnimationJob(job).error_or(""), "");
  const QString film = Path(QStringLiteral("film.mp4"));
  ASSERT_EQ(EncodeFrames(job.output, film, MovieFormat::Mp4, 25, 90).error_or(""), "");
  const auto facts = ReadVideoFacts(QFile::encodeName(film).toStdString());
  ASSERT_TRUE(facts) << facts.error();
  EXPECT_EQ(facts->frames, 4);
  EXPECT_EQ(facts->fps, 25);
  ASSERT_TRUE(facts->comment);
  EXPECT_EQ(QByteArray::fromStdString(*facts->comment),
            ReadPictureRecipe(Path(QStringLiteral("f-001.png"))).value_or(QByteArray()));
  std::vector<QImage> drawn;
  for (int k = 1; k <= 4; ++k)
    drawn.push_back(ReadPng(Path(QStringLiteral("f-%1.png").arg(k, 3, 10, QLatin1Char('0')))));
  ExpectFramesInOrder(DecodeVideo(film), drawn);

  // A gap, a stranger among the frames, or none at all: refused, no film.
  const QString again = Path(QStringLiteral("again.mp4"));
  ASSERT_TRUE(QFile::rename(Path(QStringLiteral("f-003.png")), Path(QStringLiteral("g-003.png"))));
  EXPECT_NE(
      EncodeFrames(job.output, again, MovieFormat::Mp4, 25, 90).error_or("").find("f-003.png"),
      std::string::npos);
  ASSERT_TRUE(QFile::rename(Path(QStringLiteral("g-003.png")), Path(QStringLiteral("f-003.png"))));
  AnimationJob other = job;
  other.animation.sweeps[0].to = 31;
  other.first = other.last = 4;
  ASSERT_EQ(RunAnimationJob(other).error_or(""), "");
  EXPECT_NE(
      EncodeFrames(job.output, again, MovieFormat::Mp4, 25, 90).error_or("").find("jiné animaci"),
      std::string::npos);
  EXPECT_NE(EncodeFrames(Path(QStringLiteral("none-%d.png")), again, MovieFormat::Gif, 25, 90)
                .error_or(""),
            "");
  EXPECT_FALSE(QFile::exists(again));
}

// A video that cannot be written leaves nothing under its name and no
// temporary file: a size H.264 cannot take, a missing folder, a full disk.
TEST_F(AnimationRender, AFailedVideoLeavesNoFileBehind) {
  AnimationJob job;
  job.base = VideoRecipe();
  job.animation = {{{AnimatedSetting::ZoomX, 10, 30}}, 30, false, Easing::Linear};
  job.last = 29;
  job.threads = 2;
  job.format = MovieFormat::Mp4;

  job.base.pictureWidth = 16386;
  job.output = Path(QStringLiteral("wide.mp4"));
  EXPECT_NE(RunAnimationJob(job).error_or("").find("16384"), std::string::npos);
  job.base.pictureWidth = 64;

  job.output = Path(QStringLiteral("none/film.mp4"));
  EXPECT_NE(RunAnimationJob(job).error_or(""), "");

  QFile old(Path(QStringLiteral("old.webm")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older film");
  old.close();
#if defined(__linux__)
  {
    test::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Ok());
    job.format = MovieFormat::WebM;
    job.output = Path(QStringLiteral("old.webm"));
    job.quality = 100;
    const std::string error = RunAnimationJob(job).error_or("");
    EXPECT_NE(error.find("nelze zapsat"), std::string::npos) << error;
  }
  EXPECT_EQ(test::ReadAll(Path(QStringLiteral("old.webm"))), QByteArray("an older film"));
#endif
  EXPECT_EQ(test::Entries(dir_.path()), QStringList{QStringLiteral("old.webm")});
}

#if defined(__linux__)
// A pipe or a device under the video's name is refused and stays; a link to
// a file has its file replaced and stays a link.
TEST_F(AnimationRender, AVideoReplacesOnlyAFileOrTheFileALinkNames) {
  AnimationJob job;
  job.base = VideoRecipe();
  job.animation = {{{AnimatedSetting::ZoomX, 10, 30}}, 3, false, Easing::Linear};
  job.last = 2;
  job.format = MovieFormat::Mp4;
  const QString pipe = Path(QStringLiteral("pipe.mp4"));
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  job.output = pipe;
  EXPECT_NE(RunAnimationJob(job).error_or("").find("není obyčejný soubor"), std::string::npos);
  job.output = QStringLiteral("/dev/null");
  EXPECT_NE(RunAnimationJob(job).error_or("").find("není obyčejný soubor"), std::string::npos);
  EXPECT_EQ(QFileInfo(pipe).isFile(), false);
  EXPECT_TRUE(QFileInfo::exists(pipe));

  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("films")));
  const QString target = Path(QStringLiteral("films/film.mp4"));
  ASSERT_TRUE(test::WriteAll(target, "old"));
  const QString link = Path(QStringLiteral("link.mp4"));
  ASSERT_TRUE(QFile::link(target, link));
  job.output = link;
  ASSERT_EQ(RunAnimationJob(job).error_or(""), "");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  const auto facts = ReadVideoFacts(QFile::encodeName(target).toStdString());
  ASSERT_TRUE(facts) << facts.error();
  EXPECT_EQ(facts->frames, 3);
  EXPECT_EQ(test::Entries(Path(QStringLiteral("films"))), QStringList{QStringLiteral("film.mp4")});
}
#endif

#endif  // KRESMAR_HAVE_VIDEO

}  // namespace
}  // namespace kresmar
