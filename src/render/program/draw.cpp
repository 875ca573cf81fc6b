/*
 * Turns a plan into an image and the recipe of what was drawn, by a density route or a plain one.
 * Both first hold the expected memory against RenderMemoryLimit, and only then show warnings and
 * draw on the plan's threads, with one shared callback moving the progress bar. Nothing is
 * reported as an error here: a failure goes back as a PlanRefusal whose status and message the
 * caller shows.
 */
#include "draw.h"

#include "canvas/picture_file.h"
#include "messages.h"
#include "progress_bar.h"
#include "render/density.h"
#include "render/memory_limit.h"
#include "render/recipe_scale.h"
#include "render/render_figure.h"

namespace kresmar {

int PrintDpi(const RenderOptions& options) {
  return options.dpi.value_or(options.print ? kDefaultPrintDpi : kPictureDpi);
}

std::string NoMemoryFor(const PassPlan& picture) {
  return "Na obrázek " + std::to_string(picture.width) + " × " + std::to_string(picture.height) +
         " bodů není dost paměti.";
}

Result<Drawing, PlanRefusal> Draw(const RenderPlan& plan, const RenderOptions& options, bool deep) {
  const PassPlan& picture = plan.picture;
  const int width = picture.width;
  const int height = picture.height;
  const auto refuse = [](int status, std::string message) {
    return Unexpected(PlanRefusal{status, std::move(message)});
  };
  const auto warn = [&] {
    for (const std::string& warning : plan.warnings) Warn(options, warning);
  };
  Drawing result;
  // The bar's total is the plan's passes, not its `work`, which can be smaller for a figure that
  // repeats.
  ProgressBar bar(picture.passes, options.quiet, LongWorkNote(plan));
  const auto progress = [&](std::uint64_t done) { bar.Update(done); };
  if (plan.style == DrawStyle::Density) {
    DensitySettings settings;
    settings.supersample = plan.supersample;
    settings.look.gamma = plan.gamma;
    settings.look.brightness = plan.brightness;
    settings.threads = plan.threads;
    if (Result<void> fits =
            DensityMemoryProblem(width, height, settings.supersample, RenderMemoryLimit());
        !fits) {
      return refuse(kExitBadUsage, std::move(fits).error());
    }
    warn();
    Result<DensityPicture> drawn =
        RenderDensityPicture(picture.recipe, picture.inputs, picture.passes, settings, progress);
    if (!drawn) return refuse(kExitBadUsage, std::move(drawn).error());
    // The density drawing is the same for both depths; only its result is reduced here. The null
    // test below therefore covers the drawing and the conversion.
    result.image = deep ? drawn->image : EightBitPicture(drawn->image);
    if (result.image.isNull()) {
      // The same check asked again with a limit of 0, just for the text of its refusal; `.error()`
      // counts on that call refusing.
      return refuse(kExitBadUsage,
                    DensityMemoryProblem(width, height, settings.supersample, 0).error());
    }
    result.drawn = drawn->drawn.recipe;
    return result;
  }
  // The picture, and its copy at 16 bits.
  if (Result<void> fits = MemoryProblem(
          "Obrázek " + std::to_string(width) + " × " + std::to_string(height) + " bodů",
          PictureBytes(width, height, deep ? 12 : 4), RenderMemoryLimit());
      !fits) {
    return refuse(kExitBadUsage, std::move(fits).error());
  }
  warn();
  QImage image = BlankPicture(picture.recipe);
  // Within the limit but still not allocated is status 1; beyond the limit was status 2 above.
  if (image.isNull()) return refuse(kExitFailed, NoMemoryFor(picture));
  RenderSettings threads;
  threads.threads = plan.threads;
  // Draws into `image` in place, so the 16-bit copy has to be made after it.
  result.drawn =
      RenderFigure(picture.recipe, picture.inputs, picture.passes, image, progress, threads);
  // 16 bits a channel: each 8-bit value times 257, exactly.
  result.image = deep ? DeepPicture(image, threads.threads) : image;
  // `image` was tested before the drawing, so only the 16-bit copy can be null here.
  if (result.image.isNull()) return refuse(kExitFailed, NoMemoryFor(picture));
  return result;
}

}  // namespace kresmar
