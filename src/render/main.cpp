// kresmar-render: draws a figure without a window and saves it as PNG (with
// its recipe) or BMP.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryFile>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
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
#include "render/render_figure.h"
#include "render/render_options.h"

namespace kresmar {
namespace {

// Exit statuses: 1 when a recipe, the output or the memory fails, 2 when the command line itself
// cannot be carried out; success is 0.
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "kresmar-render: %s\n", message.c_str());
  return status;
}

std::string Utf8(const QString& text) { return text.toStdString(); }
std::string Quoted(const QString& text) { return "„" + Utf8(text) + "“"; }

// A bar on standard error once a render has taken a second, and only when
// standard error is a terminal.
class ProgressBar {
 public:
  explicit ProgressBar(std::uint64_t total)
      : total_(total), shown_(KRESMAR_ISATTY(KRESMAR_FILENO(stderr)) != 0) {}
  // Updates leave the cursor on the bar's line, so the line is ended here, but only if a bar was
  // ever drawn.
  ~ProgressBar() {
    if (drawn_) std::fputs("\n", stderr);
  }

  void Update(std::uint64_t done) {
    // A total of 0 would make the share below a division by zero.
    if (!shown_ || total_ == 0) return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::seconds(1)) return;
    // At most ten redraws a second, except that the last update, with done equal to the total, is
    // let through so that the bar ends full.
    if (drawn_ && now - last_ < std::chrono::milliseconds(100) && done < total_) return;
    last_ = now;
    drawn_ = true;
    constexpr int kWidth = 40;
    const double share = static_cast<double>(done) / static_cast<double>(total_);
    // Cut down, not rounded: at 99.9 % the bar has 39 of 40 marks and reads 99 %, so it is full
    // only at the end. `done` must not exceed the total, or the number of dots would be negative.
    const int filled = static_cast<int>(share * kWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    // The carriage return puts the new bar over the old one; the fixed width and the padded number
    // leave nothing of the old one showing.
    std::fprintf(stderr, "\r[%s] %3d %%", bar.c_str(), static_cast<int>(share * 100));
    std::fflush(stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::uint64_t total_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  // Means something only once drawn_ is set, which is why Update tests drawn_ first.
  Clock::time_point last_;
};

// Whether the output can be written: its folder exists and takes a new file,
// and the name itself is no folder. Empty when it can, else why not.
std::string CheckOutput(const QString& output) {
  const QFileInfo info(output);
  if (info.isDir()) return "Výstup " + Quoted(output) + " je složka.";
  const QDir folder = info.absoluteDir();
  if (!folder.exists()) {
    return "Složka " + Quoted(QDir::toNativeSeparators(folder.path())) + " neexistuje.";
  }
  // Creating a real file asks the system itself whether the folder can be written to. The probe
  // has a unique name, so it leaves an existing output alone, and it is deleted when it goes out
  // of scope.
  QTemporaryFile probe(folder.filePath(QStringLiteral(".kresmar-render-XXXXXX")));
  if (!probe.open()) {
    return "Do složky " + Quoted(QDir::toNativeSeparators(folder.path())) +
           " nelze zapisovat: " + Utf8(probe.errorString());
  }
  return {};
}

// Settles the recipe, the pass count and the output before drawing, so that a wrong path is
// reported at once and not after a long render. The recipe is built in layers: the defaults, then
// a recipe file in their place, then the command line's settings on top.
int Run(const std::vector<std::string>& args) {
  const ParsedCommandLine parsed = ParseRenderCommandLine(args);
  if (parsed.action == RenderAction::Help) {
    std::fputs(RenderHelpText().c_str(), stdout);
    return 0;
  }
  if (parsed.action == RenderAction::Version) {
    std::printf("kresmar-render %s\n", std::string(ProgramVersion()).c_str());
    return 0;
  }
  if (!parsed.error.empty()) return Fail(kBadUsage, parsed.error);
  const RenderOptions& options = parsed.options;

  Recipe recipe = DefaultRecipe();
  recipe.seed = kDefaultRenderSeed;
  if (options.recipePath) {
    const QString path = QString::fromStdString(*options.recipePath);
    // Two steps can fail, each with its own reason: getting the recipe's text out of the picture
    // file, and parsing that text.
    const kresmar::RecipeReadResult read = ReadPictureRecipe(path);
    if (!read.ok()) return Fail(kFailed, "Recept z " + Quoted(path) + ": " + Utf8(read.reason));
    const RecipeParseResult parsedRecipe = ReadRecipe(read.recipe.toStdString());
    if (!parsedRecipe.recipe) {
      return Fail(kFailed, "Recept z " + Quoted(path) + ": " + parsedRecipe.error);
    }
    recipe = *parsedRecipe.recipe;
  }
  ApplyOverrides(options.settings, recipe);
  // --size is checked as it is read; this is a recipe's own size.
  if (!CanvasSizeWithinLimits(recipe.pictureWidth, recipe.pictureHeight)) {
    // By the limits named here, a picture 32767 wide can have at most 2048 rows.
    return Fail(kFailed, "Obrázek receptu je příliš velký (nejvýše 32767 bodů na stranu a "
                         "67108864 bodů celkem); jinou velikost zadejte volbou --size.");
  }

  std::uint64_t passes = 0;
  // The command line's count wins, then the recipe's own. With neither, the passes run until both
  // counters are back at 0 together; this uses the increments after the overrides, so it must come
  // after them.
  if (options.passes) {
    passes = *options.passes;
  } else if (options.recipePath) {
    passes = recipe.passes;
  } else {
    const auto cycle = CycleLength(recipe.increment1, recipe.increment2, kCycleLimit);
    if (!cycle) {
      return Fail(kBadUsage,
                  "Čítače se s těmito přírůstky nevrátí současně na 0 do " +
                      std::to_string(kCycleLimit) +
                      " průchodů; počet průchodů zadejte volbou --passes.");
    }
    passes = *cycle;
  }

  const QString output = QString::fromStdString(options.output);
  if (const std::string problem = CheckOutput(output); !problem.empty()) {
    return Fail(kFailed, problem);
  }

  QImage image = BlankPicture(recipe);
  if (image.isNull()) {
    return Fail(kFailed, "Na obrázek " + std::to_string(static_cast<long long>(
                                             CanvasAreaSide(recipe.pictureWidth))) +
                             " × " +
                             std::to_string(static_cast<long long>(
                                 CanvasAreaSide(recipe.pictureHeight))) +
                             " bodů není dost paměti.");
  }
  Recipe drawn;
  {
    // The bar has its own scope so that its line is ended before a failed save prints a message.
    // Its total is the count RenderFigure reports at the end.
    ProgressBar bar(passes);
    drawn = RenderFigure(recipe, passes, image, [&](std::uint64_t done) { bar.Update(done); });
  }

  const bool png = options.format == OutputFormat::Png;
  // The recipe saved is the one RenderFigure gave back, with the passes drawn and the counters at
  // the end, not the one the render started from.
  const PictureResult saved =
      SavePicture(image, output, png ? PictureFormat::Png : PictureFormat::Bmp,
                  png ? QByteArray::fromStdString(WriteRecipe(drawn)) : QByteArray());
  if (!saved.ok) return Fail(kFailed, Quoted(output) + ": " + Utf8(saved.reason));
  return 0;
}

}  // namespace
}  // namespace kresmar

int main(int argc, char* argv[]) {
  // No window and no display: only the core application, for the arguments
  // in the system's own encoding.
  QCoreApplication app(argc, argv);
  std::vector<std::string> args;
  const QStringList arguments = QCoreApplication::arguments();
  // Starts at 1 to leave out the program's name. The texts become UTF-8, which Run turns back into
  // QString for paths.
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  return kresmar::Run(args);
}
