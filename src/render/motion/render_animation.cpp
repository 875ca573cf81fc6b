#include "render/render_animation.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "canvas/picture_file.h"
#include "canvas/pixel_rules.h"
#include "canvas/png_check.h"
#include "render/container_sniffer.h"
#include "render/density.h"
#include "render/frame_scheduler.h"
#include "render/memory_limit.h"
#include "render/render_figure.h"

#ifdef KRESMAR_HAVE_VIDEO
#include "render/gif_palette.h"
#include "render/video_probe.h"
#include "render/video_writer.h"
#endif

namespace kresmar {

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }
std::string Quoted(const QString& text) { return "„" + Utf8(text) + "“"; }

// How many frames each worker may have drawn ahead of the writer.
constexpr std::size_t kFramesPerWorker = 2;

#ifdef KRESMAR_HAVE_VIDEO
std::filesystem::path FilePath(const QString& name) {
#ifdef _WIN32
  return std::filesystem::path(name.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

VideoKind KindOf(MovieFormat format) {
  switch (format) {
    case MovieFormat::WebM:
      return VideoKind::WebM;
    case MovieFormat::Gif:
      return VideoKind::Gif;
    default:
      return VideoKind::Mp4;
  }
}

VideoFrame FrameOf(const QImage& image) {
  return {image.constBits(), static_cast<std::ptrdiff_t>(image.bytesPerLine())};
}

// Writes frames as they come into a video opened at the first of them,
// whose size and recipe it takes; a GIF's palette must be known by then.
class VideoSink {
 public:
  VideoSink(const QString& output, MovieFormat format, int fps, int quality, int threads,
            VideoColour colour)
      : output_(output),
        format_(format),
        fps_(fps),
        quality_(quality),
        threads_(threads),
        colour_(colour) {}

  void SetPalette(std::vector<std::uint32_t> palette) { palette_ = std::move(palette); }

  Result<void> Add(const QImage& image, const std::string& recipe) {
    if (!writer_) {
      VideoSettings settings;
      settings.kind = KindOf(format_);
      settings.width = image.width();
      settings.height = image.height();
      settings.fps = fps_;
      settings.quality = quality_;
      settings.comment = recipe;
      settings.palette = palette_;
      settings.threads = threads_;
      settings.colour = colour_;
      Result<std::unique_ptr<VideoWriter>> opened = VideoWriter::Open(FilePath(output_), settings);
      if (!opened) return Unexpected(std::move(opened).error());
      writer_ = std::move(*opened);
    }
    return writer_->Write(FrameOf(image));
  }

  Result<void> Finish() {
    if (!writer_) return Unexpected("Animace nemá žádný snímek.");
    return writer_->Finish();
  }

 private:
  QString output_;
  MovieFormat format_;
  int fps_;
  int quality_;
  int threads_;
  VideoColour colour_;
  std::vector<std::uint32_t> palette_;
  std::unique_ptr<VideoWriter> writer_;
};
#endif

// A frame pattern's name part around the number, for finding its files.
struct PatternParts {
  QString folder;
  std::string prefix;
  std::string suffix;
};

std::optional<PatternParts> SplitPattern(const QString& pattern) {
  const QFileInfo info(pattern);
  const std::string name = info.fileName().toStdString();
  if (!IsFramePattern(name)) return std::nullopt;
  PatternParts parts;
  // The folder with its %% read as %.
  parts.folder = QFileInfo(QString::fromStdString(FrameFileName(pattern.toStdString(), 0))).path();
  // The literal text of the name with %% read as %, before and after the
  // conversion.
  std::string* into = &parts.prefix;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') {
      *into += name[i];
    } else if (name[i + 1] == '%') {
      *into += '%';
      ++i;
    } else {
      while (name[i] != 'd') ++i;
      into = &parts.suffix;
    }
  }
  return parts;
}

// "<what> <frame> není dost paměti.", as a frame's failure.
std::runtime_error FrameShortOfMemory(const char* what, std::uint32_t frame) {
  return std::runtime_error(what + std::to_string(frame) + " není dost paměti.");
}

}  // namespace

RenderedFrame RenderAnimationFrame(const Recipe& base, const Animation& animation,
                                   std::uint32_t frame, const RenderSettings& settings) {
  const Recipe recipe = FrameRecipe(base, animation, frame);
  RenderedFrame rendered;
  if (recipe.densityStyle) {
    // In 8 bits a channel, as a video takes it and as the picture of the
    // frame's recipe is drawn alone.
    const DensitySettings density = DensitySettingsOf(recipe);
    try {
      const Result<DensityPicture> picture = RenderDensityPicture(recipe, recipe.passes, density);
      if (!picture) throw std::runtime_error(picture.error());
      rendered.image = EightBitPicture(picture->image);
      rendered.recipe = picture->drawn.recipe;
    } catch (const std::bad_alloc&) {
    }
    if (rendered.image.isNull()) {
      throw FrameShortOfMemory("Na snímek ", frame);
    }
    return rendered;
  }
  rendered.image = BlankPicture(recipe);
  if (rendered.image.isNull()) {
    throw FrameShortOfMemory("Na snímek ", frame);
  }
  try {
    rendered.recipe = RenderFigure(recipe, recipe.passes, rendered.image, {}, settings);
  } catch (const std::bad_alloc&) {
    throw FrameShortOfMemory("Na kreslení snímku ", frame);
  }
  return rendered;
}

std::string FrameRecipeText(const Recipe& drawn, const Animation& animation, std::uint32_t frame) {
  return WriteRecipe(drawn) + AnimationRecipeLines(animation, frame);
}

namespace {

// What a worker's thread takes besides its frame (its stack and allocator
// arena in use, the drawing's tables): about 2 MiB measured, with room.
constexpr std::uint64_t kWorkerBytes = 4ULL << 20;
// Frames of the encoder's own, in 4:2:0 (1.5 bytes a pixel): x264's
// look-ahead and references at the medium preset, libvpx's lag.
constexpr std::uint64_t kMp4EncoderFrames = 60;
constexpr std::uint64_t kWebMEncoderFrames = 30;

}  // namespace

Result<unsigned> FrameWorkers(const AnimationJob& job) {
  const std::uint32_t count = job.last - job.first + 1;
  const unsigned wanted = std::max(1u, std::min(job.threads, count));
  const int width = static_cast<int>(CanvasAreaSide(job.base.pictureWidth));
  const int height = static_cast<int>(CanvasAreaSide(job.base.pictureHeight));
  const std::uint64_t limit = job.memoryLimit != 0 ? job.memoryLimit : RenderMemoryLimit();
  const std::string what =
      "Snímek " + std::to_string(width) + " × " + std::to_string(height) + " bodů";
  // A frame drawn and the frames it may have waiting, 32-bit pixels each;
  // a density frame's buffer and pictures while it is drawn.
  const std::optional<std::uint64_t> picture = PictureBytes(width, height, 4);
  const std::optional<std::uint64_t> drawing =
      job.base.densityStyle
          ? DensityRenderBytes(width, height, static_cast<int>(job.base.densityStyle->supersample))
          : picture;
  if (!picture || !drawing) return Unexpected(MemoryProblem(what, std::nullopt, limit).error());
  const std::uint64_t perWorker = kWorkerBytes + *drawing + kFramesPerWorker * *picture;
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  std::uint64_t encoder = 0;
  if (job.format == MovieFormat::Mp4) encoder = kMp4EncoderFrames * pixels * 3 / 2;
  if (job.format == MovieFormat::WebM) encoder = kWebMEncoderFrames * pixels * 3 / 2;
  if (job.format == MovieFormat::Gif) encoder = 2 * *picture;
  const std::uint64_t one = perWorker + encoder;
  if (one > limit) return Unexpected(MemoryProblem(what + " animace", one, limit).error());
  return static_cast<unsigned>(std::min<std::uint64_t>(wanted, (limit - encoder) / perWorker));
}

namespace {

// RunAnimationJob's work. A frame that fails throws std::runtime_error (its
// own line); anything else it throws goes on to the caller.
Result<void> RunJob(const AnimationJob& job, const FrameProgress& progress) {
#ifdef KRESMAR_HAVE_VIDEO
  // What the video cannot take is refused before a frame is drawn.
  if (job.format != MovieFormat::Frames) {
    if (Result<void> checked = CheckVideoSettings(
            KindOf(job.format), static_cast<int>(CanvasAreaSide(job.base.pictureWidth)),
            static_cast<int>(CanvasAreaSide(job.base.pictureHeight)), job.fps);
        !checked) {
      return checked;
    }
  }
#endif
  const std::uint32_t count = job.last - job.first + 1;
  // Fewer workers when their frames would not fit the memory; each draws
  // on more threads then, to the same pictures.
  const Result<unsigned> fit = FrameWorkers(job);
  if (!fit) return Unexpected(fit.error());
  const unsigned workers = *fit;
  const std::size_t inFlight = kFramesPerWorker * workers;
  RenderSettings perFrame;
  perFrame.threads = std::max(1u, job.threads / workers);
  const auto render = [&](std::uint32_t frame) {
    return RenderAnimationFrame(job.base, job.animation, frame, perFrame);
  };
  std::uint64_t done = 0;
  const std::uint64_t total = job.format == MovieFormat::Gif ? 2ull * count : count;
  const auto tick = [&] {
    if (progress) progress(++done, total);
  };

  if (job.format == MovieFormat::Frames) {
    // The frames are saved here, in their order, each PNG compressed on
    // all the job's threads. The file's Qt objects are made on this thread
    // only: on a worker, the first Qt object also makes Qt's data for the
    // thread, and when memory runs out in the middle of that Qt cannot
    // unwind and the program crashes.
    RenderInOrder<RenderedFrame>(
        job.first, count, workers, inFlight, render,
        [&](std::uint32_t frame, RenderedFrame& rendered) {
          const QString name =
              QString::fromStdString(FrameFileName(job.output.toStdString(), frame));
          // The program's own encoder: its failures are reasons, where Qt's
          // writer prints libpng's as well.
          const PictureResult saved = SavePicture(
              rendered.image, name, PictureFormat::Png,
              QByteArray::fromStdString(FrameRecipeText(rendered.recipe, job.animation, frame)),
              kPictureDpi, kPngCompression, job.threads);
          if (!saved) throw std::runtime_error(Quoted(name) + ": " + Utf8(saved.error()));
          tick();
          return true;
        });
    return {};
  }

#ifdef KRESMAR_HAVE_VIDEO
  VideoSink sink(job.output, job.format, job.fps, job.quality, static_cast<int>(job.threads),
                 job.colour);
  // The first failure of a frame's writing, which ends the drawing.
  Result<void> written;
  if (job.format == MovieFormat::Gif) {
    // The palette is chosen from every frame first; the frames are drawn
    // again for the GIF itself, which keeps the memory to a few frames.
    std::unique_ptr<GifPalette> palette;
    RenderInOrder<RenderedFrame>(
        job.first, count, workers, inFlight, render, [&](std::uint32_t, RenderedFrame& rendered) {
          if (!palette) {
            Result<std::unique_ptr<GifPalette>> started =
                GifPalette::Start(rendered.image.width(), rendered.image.height());
            if (!started) {
              written = Unexpected(std::move(started).error());
              return false;
            }
            palette = std::move(*started);
          }
          written = palette->Add(FrameOf(rendered.image));
          if (!written) return false;
          tick();
          return true;
        });
    if (!written) return written;
    Result<std::vector<std::uint32_t>> colours = palette->Finish();
    if (!colours) return Unexpected(std::move(colours).error());
    sink.SetPalette(std::move(*colours));
  }
  RenderInOrder<RenderedFrame>(
      job.first, count, workers, inFlight, render,
      [&](std::uint32_t frame, RenderedFrame& rendered) {
        written = sink.Add(rendered.image, FrameRecipeText(rendered.recipe, job.animation, frame));
        if (!written) return false;
        tick();
        return true;
      });
  if (!written) return written;
  return sink.Finish();
#else
  return Unexpected(
      std::string("Tato sestava programu neumí zapsat video (byla sestavena bez knihoven FFmpeg); "
                  "snímky lze uložit jako PNG."));
#endif
}

}  // namespace

Result<void> RunAnimationJob(const AnimationJob& job, const FrameProgress& progress) {
  try {
    return RunJob(job, progress);
  } catch (const std::system_error&) {
    throw;
  } catch (const std::runtime_error& failed) {
    return Unexpected(std::string(failed.what()));
  }
}

Result<void> EncodeFrames(const QString& pattern, const QString& output, MovieFormat format,
                          int fps, int quality, const FrameProgress& progress, VideoColour colour) {
  const auto parts = SplitPattern(pattern);
  if (!parts) {
    return Unexpected("Název snímků " + Quoted(pattern) + " nemá číslo snímku v názvu souboru.");
  }
  // The frames there: names that the pattern gives for their own number.
  const std::string namePattern = QFileInfo(pattern).fileName().toStdString();
  std::vector<std::uint32_t> numbers;
  const QDir folder(parts->folder);
  for (const QString& entry : folder.entryList(QDir::Files)) {
    const std::string name = entry.toStdString();
    if (name.size() <= parts->prefix.size() + parts->suffix.size() ||
        !name.starts_with(parts->prefix) || !name.ends_with(parts->suffix)) {
      continue;
    }
    std::string digits = name.substr(parts->prefix.size(),
                                     name.size() - parts->prefix.size() - parts->suffix.size());
    digits.erase(0, digits.find_first_not_of(' '));
    std::uint32_t number = 0;
    if (digits.empty() || digits.size() > 7 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    number = static_cast<std::uint32_t>(std::stoul(digits));
    if (FrameFileName(namePattern, number) == name) numbers.push_back(number);
  }
  if (numbers.empty()) return Unexpected("Žádný snímek " + Quoted(pattern) + " nebyl nalezen.");
  std::sort(numbers.begin(), numbers.end());
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    if (numbers[i] != numbers[i - 1] + 1) {
      return Unexpected("Chybí snímek " +
                        Quoted(folder.filePath(QString::fromStdString(
                            FrameFileName(namePattern, numbers[i - 1] + 1)))) +
                        " (snímky jsou od " + std::to_string(numbers.front()) + " do " +
                        std::to_string(numbers.back()) + ").");
    }
  }

#ifdef KRESMAR_HAVE_VIDEO
  const auto nameOf = [&](std::uint32_t number) {
    return folder.filePath(QString::fromStdString(FrameFileName(namePattern, number)));
  };
  // Every frame must belong to the animation of the first.
  std::optional<Animation> animation;
  std::string recipe;
  const auto read = [&](std::uint32_t number, QImage& image) -> Result<void> {
    const QString name = nameOf(number);
    // libpng's warnings are no concern here; a failure is said below.
    const QuietQtLog quiet;
    // What libpng would report on standard error itself is told first.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
      return Unexpected(Quoted(name) + ": snímek nelze přečíst (" + Utf8(file.errorString()) +
                        ").");
    }
    QBuffer bytes;
    bytes.setData(file.readAll());
    bytes.open(QIODevice::ReadOnly);
    if (const Result<void> decodes = CheckPngForDecoding(bytes.data()); !decodes) {
      return Unexpected(Quoted(name) + ": snímek PNG je poškozený: " + decodes.error() + ".");
    }
    QImageReader reader(&bytes, "PNG");
    // Frames as large as the renderer draws: Qt's own cap on what a reader
    // allocates (128 MB) would refuse those of 5800 × 5800 and more.
    const QSize size = reader.size();
    if (size.width() > kCanvasMaxSide || size.height() > kCanvasMaxSide) {
      return Unexpected(Quoted(name) + ": snímek má víc než " + std::to_string(kCanvasMaxSide) +
                        " bodů na stranu.");
    }
    QImageReader::setAllocationLimit(0);
    image = reader.read();
    if (image.isNull()) {
      return Unexpected(Quoted(name) + ": snímek nelze přečíst (" + Utf8(reader.errorString()) +
                        ").");
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    const RecipeReadResult frameRecipe = ReadPictureRecipe(name);
    // A frame without a recipe, or whose animation lines are wrong, is of
    // no animation.
    std::optional<Animation> frameAnimation;
    if (frameRecipe) {
      const AnimationReadResult lines = ReadAnimationLines(frameRecipe->toStdString());
      if (lines) frameAnimation = lines->animation;
    }
    if (number == numbers.front()) {
      if (frameRecipe) recipe = frameRecipe->toStdString();
      animation = frameAnimation;
    } else if (frameAnimation != animation) {
      return Unexpected("Snímek " + Quoted(name) + " patří k jiné animaci než snímek " +
                        Quoted(nameOf(numbers.front())) + ".");
    }
    return {};
  };
  const auto otherSize = [&](std::uint32_t number) {
    return Unexpected("Snímek " + Quoted(nameOf(number)) + " má jinou velikost než první snímek.");
  };

  // What the video cannot take is refused before the frames are read.
  if (const QSize size = QImageReader(nameOf(numbers.front())).size(); size.isValid()) {
    if (Result<void> checked = CheckVideoSettings(KindOf(format), size.width(), size.height(), fps);
        !checked) {
      return checked;
    }
  }
  VideoSink sink(output, format, fps, quality, 0, colour);
  const std::uint64_t total = (format == MovieFormat::Gif ? 2 : 1) * numbers.size();
  std::uint64_t done = 0;
  QImage first;
  if (format == MovieFormat::Gif) {
    std::unique_ptr<GifPalette> palette;
    for (const std::uint32_t number : numbers) {
      QImage image;
      if (Result<void> frame = read(number, image); !frame) return frame;
      if (!palette) {
        Result<std::unique_ptr<GifPalette>> started =
            GifPalette::Start(image.width(), image.height());
        if (!started) return Unexpected(std::move(started).error());
        palette = std::move(*started);
        first = image;
      }
      if (image.size() != first.size()) return otherSize(number);
      if (Result<void> added = palette->Add(FrameOf(image)); !added) return added;
      if (progress) progress(++done, total);
    }
    Result<std::vector<std::uint32_t>> colours = palette->Finish();
    if (!colours) return Unexpected(std::move(colours).error());
    sink.SetPalette(std::move(*colours));
  }
  for (const std::uint32_t number : numbers) {
    QImage image;
    if (Result<void> frame = read(number, image); !frame) return frame;
    if (first.isNull()) first = image;
    if (image.size() != first.size()) return otherSize(number);
    if (Result<void> added = sink.Add(image, recipe); !added) return added;
    if (progress) progress(++done, total);
  }
  return sink.Finish();
#else
  (void)output;
  (void)format;
  (void)fps;
  (void)quality;
  (void)progress;
  return Unexpected(std::string(
      "Tato sestava programu neumí zapsat video (byla sestavena bez knihoven FFmpeg)."));
#endif
}

namespace {

#ifdef KRESMAR_HAVE_VIDEO
Result<std::string> RecipeOf(Result<VideoFacts> facts) {
  if (!facts) return Unexpected(std::move(facts).error());
  // The comment is held to what recipes in pictures and texts are held to.
  if (!facts->comment) return Unexpected("Video nemá recept.");
  if (facts->comment->size() > static_cast<std::size_t>(kMaxRecipeBytes)) {
    return Unexpected("Recept videa je delší než " + std::to_string(kMaxRecipeBytes) + " bajtů.");
  }
  if (!IsUtf8(QByteArray::fromStdString(*facts->comment))) {
    return Unexpected("Recept videa není text v UTF-8.");
  }
  return std::move(*facts->comment);
}
#else
Result<std::string> NoVideo() {
  return Unexpected(
      std::string("Tato sestava programu neumí číst video (byla sestavena bez knihoven FFmpeg)."));
}
#endif

}  // namespace

Result<std::string> ReadVideoRecipe(const QString& path) {
#ifdef KRESMAR_HAVE_VIDEO
  return RecipeOf(ReadVideoFacts(FilePath(path)));
#else
  (void)path;
  return NoVideo();
#endif
}

Result<std::string> ReadVideoRecipeInMemory(std::string_view bytes) {
#ifdef KRESMAR_HAVE_VIDEO
  return RecipeOf(ReadVideoFactsInMemory(bytes));
#else
  (void)bytes;
  return NoVideo();
#endif
}

bool IsVideoFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(static_cast<qint64>(kSniffBytes));
  return IsVideo(SniffContainer(std::string_view(head.constData(), head.size())));
}

}  // namespace kresmar
