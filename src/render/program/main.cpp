// kresmar-render: draws a figure without a window and saves it as PNG (with
// its recipe) or BMP, or an animation as PNG frames or video. Its steps:
// the command line (render_options.h), the recipe (recipe_loading.h), the
// plan (render_plan.h), the drawing (draw.h, animate.h) and the file.
#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "animate.h"
#include "canvas/picture_file.h"
#include "draw.h"
#include "engine/recipe.h"
#include "explore.h"
#include "messages.h"
#include "output_check.h"
#include "platform/interrupt_cleanup.h"
#include "platform/system_file.h"
#include "plot.h"
#include "print_recipe.h"
#include "recipe_loading.h"
#include "render/render_options.h"
#include "render/render_plan.h"
#include "standard_output.h"
#include "terminal.h"
#include "verify.h"

namespace kresmar {
namespace {

// The picture of the plan drawn and saved to the output, or written to
// standard output.
int RenderPicture(const RenderOptions& options, const RenderPlan& plan) {
  const bool toStandardOutput = options.output == kStandardOutput;
  if (toStandardOutput) {
    if (IsTerminal(stdout)) {
      return Fail(kExitBadUsage,
                  "Obrázek se na terminál nevypisuje; standardní výstup přesměrujte do souboru "
                  "nebo roury.");
    }
  } else if (const Result<void> writable = CheckOutput(options.output); !writable) {
    return Fail(kExitFailed, writable.error());
  } else {
    WarnOfOtherEnding(options);
  }

  if (options.format == OutputFormat::Svg) {
    return Plot(options, plan.picture.recipe, plan.picture.passes);
  }
  const Result<Drawing, PlanRefusal> drawing = Draw(plan, options, plan.deep);
  if (!drawing) return Fail(drawing.error().status, drawing.error().message);
  const QImage& image = drawing->image;
  const Recipe& drawn = drawing->drawn;

  const bool png = options.format == OutputFormat::Png;
  const PictureFormat format = png ? PictureFormat::Png : PictureFormat::Bmp;
  const QByteArray recipeText = png ? QByteArray::fromStdString(WriteRecipe(drawn)) : QByteArray();
  const int dpi = PrintDpi(options);
  const int compression = options.compression.value_or(kPngCompression);
  // The PNG is compressed on the drawing's threads too.
  if (toStandardOutput) {
    const PictureResult written =
        WriteToStandardOutput(image, format, recipeText, dpi, compression, plan.threads);
    if (!written) return Fail(kExitFailed, "Standardní výstup: " + Utf8(written.error()));
    return 0;
  }
  const PictureResult saved = SavePicture(image, NameOf(options.output), format, recipeText, dpi,
                                          compression, plan.threads, PipeReader::Wait);
  if (!saved) return Fail(kExitFailed, QuotedName(options.output) + ": " + Utf8(saved.error()));
  return 0;
}

int Run(const std::vector<std::string>& args) {
  const Result<ParsedCommandLine> parsed = ParseRenderCommandLine(args);
  // --help and --version win over errors on the line: they come as values.
  if (!parsed) return Fail(kExitBadUsage, parsed.error());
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

  std::optional<RecipeSource> source;
  if (options.recipePath) {
    Result<RecipeSource> loaded = LoadRecipe(*options.recipePath, false);
    if (!loaded) return Fail(kExitFailed, loaded.error());
    source = std::move(*loaded);
  }
  const Result<RenderPlan, PlanRefusal> plan = PlanRender(options, source);
  if (!plan) return Fail(plan.error().status, plan.error().message);
  if (plan->animation) return Animate(options, *plan);
  return RenderPicture(options, *plan);
}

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
