// The compiled part of the Python module kresmar: recipes, pictures and
// points from the renderer's own functions, with the interpreter's lock
// let go while they draw. The Python package (kresmar/__init__.py) gives
// them their keyword arguments and iterators.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRgba64>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "canvas/picture_file.h"
#include "canvas/pixel_rules.h"
#include "engine/figure_run.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/recipe.h"
#include "engine/render_pass.h"
#include "platform/machine.h"
#include "platform/system_file.h"
#include "render/animation.h"
#include "render/density.h"
#include "render/density_options.h"
#include "render/explore_judge.h"
#include "render/explore_sample.h"
#include "render/memory_limit.h"
#include "render/plot_figure.h"
#include "render/plot_setup.h"
#include "render/recipe_scale.h"
#include "render/render_animation.h"
#include "render/render_figure.h"
#include "render/render_options.h"
#include "render/render_plan.h"

namespace py = pybind11;

namespace kresmar {
namespace {

// What Python is told: the exception's type by what went wrong, the text the
// renderer gives for it.
struct SettingRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct FileRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct MemoryRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string QuotedName(const std::string& name) { return "„" + name + "“"; }
FileName NameOf(const std::string& name) {
  return FileName::FromSystem(QByteArray::fromStdString(name));
}

// ---------------------------------------------------------------------------
// Settings as the renderer's command line takes them.

// The renderer's options read as they are on its command line, for a
// single PNG picture; the message of the first wrong one.
RenderOptions ReadOptions(std::vector<std::string> args) {
  args.push_back("--");
  args.push_back("kresmar.png");
  Result<ParsedCommandLine> parsed = ParseRenderCommandLine(args);
  if (!parsed) throw SettingRefused(parsed.error());
  return std::move(parsed->options);
}

// The recipe of a render with no recipe of its own, as kresmar-render
// starts from.
Recipe StartingRecipe() {
  Recipe recipe = DefaultRecipe();
  recipe.seed = kDefaultRenderSeed;
  return recipe;
}

// `base` with the settings of the options: the boxes, zoom, centre,
// counters, size, colour and seed, the style and the passes; and the
// renderer's warnings about them.
py::tuple WithOptions(const Recipe& base, const std::vector<std::string>& args) {
  const RenderOptions options = ReadOptions(args);
  Recipe recipe = base;
  ApplyOverrides(options.settings, recipe);
  ApplyStyleOptions(options.style, recipe);
  if (options.passes) {
    recipe.passes = *options.passes;
    // Passes given as a number are not given per pixel.
    if (recipe.densityStyle) recipe.densityStyle->density.reset();
  }
  if (!RenderSizeWithinLimits(recipe.pictureWidth, recipe.pictureHeight)) {
    throw SettingRefused("Obrázek receptu je příliš velký (nejvýše " +
                         std::to_string(kCanvasMaxSide) + " bodů na stranu).");
  }
  return py::make_tuple(recipe, options.warnings);
}

Recipe RecipeFromText(const std::string& text) {
  RecipeParseResult parsed = ReadRecipe(text);
  if (!parsed) throw SettingRefused(parsed.error());
  return std::move(*parsed);
}

// The recipe of a PNG, a video or a recipe text, as kresmar-render --recipe
// reads it. A file that cannot be read at all is a file error; one without
// a good recipe is a value error.
Recipe ReadRecipeOf(const std::string& name) {
  const QString path = QFile::decodeName(QByteArray::fromStdString(name));
  const auto refuse = [&](const std::string& reason) {
    return "Recept z " + QuotedName(name) + ": " + reason;
  };
  QByteArray text;
  if (IsVideoFile(path)) {
    const Result<std::string> video = ReadVideoRecipe(path);
    if (!video) throw SettingRefused(refuse(video.error()));
    text = QByteArray::fromStdString(*video);
  } else {
    RecipeReadResult read = ReadRecipeFile(NameOf(name));
    if (!read) {
      const std::string reason = refuse(read.error().reason.toStdString());
      if (read.error().kind == RecipeReadError::Unreadable) throw FileRefused(reason);
      throw SettingRefused(reason);
    }
    text = std::move(*read);
  }
  RecipeParseResult parsed = ReadRecipe(text.toStdString());
  if (!parsed) throw SettingRefused(refuse(parsed.error()));
  return std::move(*parsed);
}

// ---------------------------------------------------------------------------
// Stopping a drawing from Python.

// Thrown from a drawing's progress to end it: every worker stops, and the
// drawing is given up.
struct Stopped {};

// Told a drawing's progress on the thread that started it, while the
// workers draw. Every few hundredths of a second it takes the interpreter's
// lock and asks whether a signal came (Ctrl+C: KeyboardInterrupt on the
// main thread) or the caller's cancel flag is set; then it ends the drawing.
class Watch {
 public:
  explicit Watch(py::object cancel) : cancel_(std::move(cancel)) {}
  ~Watch() {
    // Under the lock: whoever made the watch holds it again.
    Py_XDECREF(type_);
    Py_XDECREF(value_);
    Py_XDECREF(trace_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  std::function<void(std::uint64_t)> Progress() {
    return [this](std::uint64_t) { Look(); };
  }

  // With the lock held: raises what ended the drawing.
  [[noreturn]] void Raise() {
    if (type_ != nullptr) {
      PyErr_Restore(std::exchange(type_, nullptr), std::exchange(value_, nullptr),
                    std::exchange(trace_, nullptr));
      throw py::error_already_set();
    }
    PyErr_SetString(Cancelled(), "Kreslení bylo zrušeno.");
    throw py::error_already_set();
  }

  static void SetCancelledType(PyObject* type) { CancelledSlot() = type; }

 private:
  static PyObject*& CancelledSlot() {
    static PyObject* type = nullptr;
    return type;
  }
  static PyObject* Cancelled() { return CancelledSlot(); }

  void Look() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(20)) return;
    last_ = now;
    py::gil_scoped_acquire lock;
    bool stop = PyErr_CheckSignals() != 0;
    if (!stop && !cancel_.is_none()) {
      try {
        stop = cancel_.attr("is_set")().cast<bool>();
      } catch (py::error_already_set& error) {
        error.restore();
        stop = true;
      }
    }
    if (!stop) return;
    if (PyErr_Occurred() != nullptr) PyErr_Fetch(&type_, &value_, &trace_);
    throw Stopped{};
  }

  py::object cancel_;
  std::chrono::steady_clock::time_point last_{};
  PyObject* type_ = nullptr;
  PyObject* value_ = nullptr;
  PyObject* trace_ = nullptr;
};

// ---------------------------------------------------------------------------
// Drawing.

unsigned ThreadsOf(std::optional<unsigned> threads) {
  if (threads && (*threads < 1 || *threads > kMaxRenderThreads)) {
    throw SettingRefused("Volba --threads: „" + std::to_string(*threads) +
                         "“ nelze použít, čeká se celé číslo od 1 do " +
                         std::to_string(kMaxRenderThreads) + ".");
  }
  return threads.value_or(UsableCores());
}

// What a render draws: the recipe in its style, the passes, the depth, and
// the warnings kresmar-render would give.
struct RenderJob {
  Recipe recipe;
  std::uint64_t passes = 0;
  bool deep = false;
  std::vector<std::string> warnings;
};

// The recipe's render as kresmar-render plans it (PlanRender) from the
// recipe and the style options: the passes asked for, else those per pixel,
// else the recipe's own; a recipe of settings alone, which holds no passes,
// draws one whole cycle of the counters, as the renderer draws its options.
RenderJob PlanJob(const Recipe& recipe, std::optional<std::uint64_t> passes,
                  const std::vector<std::string>& styleArgs,
                  std::optional<std::uint64_t> workLimit = std::nullopt) {
  std::vector<std::string> args = styleArgs;
  if (workLimit) args.push_back("--work-limit=" + std::to_string(*workLimit));
  if (!passes && recipe.passes == 0) {
    Recipe styled = recipe;
    const RenderOptions style = ReadOptions(args);
    ApplyStyleOptions(style.style, styled);
    if (!style.style.perPixel && !RecipePassesPerPixel(styled)) {
      const auto cycle = CycleLength(styled.increment1, styled.increment2, kCycleLimit);
      if (!cycle) {
        throw SettingRefused("Čítače se s těmito přírůstky nevrátí současně na 0 do " +
                             std::to_string(kCycleLimit) +
                             " průchodů; počet průchodů zadejte volbou --passes.");
      }
      passes = *cycle;
    }
  }
  if (passes) args.push_back("--passes=" + std::to_string(*passes));
  const RenderOptions options = ReadOptions(args);
  const Result<RenderPlan, PlanRefusal> plan =
      PlanRender(options, RecipeSource{"recept", recipe, std::nullopt});
  if (!plan) throw SettingRefused(plan.error().message);
  RenderJob job;
  job.recipe = plan->picture.recipe;
  job.passes = plan->picture.passes;
  job.deep = plan->deep;
  job.warnings = plan->warnings;
  return job;
}

std::string NoMemoryFor(const Recipe& recipe) {
  return "Na obrázek " +
         std::to_string(static_cast<long long>(CanvasAreaSide(recipe.pictureWidth))) + " × " +
         std::to_string(static_cast<long long>(CanvasAreaSide(recipe.pictureHeight))) +
         " bodů není dost paměti.";
}

struct Drawing {
  QImage image;  // Format_RGB32, or Format_RGBX64 when deep
  Recipe drawn;
};

// Draws the job as kresmar-render draws it: the density style or the
// plain one, on `threads` threads, within the memory a render may take.
// Runs without the interpreter's lock.
Drawing Draw(const RenderJob& job, unsigned threads,
             const std::function<void(std::uint64_t)>& progress) {
  const Recipe& recipe = job.recipe;
  const int width = static_cast<int>(CanvasAreaSide(recipe.pictureWidth));
  const int height = static_cast<int>(CanvasAreaSide(recipe.pictureHeight));
  Drawing result;
  if (recipe.densityStyle) {
    const DensitySettings settings = DensitySettingsOf(recipe, threads);
    if (Result<void> fits =
            DensityMemoryProblem(width, height, settings.supersample, RenderMemoryLimit());
        !fits) {
      throw MemoryRefused(fits.error());
    }
    Result<DensityPicture> picture = RenderDensityPicture(recipe, job.passes, settings, progress);
    if (!picture) throw MemoryRefused(picture.error());
    result.image = job.deep ? picture->image : EightBitPicture(picture->image);
    if (result.image.isNull()) {
      throw MemoryRefused(DensityMemoryProblem(width, height, settings.supersample, 0).error());
    }
    result.drawn = picture->drawn.recipe;
    return result;
  }
  if (Result<void> fits = MemoryProblem(
          "Obrázek " + std::to_string(width) + " × " + std::to_string(height) + " bodů",
          PictureBytes(width, height, job.deep ? 12 : 4), RenderMemoryLimit());
      !fits) {
    throw MemoryRefused(fits.error());
  }
  QImage image = BlankPicture(recipe);
  if (image.isNull()) throw MemoryRefused(NoMemoryFor(recipe));
  RenderSettings settings;
  settings.threads = threads;
  result.drawn = RenderFigure(recipe, job.passes, image, progress, settings);
  result.image = job.deep ? DeepPicture(image, threads) : image;
  if (result.image.isNull()) throw MemoryRefused(NoMemoryFor(recipe));
  return result;
}

// The picture's pixels as H x W x 3: uint8 from RGB32, uint16 from RGBX64.
py::array ArrayOf(const QImage& image) {
  const auto h = static_cast<py::ssize_t>(image.height());
  const auto w = static_cast<py::ssize_t>(image.width());
  const bool deep = image.format() == QImage::Format_RGBX64;
  py::array out = deep ? py::array(py::array_t<std::uint16_t>({h, w, py::ssize_t{3}}))
                       : py::array(py::array_t<std::uint8_t>({h, w, py::ssize_t{3}}));
  void* data = out.mutable_data();
  {
    py::gil_scoped_release free;
    for (py::ssize_t y = 0; y < h; ++y) {
      const uchar* line = image.constScanLine(static_cast<int>(y));
      if (deep) {
        auto* to = static_cast<std::uint16_t*>(data) + y * w * 3;
        const auto* from = reinterpret_cast<const QRgba64*>(line);
        for (py::ssize_t x = 0; x < w; ++x) {
          to[3 * x] = from[x].red();
          to[3 * x + 1] = from[x].green();
          to[3 * x + 2] = from[x].blue();
        }
      } else {
        auto* to = static_cast<std::uint8_t*>(data) + y * w * 3;
        const auto* from = reinterpret_cast<const QRgb*>(line);
        for (py::ssize_t x = 0; x < w; ++x) {
          to[3 * x] = static_cast<std::uint8_t>(qRed(from[x]));
          to[3 * x + 1] = static_cast<std::uint8_t>(qGreen(from[x]));
          to[3 * x + 2] = static_cast<std::uint8_t>(qBlue(from[x]));
        }
      }
    }
  }
  return out;
}

// An H x W x 3 array of uint8 or uint16 as a picture of 8 or 16 bits a
// channel.
QImage ImageOf(const py::array& picture) {
  if (picture.ndim() != 3 || picture.shape(2) != 3) {
    throw SettingRefused("Obrázek musí být pole V × Š × 3.");
  }
  const bool deep = py::isinstance<py::array_t<std::uint16_t>>(picture);
  if (!deep && !py::isinstance<py::array_t<std::uint8_t>>(picture)) {
    throw SettingRefused("Obrázek musí mít body typu uint8 nebo uint16.");
  }
  constexpr py::ssize_t kLongestSide = std::numeric_limits<int>::max();
  if (picture.shape(0) < 1 || picture.shape(1) < 1 || picture.shape(0) > kLongestSide ||
      picture.shape(1) > kLongestSide) {
    throw SettingRefused(
        "Obrázek " + std::to_string(picture.shape(0)) + " × " + std::to_string(picture.shape(1)) +
        " bodů nelze uložit: strana musí mít od 1 do " + std::to_string(kLongestSide) + " bodů.");
  }
  const int h = static_cast<int>(picture.shape(0));
  const int w = static_cast<int>(picture.shape(1));
  QImage image(w, h, deep ? QImage::Format_RGBX64 : QImage::Format_RGB32);
  if (image.isNull()) throw MemoryRefused("Na obrázek není dost paměti.");
  const py::array flat = py::array::ensure(picture, py::array::c_style);
  const void* data = flat.data();
  py::gil_scoped_release free;
  for (int y = 0; y < h; ++y) {
    uchar* line = image.scanLine(y);
    if (deep) {
      const auto* from = static_cast<const std::uint16_t*>(data) + std::size_t(y) * w * 3;
      auto* to = reinterpret_cast<QRgba64*>(line);
      for (int x = 0; x < w; ++x) {
        to[x] = QRgba64::fromRgba64(from[3 * x], from[3 * x + 1], from[3 * x + 2], 65535);
      }
    } else {
      const auto* from = static_cast<const std::uint8_t*>(data) + std::size_t(y) * w * 3;
      auto* to = reinterpret_cast<QRgb*>(line);
      for (int x = 0; x < w; ++x) to[x] = qRgb(from[3 * x], from[3 * x + 1], from[3 * x + 2]);
    }
  }
  return image;
}

// A drawing with the lock let go and the watch looking on: the picture as
// an array, the recipe of what was drawn.
py::tuple RenderNow(const RenderJob& job, std::optional<unsigned> threads, py::object cancel) {
  const unsigned count = ThreadsOf(threads);
  Watch watch(std::move(cancel));
  std::optional<Drawing> drawing;
  bool stopped = false;
  {
    py::gil_scoped_release free;
    try {
      drawing = Draw(job, count, watch.Progress());
    } catch (const Stopped&) {
      stopped = true;
    }
  }
  if (stopped) watch.Raise();
  return py::make_tuple(ArrayOf(drawing->image), drawing->drawn);
}

py::tuple Render(const Recipe& recipe, std::optional<std::uint64_t> passes,
                 const std::vector<std::string>& styleArgs, std::optional<unsigned> threads,
                 py::object cancel, std::optional<std::uint64_t> workLimit) {
  const RenderJob job = PlanJob(recipe, passes, styleArgs, workLimit);
  py::tuple drawn = RenderNow(job, threads, std::move(cancel));
  return py::make_tuple(drawn[0], drawn[1], job.warnings);
}

// ---------------------------------------------------------------------------
// Animations.

// An animation from the renderer's animation options; the base recipe with
// the passes its frames start from, as kresmar-render works them out.
class Frames {
 public:
  Frames(const Recipe& recipe, const std::vector<std::string>& animationArgs,
         std::optional<std::uint64_t> passes, const std::vector<std::string>& styleArgs) {
    std::vector<std::string> args = animationArgs;
    args.push_back("--");
    args.push_back("kresmar-%04d.png");
    Result<ParsedCommandLine> parsed = ParseRenderCommandLine(args);
    if (!parsed) throw SettingRefused(parsed.error());
    const std::optional<Animation> animation =
        ChooseAnimation(parsed->options.animation, std::nullopt);
    if (!animation) {
      throw SettingRefused("Animace potřebuje volbu --animate NASTAVENÍ=OD:DO.");
    }
    animation_ = *animation;
    const bool passesSwept =
        std::any_of(animation_.sweeps.begin(), animation_.sweeps.end(),
                    [](const Sweep& s) { return s.setting == AnimatedSetting::Passes; });
    // The pass count of the first frame, as a single picture's.
    RenderJob first = PlanJob(FrameRecipe(recipe, animation_, 0), passes, styleArgs);
    Recipe base = recipe;
    ApplyStyleOptions(ReadOptions(styleArgs).style, base);
    base.passes = passesSwept && !passes ? recipe.passes : first.passes;
    base_ = std::move(base);
    deep_ = first.deep;
  }

  std::uint32_t Count() const { return animation_.frames; }

  py::tuple Frame(std::uint32_t frame, std::optional<unsigned> threads, py::object cancel) {
    if (frame >= animation_.frames) throw py::index_error();
    RenderJob job;
    job.recipe = FrameRecipe(base_, animation_, frame);
    job.passes = job.recipe.passes;
    job.deep = deep_;
    return RenderNow(job, threads, std::move(cancel));
  }

 private:
  Recipe base_;
  Animation animation_;
  bool deep_ = false;
};

// ---------------------------------------------------------------------------
// Points.

// The passes of a render one block after another, as the plain render
// works them out: the same positions and colours in the same order.
class PointStream {
 public:
  PointStream(const Recipe& recipe, std::uint64_t start, std::uint64_t count)
      : random_(0), left_(count), next_(start) {
    if (start > ~std::uint64_t{0} - count) throw SettingRefused("Příliš mnoho průchodů.");
    const FigureRun run = FigureRunOf(recipe, start + count, false);
    run.StartAt(start, params_, state_, random_);
    inputs_ = run.Inputs();
  }

  // The next block of at most `most` points, or none at the end. A block
  // takes at most the memory a render may take.
  std::optional<py::array_t<PlottedPoint>> Next(std::uint64_t most) {
    if (most == 0) throw SettingRefused("Blok musí mít aspoň jeden bod.");
    if (left_ == 0) return std::nullopt;
    const std::uint64_t points = std::min(most, left_);
    constexpr std::uint64_t kBytes = sizeof(PlottedPoint);
    if (Result<void> fits =
            MemoryProblem("Blok z " + std::to_string(points) + " bodů",
                          points > std::numeric_limits<std::uint64_t>::max() / kBytes
                              ? std::nullopt
                              : std::optional<std::uint64_t>(points * kBytes),
                          RenderMemoryLimit());
        !fits) {
      throw MemoryRefused(fits.error());
    }
    const auto n = static_cast<py::ssize_t>(points);
    py::array_t<PlottedPoint> block(n);
    PlottedPoint* out = block.mutable_data();
    {
      py::gil_scoped_release free;
      RenderPasses(tables_, params_, state_, inputs_, random_, out, static_cast<std::size_t>(n));
    }
    left_ -= static_cast<std::uint64_t>(n);
    next_ += static_cast<std::uint64_t>(n);
    return block;
  }

  std::uint64_t NextPass() const { return next_; }

 private:
  PassTables tables_;
  DrawingParams params_;
  RenderState state_;
  PassInputs inputs_;
  Random random_;
  std::uint64_t left_;
  std::uint64_t next_;
};

// ---------------------------------------------------------------------------
// The explorer's judge.

std::string_view VerdictKey(Verdict verdict) {
  switch (verdict) {
    case Verdict::Kept:
      return "kept";
    case Verdict::Blank:
      return "blank";
    case Verdict::Unseen:
      return "unseen";
    case Verdict::OffPicture:
      return "off_picture";
    case Verdict::ShortCycle:
      return "short_cycle";
    case Verdict::Dot:
      return "dot";
    case Verdict::Line:
      return "line";
    case Verdict::Noise:
      return "noise";
    case Verdict::Seen:
      return "seen";
  }
  return {};
}

// The judge's measures of the recipe's passes (by default those a render
// draws) and its verdict against the hashes of the figures kept before, as
// kresmar-render --explore judges a candidate.
py::tuple Judge(const Recipe& recipe, std::optional<std::uint64_t> passes,
                const std::vector<std::uint64_t>& seen) {
  const RenderJob job = PlanJob(recipe, passes, {});
  FigureMeasures m;
  {
    py::gil_scoped_release free;
    m = MeasureRecipe(job.recipe, job.passes);
  }
  const Verdict verdict = JudgeFigure(m, seen);
  py::dict measures;
  measures["coverage"] = m.coverage;
  measures["off_picture"] = m.offPicture;
  measures["unseen"] = m.unseen;
  measures["entropy"] = m.entropy;
  measures["evenness"] = m.evenness;
  measures["dimension"] = m.dimension;
  measures["thinness"] = m.thinness;
  measures["extent"] = m.extent;
  measures["cycle"] = m.cycle;
  measures["hash"] = m.hash;
  return py::make_tuple(VerdictKey(verdict), VerdictName(verdict), measures);
}

// ---------------------------------------------------------------------------
// Pen plotters.

// The figure as kresmar-render writes it into an SVG for a pen plotter,
// with the plot's options as its command line takes them.
py::dict PlotSvg(const Recipe& recipe, std::optional<std::uint64_t> passes,
                 std::vector<std::string> args) {
  args.push_back("--");
  args.push_back("kresmar.svg");
  Result<ParsedCommandLine> parsed = ParseRenderCommandLine(args);
  if (!parsed) throw SettingRefused(parsed.error());
  const RenderOptions& options = parsed->options;
  Recipe plain = recipe;
  plain.densityStyle.reset();  // a plotter draws lines
  const RenderJob job = PlanJob(plain, passes, {});
  const Result<plot::Setup, plot::SetupRefusal> setup =
      plot::SetUpPlot(options, job.recipe, job.passes);
  if (!setup) {
    if (setup.error().kind == plot::SetupRefusal::Kind::Memory) {
      throw MemoryRefused(setup.error().message);
    }
    throw SettingRefused(setup.error().message);
  }
  // Long plots stop at Ctrl+C as drawings do.
  Watch watch{py::none()};
  const std::function<void(std::uint64_t)> progress = watch.Progress();
  plot::Plotted plotted;
  bool stopped = false;
  {
    py::gil_scoped_release free;
    try {
      plotted = plot::PlotFigure(job.recipe, job.passes, setup->settings, setup->page,
                                 [&progress] { progress(0); });
    } catch (const Stopped&) {
      stopped = true;
    }
  }
  if (stopped) watch.Raise();
  py::dict out;
  out["svg"] = plotted.svg;
  out["recipe"] = plotted.drawn;
  out["strokes"] = plotted.strokes;
  out["pen_down"] = plotted.penDown;
  out["pen_up"] = plotted.penUp;
  out["pen_up_unordered"] = plotted.penUpUnordered;
  out["dots"] = plotted.dots;
  return out;
}

// ---------------------------------------------------------------------------
// Files.

// Writes the picture as a PNG, with the recipe when there is one; the
// picture then has the recipe's size.
void SavePng(const std::string& name, const py::array& picture, const Recipe* recipe,
             std::optional<int> dpi, std::optional<int> compression,
             std::optional<unsigned> threads) {
  const QImage image = ImageOf(picture);
  const int width = recipe ? static_cast<int>(CanvasAreaSide(recipe->pictureWidth)) : 0;
  const int height = recipe ? static_cast<int>(CanvasAreaSide(recipe->pictureHeight)) : 0;
  if (recipe && (image.width() != width || image.height() != height)) {
    throw SettingRefused("Obrázek má " + std::to_string(image.width()) + " × " +
                         std::to_string(image.height()) + " bodů, recept " + std::to_string(width) +
                         " × " + std::to_string(height) + ".");
  }
  std::vector<std::string> args;
  if (dpi) args.push_back("--dpi=" + std::to_string(*dpi));
  if (compression) args.push_back("--compression=" + std::to_string(*compression));
  const RenderOptions options = ReadOptions(args);
  const unsigned count = ThreadsOf(threads);
  const QByteArray text = recipe ? QByteArray::fromStdString(WriteRecipe(*recipe)) : QByteArray();
  PictureResult saved;
  {
    py::gil_scoped_release free;
    saved = SavePicture(image, NameOf(name), PictureFormat::Png, text,
                        options.dpi.value_or(kPictureDpi),
                        options.compression.value_or(kPngCompression), count, PipeReader::Wait);
  }
  if (!saved) throw FileRefused(QuotedName(name) + ": " + saved.error().toStdString());
}

// A picture as PNG bytes, for a notebook to show.
py::bytes PngBytes(const py::array& picture) {
  const QImage image = ImageOf(picture);
  QByteArray bytes;
  {
    py::gil_scoped_release free;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) bytes.clear();
  }
  if (bytes.isEmpty()) throw MemoryRefused("Obrázek nelze zapsat jako PNG.");
  return py::bytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A PNG's pixels at the depth it was saved with, and its recipe when it
// carries a good one.
py::tuple ReadPng(const std::string& name) {
  QFile file;
  if (const Result<void, QString> opened = OpenForReading(NameOf(name), file); !opened) {
    throw FileRefused(QuotedName(name) +
                      ": obrázek nelze přečíst: " + opened.error().toStdString());
  }
  QImage image;
  {
    py::gil_scoped_release free;
    const QuietQtLog quiet;
    QImageReader reader(&file, "PNG");
    const QImage::Format format = reader.imageFormat();
    const bool deep = format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64;
    if (reader.read(&image)) {
      image = image.convertToFormat(deep ? QImage::Format_RGBX64 : QImage::Format_RGB32);
    } else {
      image = QImage();
    }
  }
  if (image.isNull()) throw SettingRefused(QuotedName(name) + ": obrázek nelze přečíst.");
  py::object recipe = py::none();
  if (const RecipeReadResult read = ReadPictureRecipe(NameOf(name)); read) {
    if (RecipeParseResult parsed = ReadRecipe(read->toStdString()); parsed) {
      recipe = py::cast(std::move(*parsed));
    }
  }
  return py::make_tuple(ArrayOf(image), recipe);
}

std::string BoxName(int box) { return "Combo" + std::to_string(box + 1); }

}  // namespace
}  // namespace kresmar

PYBIND11_MODULE(_kresmar, m) {
  using namespace kresmar;
  m.doc() = "Kresmar's renderer: exact figures as numpy arrays.";

  static py::exception<Stopped> cancelled(m, "Cancelled", PyExc_Exception);
  Watch::SetCancelledType(cancelled.ptr());
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const SettingRefused& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const FileRefused& e) {
      PyErr_SetString(PyExc_OSError, e.what());
    } catch (const MemoryRefused& e) {
      PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const std::bad_alloc&) {
      PyErr_SetString(PyExc_MemoryError, "Není dost paměti.");
    } catch (const std::system_error& e) {
      PyErr_SetString(PyExc_OSError, (std::string("Systém odmítl: ") + e.what()).c_str());
    }
  });

  py::class_<Recipe>(m, "Recipe")
      .def(py::init(&StartingRecipe))
      .def("_with_options", &WithOptions)
      .def_static("_from_text", &RecipeFromText)
      .def_static("_read", &ReadRecipeOf)
      .def("text", &WriteRecipe)
      .def("__eq__", [](const Recipe& a, const Recipe& b) { return a == b; })
      .def("__copy__", [](const Recipe& r) { return r; })
      .def("__deepcopy__", [](const Recipe& r, py::dict) { return r; })
      .def(py::pickle([](const Recipe& r) { return WriteRecipe(r); },
                      [](const std::string& text) { return RecipeFromText(text); }))
      .def_property_readonly("boxes",
                             [](const Recipe& r) {
                               py::dict boxes;
                               for (int i = 0; i < 8; ++i) boxes[py::str(BoxName(i))] = r.boxes[i];
                               return boxes;
                             })
      .def_property_readonly("size",
                             [](const Recipe& r) {
                               return py::make_tuple(
                                   static_cast<int>(CanvasAreaSide(r.pictureWidth)),
                                   static_cast<int>(CanvasAreaSide(r.pictureHeight)));
                             })
      .def_readonly("custom_colours", &Recipe::customColours)
      .def_readonly("zoom_x", &Recipe::zoomX)
      .def_readonly("zoom_y", &Recipe::zoomY)
      .def_property_readonly("centre",
                             [](const Recipe& r) { return py::make_tuple(r.centreX, r.centreY); })
      .def_readonly("manual_centre", &Recipe::manualCentre)
      .def_readonly("increment_1", &Recipe::increment1)
      .def_readonly("increment_2", &Recipe::increment2)
      .def_readonly("background", &Recipe::background)
      .def_readonly("seed", &Recipe::seed)
      .def_readonly("passes", &Recipe::passes)
      .def_readonly("changed", &Recipe::changed)
      .def_property_readonly("style",
                             [](const Recipe& r) { return r.densityStyle ? "density" : "plain"; });

  m.def("_render", &Render, py::arg("recipe"), py::arg("passes"), py::arg("style_args"),
        py::arg("threads"), py::arg("cancel"), py::arg("work_limit"));
  m.def("_render_passes",
        [](const Recipe& recipe) { return PlanJob(recipe, std::nullopt, {}).passes; });
  m.def("_save_png", &SavePng);
  m.def("_png_bytes", &PngBytes);
  m.def("_judge", &Judge);
  m.def("_plot_svg", &PlotSvg);
  m.def("_read_png", &ReadPng);
  m.def("usable_cores", &UsableCores, "The threads a render uses when it is not told.");

  py::class_<Frames>(m, "_Frames")
      .def(py::init<const Recipe&, const std::vector<std::string>&, std::optional<std::uint64_t>,
                    const std::vector<std::string>&>())
      .def("__len__", &Frames::Count)
      .def("frame", &Frames::Frame);

  // A point as numpy sees it: x, y and the colour number (red in the
  // lowest byte), as the passes write them.
  PYBIND11_NUMPY_DTYPE(PlottedPoint, x, y, colour);
  py::class_<PointStream>(m, "_PointStream")
      .def(py::init<const Recipe&, std::uint64_t, std::uint64_t>())
      .def("next", &PointStream::Next)
      .def_property_readonly("next_pass", &PointStream::NextPass);
}
