// kresmar-render: draws a figure without a window and saves it as PNG (with
// its recipe) or BMP.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define KRESMAR_ISATTY(fd) _isatty(fd)
#define KRESMAR_FILENO(f) _fileno(f)
#else
#include <unistd.h>
#define KRESMAR_ISATTY(fd) isatty(fd)
#define KRESMAR_FILENO(f) fileno(f)
#endif

#include "canvas/picture_file.h"
#include "canvas/pixel_rules.h"
#include "engine/recipe.h"
#include "platform/interrupt_cleanup.h"
#include "platform/machine.h"
#include "platform/system_file.h"
#include "png_check.h"
#include "recipe_input.h"
#include "render/animation.h"
#include "render/density.h"
#include "render/explore_run.h"
#include "render/memory_limit.h"
#include "render/plot_figure.h"
#include "render/render_animation.h"
#include "render/render_figure.h"
#include "render/render_options.h"

namespace kresmar {
namespace {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// The start of the message for a recipe whose picture has a side beyond the
// largest.
std::string RecipeTooLarge() {
  return "Obrázek receptu je příliš velký (nejvýše " + std::to_string(kCanvasMaxSide) +
         " bodů na stranu)";
}

// The resolution written into the picture: --dpi, else that of a print,
// else the window's.
int PrintDpi(const RenderOptions& options) {
  return options.dpi.value_or(options.print ? kDefaultPrintDpi : kPictureDpi);
}

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "kresmar-render: %s\n", message.c_str());
  return status;
}

std::string Utf8(const QString& text) { return text.toStdString(); }
std::string Quoted(const QString& text) { return "„" + Utf8(text) + "“"; }
// A file name in a message: its bytes as the system gave them, so that the
// terminal shows it as it shows the file.
std::string QuotedName(const std::string& name) { return "„" + name + "“"; }
FileName NameOf(const std::string& name) {
  return FileName::FromSystem(QByteArray::fromStdString(name));
}

// A warning: one line on standard error, unless --quiet.
void Warn(const RenderOptions& options, const std::string& message) {
  if (!options.quiet) std::fprintf(stderr, "kresmar-render: varování: %s\n", message.c_str());
}

// A bar on standard error once a render has taken a second, and only when
// standard error is a terminal and the user did not ask for quiet. It shows
// the share done and the time left, reckoned from the start of the render.
class ProgressBar {
 public:
  ProgressBar(std::uint64_t total, bool quiet)
      : total_(total), shown_(!quiet && KRESMAR_ISATTY(KRESMAR_FILENO(stderr)) != 0) {}
  ~ProgressBar() {
    if (drawn_) {
      std::fputs("\n", stderr);
      MarkLineOpen(false);
    }
  }

  void Update(std::uint64_t done, std::uint64_t total) {
    total_ = total;
    Update(done);
  }

  void Update(std::uint64_t done) {
    if (!shown_ || total_ == 0) return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::seconds(1)) return;
    if (drawn_ && now - last_ < std::chrono::milliseconds(100) && done < total_) return;
    last_ = now;
    drawn_ = true;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // Blanks after the line clear a longer one before it.
    std::fprintf(stderr, "\r%s   ", ProgressLine(done, total_, elapsed).c_str());
    std::fflush(stderr);
    // A signal now ends the line before its message.
    MarkLineOpen(true);
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::uint64_t total_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_;
};

// Whether the output can be written: its folder exists and takes a new file,
// and the name itself is no folder. A success when it can, else why not. A
// device or a pipe is written into as it is.
Result<void> CheckOutput(const std::string& output) {
  const FileName name = NameOf(output);
  // A folder takes names of at most 255 bytes; a longer one is said to be
  // the name's fault, not the folder's.
  constexpr std::size_t kLongestName = 255;
  const std::size_t slash = output.find_last_of("/\\");
  if (output.size() - (slash == std::string::npos ? 0 : slash + 1) > kLongestName) {
    return Unexpected("Název souboru " + QuotedName(output) + " je delší než " +
                      std::to_string(kLongestName) + " bajtů.");
  }
  switch (KindOfTarget(name)) {
    case TargetKind::Folder:
      return Unexpected("Výstup " + QuotedName(output) + " je složka.");
    case TargetKind::NoFolder:
      return Unexpected("Složka " + Quoted(QDir::toNativeSeparators(FolderOf(name))) +
                        " neexistuje.");
    case TargetKind::Special:
      return {};
    case TargetKind::NewOrRegular:
      break;
  }
  if (const Result<void, QString> probed = ProbeFolder(name); !probed) {
    return Unexpected("Do složky " + Quoted(QDir::toNativeSeparators(FolderOf(name))) +
                      " nelze zapisovat: " + Utf8(probed.error()));
  }
  return {};
}

Result<void> CheckOutput(const QString& output) {
  return CheckOutput(FileName::FromText(output).Bytes().toStdString());
}

// The recipe of a picture file, and the animation the recipe is of.
struct LoadedRecipe {
  Recipe recipe;
  std::optional<Animation> animation;
};

// The recipe of an SVG that kresmar-render wrote.
RecipeReadResult SvgRecipeOf(const std::string& svg) {
  const std::optional<std::string> recipe = plot::SvgRecipe(svg);
  if (!recipe) {
    return Unexpected(RecipeReadFailure{RecipeReadError::NoRecipe,
                                        QStringLiteral("SVG neobsahuje recept programu Kresmar.")});
  }
  return QByteArray::fromStdString(*recipe);
}

// "Recept z „NAME“: ", as a message about an input's recipe begins.
std::string RecipeFrom(const std::string& name) {
  return name == kStandardInput ? std::string("Recept ze standardního vstupu: ")
                                : "Recept z " + QuotedName(name) + ": ";
}

// The recipe text of a PNG, a video, an SVG or a recipe text file; with
// `pictureOnly`, of a PNG alone.
RecipeReadResult ReadAnyRecipe(const RecipeInput& input, bool pictureOnly) {
  if (input.container == Container::Svg && !pictureOnly) {
    return SvgRecipeOf(input.bytes.toStdString());
  }
  if (IsVideo(input.container) && !pictureOnly) {
    const Result<std::string> text = ReadVideoRecipeInMemory(
        std::string_view(input.bytes.constData(), static_cast<std::size_t>(input.bytes.size())));
    if (!text) {
      return Unexpected(
          RecipeReadFailure{RecipeReadError::NoRecipe, QString::fromStdString(text.error())});
    }
    return QByteArray::fromStdString(*text);
  }
  QBuffer buffer;
  buffer.setData(input.bytes);
  buffer.open(QIODevice::ReadOnly);
  return pictureOnly ? ReadPngRecipe(buffer) : ReadRecipeSource(buffer);
}

// The recipe of an input, or the line that says why there is none.
Result<LoadedRecipe> LoadRecipe(const std::string& name, const RecipeInput& input,
                                bool pictureOnly) {
  const auto refuse = [&](const std::string& reason) -> Result<LoadedRecipe> {
    return Unexpected(RecipeFrom(name) + reason);
  };
  const RecipeReadResult read = ReadAnyRecipe(input, pictureOnly);
  if (!read) return refuse(Utf8(read.error().reason));
  const std::string text = read->toStdString();
  RecipeParseResult parsed = ReadRecipe(text);
  if (!parsed) return refuse(parsed.error());
  AnimationReadResult lines = ReadAnimationLines(text);
  if (!lines) return refuse(lines.error());
  return LoadedRecipe{std::move(*parsed), std::move(lines->animation)};
}

// The same, the input read from its file (or standard input) first.
Result<LoadedRecipe> LoadRecipe(const std::string& name, bool pictureOnly) {
  const Result<RecipeInput> input = ReadRecipeInput(name);
  if (!input) return Unexpected(RecipeFrom(name) + input.error());
  return LoadRecipe(name, *input, pictureOnly);
}

// A recipe whose picture was drawn while settings changed describes the
// figure of the settings at the save, not that picture: a warning, or with
// --strict a failure. A success when the render may go on.
Result<void> CheckChanged(const Recipe& recipe, const std::string& name,
                          const RenderOptions& options) {
  if (!recipe.changed) return {};
  const std::string what = "Obrázek " + QuotedName(name) +
                           " nebyl nakreslen s jedním nastavením (Changed 1)";
  if (options.strict) return Unexpected(what + "; s volbou --strict se nekreslí.");
  Warn(options, what + "; kreslí se obrazec nastavení při uložení, ne ten obrázek.");
  return {};
}

// A recipe's own pass count beyond the longest cycle the renderer draws by
// itself: the user asks for it with --passes if that is meant.
Result<void> CheckRecipePasses(const Recipe& recipe) {
  // Passes given per pixel of a density picture were asked for as such.
  if (recipe.passes <= kCycleLimit || RecipePassesPerPixel(recipe)) return {};
  return Unexpected("Pole Passes receptu je " + std::to_string(recipe.passes) + ", víc než " +
                    std::to_string(kCycleLimit) +
                    " průchodů; tolik průchodů zadejte volbou --passes.");
}

std::string NoMemoryFor(const Recipe& recipe) {
  return "Na obrázek " +
         std::to_string(static_cast<long long>(CanvasAreaSide(recipe.pictureWidth))) + " × " +
         std::to_string(static_cast<long long>(CanvasAreaSide(recipe.pictureHeight))) +
         " bodů není dost paměti.";
}

// A picture drawn, and the recipe of what was drawn.
struct Drawing {
  QImage image;
  Recipe drawn;
};
// Why there is no picture: the exit status and the line.
struct Refusal {
  int status;
  std::string message;
};

// Draws the recipe's passes from its start into a new image in the
// recipe's style, 16 bits a channel when `deep`, else 8. A picture that
// would take more memory than a render may is refused before it is drawn.
Result<Drawing, Refusal> Draw(const Recipe& recipe, std::uint64_t passes,
                              const RenderOptions& options, bool deep) {
  Drawing result;
  const int width = static_cast<int>(CanvasAreaSide(recipe.pictureWidth));
  const int height = static_cast<int>(CanvasAreaSide(recipe.pictureHeight));
  const auto refuse = [](int status, std::string message) {
    return Unexpected(Refusal{status, std::move(message)});
  };
  ProgressBar bar(passes, options.quiet);
  const auto progress = [&](std::uint64_t done) { bar.Update(done); };
  if (recipe.densityStyle) {
    const RecipeDensityStyle& style = *recipe.densityStyle;
    DensitySettings settings;
    settings.supersample = style.supersample;
    settings.look.gamma = style.gamma;
    settings.look.brightness = style.brightness;
    settings.threads = options.threads ? *options.threads : UsableCores();
    if (Result<void> fits =
            DensityMemoryProblem(width, height, settings.supersample, RenderMemoryLimit());
        !fits) {
      return refuse(kBadUsage, std::move(fits).error());
    }
    if (const auto warning = IncompleteFigureWarning(recipe, passes)) Warn(options, *warning);
    Result<DensityPicture> picture = RenderDensityPicture(recipe, passes, settings, progress);
    if (!picture) return refuse(kBadUsage, std::move(picture).error());
    result.image = deep ? picture->image : EightBitPicture(picture->image);
    if (result.image.isNull()) {
      return refuse(kBadUsage,
                    DensityMemoryProblem(width, height, settings.supersample, 0).error());
    }
    result.drawn = picture->drawn.recipe;
    return result;
  }
  // The picture, and its copy at 16 bits.
  if (Result<void> fits = MemoryProblem(
          "Obrázek " + std::to_string(width) + " × " + std::to_string(height) + " bodů",
          PictureBytes(width, height, deep ? 12 : 4), RenderMemoryLimit());
      !fits) {
    return refuse(kBadUsage, std::move(fits).error());
  }
  QImage image = BlankPicture(recipe);
  if (image.isNull()) return refuse(kFailed, NoMemoryFor(recipe));
  RenderSettings threads;
  threads.threads = options.threads ? *options.threads : UsableCores();
  result.drawn = RenderFigure(recipe, passes, image, progress, threads);
  // 16 bits a channel: each 8-bit value times 257, exactly.
  result.image = deep ? DeepPicture(image, threads.threads) : image;
  if (result.image.isNull()) return refuse(kFailed, NoMemoryFor(recipe));
  return result;
}

// --verify: the picture drawn again from its recipe against its own pixels.
// The time a plotter takes for `millimetres` at `speed` mm/s: "1:05:09".
std::string PlotTime(double millimetres, double speed) {
  const double seconds = std::round(millimetres / speed);
  if (!(seconds < 1e9)) return "přes 30 let";
  const auto whole = static_cast<long long>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

// Metres with two decimals, a point whatever the locale.
std::string Metres(double millimetres) {
  const long long centimetres = std::llround(millimetres / 10);
  char text[48];
  std::snprintf(text, sizeof text, "%lld.%02lld", centimetres / 100, centimetres % 100);
  return text;
}

// --verify of an SVG: the figure drawn again from its recipe and settings
// must give the file byte for byte.
int VerifySvg(const RenderOptions& options, const std::string& svg) {
  const std::string& name = *options.verifyPath;
  const std::string path = QuotedName(name);
  const RecipeReadResult read = SvgRecipeOf(svg);
  if (!read) return Fail(kFailed, "Recept z " + path + ": " + Utf8(read.error().reason));
  const RecipeParseResult recipe = ReadRecipe(read->toStdString());
  if (!recipe) return Fail(kFailed, "Recept z " + path + ": " + recipe.error());
  const std::optional<std::string> settingsText = plot::SvgSettings(svg);
  const auto settings = settingsText ? plot::ReadSettings(*settingsText)
                                     : std::optional<std::pair<plot::Settings, plot::Page>>();
  if (!settings) return Fail(kFailed, path + ": nastavení plotru v SVG chybí nebo je chybné.");
  if (const Result<void> checked = CheckChanged(*recipe, name, options); !checked) {
    return Fail(kFailed, checked.error());
  }
  if (const Result<void> checked = CheckRecipePasses(*recipe); !checked) {
    return Fail(kFailed, checked.error());
  }
  if (!RenderSizeWithinLimits(recipe->pictureWidth, recipe->pictureHeight)) {
    return Fail(kFailed, RecipeTooLarge() + ".");
  }
  const plot::Plotted plotted =
      plot::PlotFigure(*recipe, recipe->passes, settings->first, settings->second);
  if (plotted.svg != svg) {
    return Fail(kFailed, path + ": SVG se liší od toho, které z receptu vychází (" +
                             std::to_string(svg.size()) + " a " +
                             std::to_string(plotted.svg.size()) + " bajtů).");
  }
  std::printf("%s: shodný, všech %s bajtů SVG odpovídá receptu.\n", path.c_str(),
              std::to_string(svg.size()).c_str());
  return 0;
}

int Verify(const RenderOptions& options) {
  const std::string& name = *options.verifyPath;
  const Result<RecipeInput> input = ReadRecipeInput(name);
  if (!input) return Fail(kFailed, RecipeFrom(name) + input.error());
  if (input->container == Container::Svg) return VerifySvg(options, input->bytes.toStdString());
  const Result<LoadedRecipe> loaded = LoadRecipe(name, *input, true);
  if (!loaded) return Fail(kFailed, loaded.error());
  const Recipe& recipe = loaded->recipe;
  if (const Result<void> checked = CheckChanged(recipe, name, options); !checked) {
    return Fail(kFailed, checked.error());
  }
  if (const Result<void> checked = CheckRecipePasses(recipe); !checked) {
    return Fail(kFailed, checked.error());
  }
  if (!RenderSizeWithinLimits(recipe.pictureWidth, recipe.pictureHeight)) {
    return Fail(kFailed, RecipeTooLarge() + ".");
  }
  const std::string path = InputName(name);
  const QSize expectedSize(static_cast<int>(CanvasAreaSide(recipe.pictureWidth)),
                           static_cast<int>(CanvasAreaSide(recipe.pictureHeight)));
  // What libpng would report on standard error itself is told first.
  if (const Result<void> decodes = CheckPngForDecoding(input->bytes); !decodes) {
    return Fail(kFailed, path + ": obrázek PNG je poškozený: " + decodes.error() + ".");
  }
  QBuffer file;
  file.setData(input->bytes);
  file.open(QIODevice::ReadOnly);
  // libpng's warnings about another program's chunks are no concern here.
  const QuietQtLog quiet;
  QImageReader reader(&file, "PNG");
  if (reader.size() != expectedSize) {
    return Fail(kFailed, path + ": obrázek má " + std::to_string(reader.size().width()) +
                             " × " + std::to_string(reader.size().height()) +
                             " bodů, recept " + std::to_string(expectedSize.width()) + " × " +
                             std::to_string(expectedSize.height()) + ".");
  }
  // A picture of 16 bits a channel is compared at 16 bits.
  const QImage::Format savedFormat = reader.imageFormat();
  const bool deep = savedFormat == QImage::Format_RGBX64 || savedFormat == QImage::Format_RGBA64;
  // The size is the recipe's, which is within the renderer's limits: Qt's
  // own cap on what a reader allocates is not needed.
  QImageReader::setAllocationLimit(0);
  QImage saved;
  if (!reader.read(&saved)) {
    return Fail(kFailed, path + ": obrázek nelze přečíst: " + Utf8(reader.errorString()));
  }
  saved = saved.convertToFormat(deep ? QImage::Format_RGBX64 : QImage::Format_RGB32);
  if (saved.isNull()) return Fail(kFailed, NoMemoryFor(recipe));
  const Result<Drawing, Refusal> drawing = Draw(recipe, recipe.passes, options, deep);
  if (!drawing) return Fail(drawing.error().status, drawing.error().message);
  const QImage& drawn = drawing->image;

  std::uint64_t differing = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    if (deep) {
      const auto* a = reinterpret_cast<const QRgba64*>(drawn.constScanLine(y));
      const auto* b = reinterpret_cast<const QRgba64*>(saved.constScanLine(y));
      for (int x = 0; x < drawn.width(); ++x) {
        differing += a[x].red() != b[x].red() || a[x].green() != b[x].green() ||
                     a[x].blue() != b[x].blue();
      }
      continue;
    }
    const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(saved.constScanLine(y));
    for (int x = 0; x < drawn.width(); ++x) differing += ((a[x] ^ b[x]) & 0xFFFFFFu) != 0;
  }
  const std::uint64_t all =
      static_cast<std::uint64_t>(drawn.width()) * static_cast<std::uint64_t>(drawn.height());
  if (differing != 0) {
    return Fail(kFailed, path + ": " + std::to_string(differing) + " z " +
                             std::to_string(all) + " bodů se liší od receptu.");
  }
  std::printf("%s: shodný, všech %s bodů odpovídá receptu.\n", path.c_str(),
              std::to_string(all).c_str());
  return 0;
}

// `text` with its control characters (a tab and line ends aside) written
// as \xHH.
QByteArray Visible(const QByteArray& text) {
  QByteArray shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool lineEnd = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if ((c < 0x20 && c != '\t' && !lineEnd) || c == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown.append(escaped);
    } else {
      shown.append(static_cast<char>(c));
    }
  }
  return shown;
}

// --print-recipe: the recipe's text as it is stored. A text that is no
// valid recipe is still written, for the user to mend, and then reported.
int PrintRecipe(const RenderOptions& options) {
  const std::string& name = *options.printPath;
  const Result<RecipeInput> input = ReadRecipeInput(name);
  if (!input) return Fail(kFailed, RecipeFrom(name) + input.error());
  const RecipeReadResult read = ReadAnyRecipe(*input, false);
  if (!read) return Fail(kFailed, RecipeFrom(name) + Utf8(read.error().reason));
  // On a terminal a control character would act (a title, a cleared
  // screen): there each is shown as \xHH, tabs and line ends aside.
  const bool terminal = KRESMAR_ISATTY(KRESMAR_FILENO(stdout)) != 0;
  const QByteArray text = terminal ? Visible(*read) : *read;
  const bool written =
      std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout) ==
          static_cast<std::size_t>(text.size()) &&
      std::fflush(stdout) == 0;
  if (!written) return Fail(kFailed, "Recept nelze zapsat na standardní výstup.");
  const RecipeParseResult parsed = ReadRecipe(read->toStdString());
  if (!parsed) return Fail(kFailed, RecipeFrom(name) + parsed.error());
  return 0;
}

// The picture on standard output, which must not be a terminal.
PictureResult WriteToStandardOutput(const QImage& image, PictureFormat format,
                                    const QByteArray& recipe, int dpi, int compression,
                                    unsigned threads) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::fflush(stdout);
  QFile out;
  if (!out.open(KRESMAR_FILENO(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return Unexpected(out.errorString());
  }
  return WritePicture(out, image, format, recipe, dpi, compression, threads);
}

// --encode: PNG frames put together into a video.
int Encode(const RenderOptions& options) {
  const QString output = QString::fromStdString(options.output);
  if (const Result<void> writable = CheckOutput(output); !writable) {
    return Fail(kFailed, writable.error());
  }
  ProgressBar bar(1, options.quiet);
  const Result<void> encoded = EncodeFrames(
      QString::fromStdString(*options.animation.encodePattern), output, *options.movie,
      options.animation.fps.value_or(kDefaultFps),
      options.animation.quality.value_or(kDefaultQuality),
      [&](std::uint64_t done, std::uint64_t total) { bar.Update(done, total); },
      options.animation.colour.value_or(VideoColour::Subsampled));
  return encoded ? 0 : Fail(kFailed, encoded.error());
}

// An animation's frames drawn from `recipe` (with its pass count) and
// written as the output names them.
int Animate(const RenderOptions& options, const Recipe& recipe, const Animation& animation) {
  AnimationJob job;
  job.base = recipe;
  job.animation = animation;
  job.format = *options.movie;
  job.output = QString::fromStdString(options.output);
  job.last = animation.frames - 1;
  if (options.animation.frameRange) {
    job.first = options.animation.frameRange->first;
    job.last = options.animation.frameRange->second;
    if (job.last >= animation.frames) {
      return Fail(kBadUsage, "Animace má " + std::to_string(animation.frames) +
                                 " snímků, číslované od 0 do " +
                                 std::to_string(animation.frames - 1) +
                                 "; volba --frame-range je mimo.");
    }
  }
  job.threads = options.threads.value_or(UsableCores());
  job.fps = options.animation.fps.value_or(kDefaultFps);
  job.quality = options.animation.quality.value_or(kDefaultQuality);
  job.colour = options.animation.colour.value_or(VideoColour::Subsampled);
  // 4:2:0 in H.264 takes even sides only.
  const int width = static_cast<int>(CanvasAreaSide(recipe.pictureWidth));
  const int height = static_cast<int>(CanvasAreaSide(recipe.pictureHeight));
  if (job.format == MovieFormat::Mp4 && job.colour == VideoColour::Subsampled &&
      (width % 2 != 0 || height % 2 != 0)) {
    Warn(options, "Video MP4 má v 4:2:0 sudé strany: obrázek " + std::to_string(width) + " × " +
                      std::to_string(height) + " bodů se doplní na " +
                      std::to_string((width + 1) / 2 * 2) + " × " +
                      std::to_string((height + 1) / 2 * 2) +
                      " opakováním krajního sloupce a řádku (--chroma 444 ho nechá, jak je).");
  }
  const QString firstName =
      job.format == MovieFormat::Frames
          ? QString::fromStdString(FrameFileName(options.output, job.first))
          : job.output;
  if (const Result<void> writable = CheckOutput(firstName); !writable) {
    return Fail(kFailed, writable.error());
  }
  // Frames whose memory in flight no number of workers keeps within the
  // limit are refused as a picture that is too large is.
  if (const Result<unsigned> fit = FrameWorkers(job); !fit) return Fail(kBadUsage, fit.error());
  ProgressBar bar(1, options.quiet);
  const Result<void> written = RunAnimationJob(
      job, [&](std::uint64_t done, std::uint64_t total) { bar.Update(done, total); });
  return written ? 0 : Fail(kFailed, written.error());
}

// The figure for a pen plotter, written as SVG, and its summary on
// standard error.
int Plot(const RenderOptions& options, const Recipe& recipe, std::uint64_t passes) {
  plot::Settings settings;
  const PlotOptions& given = options.plot;
  settings.joinDistance = given.joinDistance.value_or(plot::kDefaultJoinDistance);
  settings.pens = given.pens.value_or(0);
  settings.penWidth = given.penWidth.value_or(plot::kDefaultPenWidth);
  settings.tolerance = given.tolerance.value_or(plot::kDefaultTolerance);
  settings.maxOverlap = given.maxOverlap.value_or(0);
  std::optional<plot::Page> page;
  if (options.print) {
    page = plot::FitOnPaper(recipe, options.print->widthMm, options.print->heightMm,
                            given.margin.value_or(kDefaultMargin));
    if (!page) return Fail(kBadUsage, "Okraje --margin nenechají na stránce --print žádné místo.");
  } else {
    page = plot::PictureAsPage(recipe, PrintDpi(options));
  }
  const std::uint64_t points = plot::PointsToPlot(recipe, passes);
  const std::optional<std::uint64_t> needed =
      points > std::numeric_limits<std::uint64_t>::max() / plot::kPlotBytesPerPoint
          ? std::nullopt
          : std::optional<std::uint64_t>(points * plot::kPlotBytesPerPoint);
  if (Result<void> fits = MemoryProblem("SVG z " + std::to_string(points) + " bodů", needed,
                                        RenderMemoryLimit());
      !fits) {
    return Fail(kBadUsage, std::move(fits).error());
  }
  const plot::Plotted plotted = plot::PlotFigure(recipe, passes, settings, *page);
  const QByteArray bytes = QByteArray::fromStdString(plotted.svg);
  if (options.output == kStandardOutput) {
    std::fflush(stdout);
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                     stdout) == static_cast<std::size_t>(bytes.size()) &&
                         std::fflush(stdout) == 0;
    if (!written) return Fail(kFailed, "SVG nelze zapsat na standardní výstup.");
  } else {
    ReplacingFile file(NameOf(options.output), PipeReader::Wait);
    if (!file.Open()) {
      return Fail(kFailed, QuotedName(options.output) +
                               ": soubor nelze otevřít pro zápis: " + Utf8(file.ErrorString()));
    }
    if (file.Device().write(bytes) != bytes.size() || !file.Commit()) {
      return Fail(kFailed, QuotedName(options.output) + ": soubor nelze zapsat: " +
                               Utf8(file.ErrorString().isEmpty() ? file.Device().errorString()
                                                                 : file.ErrorString()));
    }
  }
  if (!options.quiet) {
    const double speed = given.plotSpeed.value_or(plot::kDefaultPlotSpeed);
    std::fprintf(stderr,
                 "kresmar-render: SVG: %zu tahů%s, pero dole %s m, nahoře %s m (bez seřazení "
                 "%s m), kreslení asi %s při %g mm/s\n",
                 plotted.strokes, plotted.dots ? " (tečky: obrazec s odchylkou)" : "",
                 Metres(plotted.penDown).c_str(), Metres(plotted.penUp).c_str(),
                 Metres(plotted.penUpUnordered).c_str(),
                 PlotTime(plotted.penDown + plotted.penUp, speed).c_str(), speed);
  }
  return 0;
}

// --explore: figures found, judged and drawn into a folder with a contact
// sheet. The seed is printed, so that the run can be repeated.
int Explore(const RenderOptions& options) {
  const ExploreOptions& e = options.explore;
  ExploreJob job;
  job.figures = *e.figures;
  job.folder = options.output;
  if (options.settings.seed) {
    job.seed = *options.settings.seed;
  } else {
    std::random_device device;
    job.seed =
        (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  std::printf("Semínko průzkumu: %s\n", std::to_string(job.seed).c_str());
  std::fflush(stdout);
  job.threads = options.threads.value_or(UsableCores());
  job.strength = e.strength.value_or(kDefaultStrength);
  if (e.vary) job.vary = *e.vary;
  if (e.grid) job.grid = *e.grid;
  // The settings the options give are those of every figure; the seed is
  // the exploration's.
  SettingOverrides fixed = options.settings;
  fixed.seed.reset();
  const StyleOptions style = options.style;
  job.fix = [fixed, style](Recipe& recipe) {
    ApplyOverrides(fixed, recipe);
    ApplyStyleOptions(style, recipe);
    if (recipe.densityStyle) recipe.densityStyle->density.reset();
  };
  job.base = DefaultRecipe();
  job.fix(job.base);
  job.passes = options.passes.value_or(kDefaultExplorePasses);
  if (e.around) {
    const Result<LoadedRecipe> loaded = LoadRecipe(*e.around, false);
    if (!loaded) return Fail(kFailed, loaded.error());
    if (const Result<void> checked = CheckChanged(loaded->recipe, *e.around, options); !checked) {
      return Fail(kFailed, checked.error());
    }
    Recipe parent = loaded->recipe;
    if (!options.passes) job.passes = parent.passes;
    job.fix(parent);
    job.parent = parent;
    job.parentName = *e.around;
  }
  if (!RenderSizeWithinLimits(job.base.pictureWidth, job.base.pictureHeight) ||
      (job.parent &&
       !RenderSizeWithinLimits(job.parent->pictureWidth, job.parent->pictureHeight))) {
    return Fail(kFailed, RecipeTooLarge() + "; jinou velikost zadejte volbou --size.");
  }
  const Result<ExploreOutcome> outcome = RunExplore(job);
  if (!outcome) return Fail(kFailed, outcome.error());
  if (outcome->kept < job.figures && job.grid.empty()) {
    Warn(options, "Z " + std::to_string(outcome->candidates) + " kandidátů se hodí jen " +
                      std::to_string(outcome->kept) + " obrazců z " + std::to_string(job.figures) +
                      ".");
  }
  if (!options.quiet) {
    std::string dropped;
    for (std::size_t v = 1; v < outcome->dropped.size(); ++v) {
      if (outcome->dropped[v] == 0) continue;
      dropped += (dropped.empty() ? "" : ", ") + std::string(VerdictName(static_cast<Verdict>(v))) +
                 " " + std::to_string(outcome->dropped[v]);
    }
    std::printf("Do složky %s: %s obrazců z %s kandidátů a sheet.png%s.\n",
                QuotedName(options.output).c_str(), std::to_string(outcome->kept).c_str(),
                std::to_string(outcome->candidates).c_str(),
                dropped.empty() ? "" : (" (vyřazeno: " + dropped + ")").c_str());
  }
  return 0;
}

// An output name whose ending says another kind of file than the picture
// written into it (--format png out.jpg): a warning.
void WarnOfOtherEnding(const RenderOptions& options) {
  const std::string& output = options.output;
  const std::size_t slash = output.find_last_of("/\\");
  const std::size_t dot = output.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
  // In the order of OutputFormat.
  const char* const endings[] = {"png", "bmp", "svg"};
  const char* const names[] = {"obrázek PNG", "obrázek BMP", "SVG"};
  const auto format = static_cast<std::size_t>(options.format);
  std::string ending = output.substr(dot + 1);
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ending == endings[format]) return;
  Warn(options, "Výstup " + QuotedName(output) + " nemá příponu ." + endings[format] +
                    ", zapisuje se do něj ale " + names[format] + ".");
}

int Run(const std::vector<std::string>& args) {
  const Result<ParsedCommandLine> parsed = ParseRenderCommandLine(args);
  // --help and --version win over errors on the line: they come as values.
  if (!parsed) return Fail(kBadUsage, parsed.error());
  if (parsed->action == RenderAction::Help) {
    std::fputs(RenderHelpText().c_str(), stdout);
    return 0;
  }
  if (parsed->action == RenderAction::Version) {
    std::printf("kresmar-render %s\n", std::string(ProgramVersion()).c_str());
    return 0;
  }
  const RenderOptions& options = parsed->options;
  for (const std::string& warning : options.warnings) Warn(options, warning);
  if (parsed->action == RenderAction::Verify) return Verify(options);
  if (parsed->action == RenderAction::PrintRecipe) return PrintRecipe(options);
  if (parsed->action == RenderAction::Explore) return Explore(options);

  if (options.animation.encodePattern) return Encode(options);

  Recipe recipe = DefaultRecipe();
  recipe.seed = kDefaultRenderSeed;
  std::optional<Animation> recipeAnimation;
  if (options.recipePath) {
    const Result<LoadedRecipe> loaded = LoadRecipe(*options.recipePath, false);
    if (!loaded) return Fail(kFailed, loaded.error());
    recipe = loaded->recipe;
    recipeAnimation = loaded->animation;
    if (const Result<void> checked = CheckChanged(recipe, *options.recipePath, options);
        !checked) {
      return Fail(kFailed, checked.error());
    }
    if (!options.passes) {
      if (const Result<void> checked = CheckRecipePasses(recipe); !checked) {
        return Fail(kFailed, checked.error());
      }
    }
  }
  ApplyOverrides(options.settings, recipe);
  ApplyStyleOptions(options.style, recipe);
  // --size is checked as it is read; this is a recipe's own size.
  if (!RenderSizeWithinLimits(recipe.pictureWidth, recipe.pictureHeight)) {
    return Fail(kFailed, RecipeTooLarge() + "; jinou velikost zadejte volbou --size.");
  }
  if (options.scale) ScaleRecipeBy(recipe, *options.scale);
  const bool svg = options.format == OutputFormat::Svg;
  // An SVG's page is in millimetres, not pixels.
  if (options.print && !svg) FitRecipeOnPage(recipe, *options.print, PrintDpi(options));
  if (svg) recipe.densityStyle.reset();
  if ((options.scale || options.print) &&
      !RenderSizeWithinLimits(recipe.pictureWidth, recipe.pictureHeight)) {
    char sides[96];
    std::snprintf(sides, sizeof sides, "%.0f × %.0f", static_cast<double>(recipe.pictureWidth),
                  static_cast<double>(recipe.pictureHeight));
    return Fail(kBadUsage, "Zvětšený obrázek by měl " + std::string(sides) + " bodů, nejvýše lze " +
                               std::to_string(kCanvasMaxSide) + " bodů na stranu.");
  }

  std::optional<Animation> animation;
  if (options.movie) {
    animation = ChooseAnimation(options.animation, recipeAnimation);
    if (!animation) {
      return Fail(kBadUsage, "Animace potřebuje volbu --animate NASTAVENÍ=OD:DO (nebo --recipe "
                             "s receptem animace).");
    }
  }
  // An animation's pass count is that of its first frame alone (a sweep of
  // the passes sets it frame by frame).
  const Recipe first = animation ? FrameRecipe(recipe, *animation, 0) : recipe;
  const bool passesSwept =
      animation && std::any_of(animation->sweeps.begin(), animation->sweeps.end(),
                               [](const Sweep& s) { return s.setting == AnimatedSetting::Passes; });
  std::uint64_t passes = 0;
  const auto recipePerPixel = options.recipePath && !options.passes ? RecipePassesPerPixel(recipe)
                                                                    : std::nullopt;
  if (options.passes) {
    passes = *options.passes;
    // Passes given as a number are not given per pixel, whatever the
    // recipe said: its picture at another size would be drawn otherwise.
    if (recipe.densityStyle) recipe.densityStyle->density.reset();
  } else if (options.style.perPixel || recipePerPixel) {
    const auto perPixel = options.style.perPixel ? PassesPerPixel(*options.style.perPixel, recipe)
                                                 : recipePerPixel;
    if (!perPixel) {
      return Fail(kBadUsage, "Průchodů na bod obrázku je na tuto velikost obrázku příliš "
                             "mnoho (nejvýše " + std::to_string(kMaxDensityPasses) +
                                 " průchodů celkem).");
    }
    passes = *perPixel;
  } else if (options.recipePath || passesSwept) {
    passes = recipe.passes;
  } else {
    const auto cycle = CycleLength(first.increment1, first.increment2, kCycleLimit);
    if (!cycle) {
      return Fail(kBadUsage,
                  "Čítače se s těmito přírůstky nevrátí současně na 0 do " +
                      std::to_string(kCycleLimit) +
                      " průchodů; počet průchodů zadejte volbou --passes.");
    }
    passes = *cycle;
  }

  if (animation) {
    recipe.passes = passes;
    return Animate(options, recipe, *animation);
  }

  const bool toStandardOutput = options.output == kStandardOutput;
  if (toStandardOutput) {
    if (KRESMAR_ISATTY(KRESMAR_FILENO(stdout)) != 0) {
      return Fail(kBadUsage,
                  "Obrázek se na terminál nevypisuje; standardní výstup přesměrujte do souboru "
                  "nebo roury.");
    }
  } else if (const Result<void> writable = CheckOutput(options.output); !writable) {
    return Fail(kFailed, writable.error());
  } else {
    WarnOfOtherEnding(options);
  }

  if (svg) return Plot(options, recipe, passes);

  const Result<Drawing, Refusal> drawing = Draw(recipe, passes, options, options.style.depth == 16);
  if (!drawing) return Fail(drawing.error().status, drawing.error().message);
  const QImage& image = drawing->image;
  const Recipe& drawn = drawing->drawn;

  const bool png = options.format == OutputFormat::Png;
  const PictureFormat format = png ? PictureFormat::Png : PictureFormat::Bmp;
  const QByteArray recipeText = png ? QByteArray::fromStdString(WriteRecipe(drawn)) : QByteArray();
  const int dpi = PrintDpi(options);
  const int compression = options.compression.value_or(kPngCompression);
  // The PNG is compressed on the drawing's threads too.
  const unsigned threads = options.threads.value_or(UsableCores());
  if (toStandardOutput) {
    const PictureResult written =
        WriteToStandardOutput(image, format, recipeText, dpi, compression, threads);
    if (!written) return Fail(kFailed, "Standardní výstup: " + Utf8(written.error()));
    return 0;
  }
  const PictureResult saved =
      SavePicture(image, NameOf(options.output), format, recipeText, dpi, compression, threads,
                  PipeReader::Wait);
  if (!saved) return Fail(kFailed, QuotedName(options.output) + ": " + Utf8(saved.error()));
  return 0;
}

}  // namespace
}  // namespace kresmar

namespace kresmar {
namespace {

// SIGINT, SIGTERM and SIGHUP end the program at once with 128 + their
// number, as a shell reports it, after one line that says so; a save or a
// video under way takes its temporary file with it.
void HandleSignals() {
  InstallInterruptCleanup("kresmar-render: Přerušeno.\n");
  FailWritesPastTheFileSizeLimit();
#if defined(SIGPIPE)
  // A reader that goes away is a failed write, reported as such.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace
}  // namespace kresmar

int main(int argc, char* argv[]) {
  kresmar::HandleSignals();
  // No window and no display: only the core application.
  QCoreApplication app(argc, argv);
  std::vector<std::string> args;
#if defined(_WIN32)
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
#else
  // The arguments as the system gave them: a file name need not be UTF-8.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
#endif
  try {
    return kresmar::Run(args);
  } catch (const std::bad_alloc&) {
    // Whatever ran short (the drawing's tables, a save's buffers), on this
    // thread or on a worker, the files it had begun are gone with the stack.
    std::fputs("kresmar-render: Není dost paměti.\n", stderr);
    return 1;
  } catch (const std::length_error&) {
    // A size beyond what a container can hold: memory that cannot be had.
    std::fputs("kresmar-render: Není dost paměti.\n", stderr);
    return 1;
  } catch (const std::system_error& error) {
    // A thread the system would not start, among others.
    std::fprintf(stderr, "kresmar-render: Systém odmítl: %s\n", error.what());
    return 1;
  }
}
