#include "render/render_plan.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "canvas/pixel_rules.h"
#include "engine/counter_orbit.h"
#include "engine/figure_run.h"
#include "platform/machine.h"
#include "render/density_options.h"
#include "render/recipe_scale.h"

namespace kresmar {

namespace {

Unexpected<PlanRefusal> Refuse(int status, std::string message) {
  return Unexpected(PlanRefusal{status, std::move(message)});
}

std::string QuotedName(const std::string& name) { return "„" + name + "“"; }

// Whether the passes of a picture can be drawn and are within the work the
// user allows. `what` starts the message.
Result<void, PlanRefusal> CheckPasses(const PassPlan& plan, std::uint64_t limit,
                                      const std::string& what) {
  const std::uint64_t drawable = MaxDrawablePasses(plan.recipe, plan.inputs);
  if (plan.passes > drawable) {
    return Refuse(kExitBadUsage, what + std::to_string(plan.passes) + " nelze nakreslit: nejvýše " +
                                     std::to_string(drawable) +
                                     ", aby se počet náhodných čísel vešel do 64 bitů.");
  }
  if (plan.work > limit) {
    return Refuse(kExitBadUsage,
                  what + std::to_string(plan.passes) + " by znamenal spočítat " +
                      std::to_string(plan.work) + " průchodů jeden po druhém" +
                      (plan.repeats ? " (cyklus čítačů je dlouhý)" : " (obrazec se neopakuje)") +
                      ", víc než mez " + std::to_string(limit) +
                      "; mez zvyšte volbou --work-limit.");
  }
  return {};
}

// The sweeps that can change whether a frame repeats, or its cycle.
bool ChangesTheCycle(AnimatedSetting setting) {
  switch (setting) {
    case AnimatedSetting::ZoomX:
    case AnimatedSetting::ZoomY:
    case AnimatedSetting::CentreX:
    case AnimatedSetting::CentreY:
    case AnimatedSetting::Passes:
      return false;
    default:
      return true;
  }
}

// The frame of the animation with the most work, as far as it can be told
// without planning every frame: the passes of a sweep are largest at one of
// its ends, and a sweep that moves the counters or the scatter may take any
// frame off its cycle, so that its work is all its passes.
PassPlan HeaviestFrame(const Recipe& base, const Animation& animation) {
  PassPlan heaviest;
  for (const std::uint32_t frame : {0u, animation.frames - 1}) {
    const Recipe recipe = FrameRecipe(base, animation, frame);
    PassPlan plan = PlanPasses(recipe, recipe.passes);
    if (plan.work >= heaviest.work) heaviest = std::move(plan);
  }
  const bool anyFrame = std::any_of(animation.sweeps.begin(), animation.sweeps.end(),
                                    [](const Sweep& s) { return ChangesTheCycle(s.setting); });
  if (anyFrame) {
    heaviest.repeats = false;
    heaviest.work = heaviest.passes;
  }
  return heaviest;
}

// The passes of a render when neither a recipe nor --passes gives them:
// one whole cycle of the counters from 0.
Result<std::uint64_t, PlanRefusal> DefaultPasses(const Recipe& first) {
  const auto cycle = CycleLength(first.increment1, first.increment2, kCycleLimit);
  if (!cycle) {
    return Refuse(kExitBadUsage, "Čítače se s těmito přírůstky nevrátí současně na 0 do " +
                                     std::to_string(kCycleLimit) +
                                     " průchodů; počet průchodů zadejte volbou --passes.");
  }
  return *cycle;
}

// The passes to draw: --passes, the passes per pixel (--density or the
// recipe's), the recipe's own count, or one whole cycle. `recipe` loses its
// passes per pixel when --passes gives a number.
Result<std::uint64_t, PlanRefusal> ChoosePasses(const RenderOptions& options, bool fromRecipe,
                                                const std::optional<Animation>& animation,
                                                Recipe& recipe) {
  if (options.passes) {
    // Passes given as a number are not given per pixel, whatever the
    // recipe said: its picture at another size would be drawn otherwise.
    if (recipe.densityStyle) recipe.densityStyle->density.reset();
    return *options.passes;
  }
  const auto recipePerPixel = fromRecipe ? RecipePassesPerPixel(recipe) : std::nullopt;
  if (options.style.perPixel || recipePerPixel) {
    const auto perPixel =
        options.style.perPixel ? PassesPerPixel(*options.style.perPixel, recipe) : recipePerPixel;
    if (!perPixel) {
      return Refuse(kExitBadUsage,
                    "Průchodů na bod obrázku je na tuto velikost obrázku příliš "
                    "mnoho (nejvýše " +
                        std::to_string(kMaxDensityPasses) + " průchodů celkem).");
    }
    return *perPixel;
  }
  const bool passesSwept =
      animation && std::any_of(animation->sweeps.begin(), animation->sweeps.end(),
                               [](const Sweep& s) { return s.setting == AnimatedSetting::Passes; });
  // A recipe's own count is taken as it stands.
  if (fromRecipe || passesSwept) return recipe.passes;
  // An animation's cycle is that of its first frame.
  return DefaultPasses(animation ? FrameRecipe(recipe, *animation, 0) : recipe);
}

// The style of the plan's picture, its threads, and the warning of a
// density picture whose figure is not whole.
void Finish(const RenderOptions& options, RenderPlan& plan) {
  const Recipe& recipe = plan.picture.recipe;
  plan.style = recipe.densityStyle ? DrawStyle::Density : DrawStyle::Plain;
  if (recipe.densityStyle) {
    plan.supersample = static_cast<int>(recipe.densityStyle->supersample);
    plan.gamma = recipe.densityStyle->gamma;
    plan.brightness = recipe.densityStyle->brightness;
    if (!plan.animation) {
      if (auto warning = IncompleteFigureWarning(recipe, plan.picture.passes)) {
        plan.warnings.push_back(std::move(*warning));
      }
    }
  }
  plan.longWork = plan.work > kLongWork;
  plan.threads = options.threads.value_or(UsableCores());
}

// The plan of --verify: the recipe as it stands.
Result<RenderPlan, PlanRefusal> PlanVerify(const RenderOptions& options,
                                           const RecipeSource& source) {
  RenderPlan plan;
  plan.action = RenderAction::Verify;
  if (Result<void> checked = CheckChanged(source, options, plan.warnings); !checked) {
    return Refuse(kExitFailed, std::move(checked).error());
  }
  const Recipe& recipe = source.recipe;
  if (!RenderSizeWithinLimits(recipe.pictureWidth, recipe.pictureHeight)) {
    return Refuse(kExitFailed, RecipeTooLarge() + ".");
  }
  plan.picture = PlanPasses(recipe, recipe.passes);
  const std::uint64_t limit = options.workLimit.value_or(kDefaultWorkLimit);
  if (Result<void, PlanRefusal> fits = CheckPasses(plan.picture, limit, "Počet průchodů receptu ");
      !fits) {
    return Unexpected(std::move(fits).error());
  }
  plan.work = plan.picture.work;
  Finish(options, plan);
  return plan;
}

}  // namespace

std::string RecipeTooLarge() {
  return "Obrázek receptu je příliš velký (nejvýše " + std::to_string(kCanvasMaxSide) +
         " bodů na stranu)";
}

Result<void> CheckChanged(const RecipeSource& source, const RenderOptions& options,
                          std::vector<std::string>& warnings) {
  if (!source.recipe.changed) return {};
  const std::string what =
      "Obrázek " + QuotedName(source.name) + " nebyl nakreslen s jedním nastavením (Changed 1)";
  if (options.strict) return Unexpected(what + "; s volbou --strict se nekreslí.");
  warnings.push_back(what + "; kreslí se obrazec nastavení při uložení, ne ten obrázek.");
  return {};
}

std::uint64_t MaxDrawablePasses(const Recipe& recipe, const PassInputs& inputs) {
  const std::uint64_t left = std::numeric_limits<std::uint64_t>::max() - recipe.startDraws;
  return left / static_cast<std::uint64_t>(DrawsPerPass(inputs));
}

PassPlan PlanPasses(const Recipe& recipe, std::uint64_t passes) {
  PassPlan plan;
  plan.recipe = recipe;
  plan.recipe.passes = passes;
  plan.passes = passes;
  plan.inputs = PassInputsOf(recipe);
  plan.width = static_cast<int>(CanvasAreaSide(recipe.pictureWidth));
  plan.height = static_cast<int>(CanvasAreaSide(recipe.pictureHeight));
  plan.repeats = !PointsUseRandom(plan.inputs);
  plan.work = passes;
  if (plan.repeats && passes > 0) {
    // Followed no further than the passes go, as the render follows them.
    const auto joint = JointRepeatOf(CounterOrbit(recipe.startC1, recipe.increment1, passes),
                                     CounterOrbit(recipe.startC2, recipe.increment2, passes));
    if (joint && passes > joint->tail + joint->cycle) plan.work = joint->tail + 1 + joint->cycle;
  }
  return plan;
}

std::string LongWorkNote(const RenderPlan& plan) {
  if (!plan.longWork) return {};
  return "dlouhé kreslení: " + std::to_string(plan.work) + " průchodů jeden po druhém";
}

Result<RenderPlan, PlanRefusal> PlanRender(const RenderOptions& options,
                                           const std::optional<RecipeSource>& source) {
  if (options.verifyPath) {
    if (!source) return Refuse(kExitFailed, "Chybí recept obrázku.");
    return PlanVerify(options, *source);
  }
  RenderPlan plan;
  Recipe recipe = DefaultRecipe();
  recipe.seed = kDefaultRenderSeed;
  if (source) {
    if (Result<void> checked = CheckChanged(*source, options, plan.warnings); !checked) {
      return Refuse(kExitFailed, std::move(checked).error());
    }
    recipe = source->recipe;
  }
  ApplyOverrides(options.settings, recipe);
  ApplyStyleOptions(options.style, recipe);
  // --size is checked as it is read; this is a recipe's own size.
  if (!RenderSizeWithinLimits(recipe.pictureWidth, recipe.pictureHeight)) {
    return Refuse(kExitFailed, RecipeTooLarge() + "; jinou velikost zadejte volbou --size.");
  }
  const float recipeScale = recipe.scaled ? recipe.scaled->scale : 1.0f;
  if (options.scale) ScaleRecipeBy(recipe, *options.scale);
  const bool svg = options.format == OutputFormat::Svg;
  // An SVG's page is in millimetres, not pixels; its figure has one style.
  if (options.print && !svg) {
    FitRecipeOnPage(recipe, *options.print, options.dpi.value_or(kDefaultPrintDpi));
  }
  // A recipe drawn smaller already, made smaller again: its Scale may
  // round to 0, which no recipe holds.
  if (recipe.scaled && !(recipe.scaled->scale > 0)) {
    char scale[32];
    const std::to_chars_result end = std::to_chars(scale, scale + sizeof scale, recipeScale);
    return Refuse(kExitBadUsage, std::string("Volba ") + (options.scale ? "--scale" : "--print") +
                                     ": obrazec receptu se Scale " + std::string(scale, end.ptr) +
                                     " by byl zmenšen na Scale 0; tak malý obrazec nelze "
                                     "nakreslit.");
  }
  if (svg) recipe.densityStyle.reset();
  if ((options.scale || options.print) &&
      !RenderSizeWithinLimits(recipe.pictureWidth, recipe.pictureHeight)) {
    char sides[96];
    std::snprintf(sides, sizeof sides, "%.0f × %.0f", static_cast<double>(recipe.pictureWidth),
                  static_cast<double>(recipe.pictureHeight));
    return Refuse(kExitBadUsage, "Zvětšený obrázek by měl " + std::string(sides) +
                                     " bodů, nejvýše lze " + std::to_string(kCanvasMaxSide) +
                                     " bodů na stranu.");
  }

  if (options.movie) {
    plan.animation = ChooseAnimation(options.animation, source ? source->animation : std::nullopt);
    if (!plan.animation) {
      return Refuse(kExitBadUsage,
                    "Animace potřebuje volbu --animate NASTAVENÍ=OD:DO (nebo --recipe "
                    "s receptem animace).");
    }
    const Animation& animation = *plan.animation;
    plan.lastFrame = animation.frames - 1;
    if (options.animation.frameRange) {
      plan.firstFrame = options.animation.frameRange->first;
      plan.lastFrame = options.animation.frameRange->second;
      if (plan.lastFrame >= animation.frames) {
        return Refuse(kExitBadUsage, "Animace má " + std::to_string(animation.frames) +
                                         " snímků, číslované od 0 do " +
                                         std::to_string(animation.frames - 1) +
                                         "; volba --frame-range je mimo.");
      }
    }
  }

  const Result<std::uint64_t, PlanRefusal> passes =
      ChoosePasses(options, source.has_value(), plan.animation, recipe);
  if (!passes) return Unexpected(passes.error());
  recipe.passes = *passes;
  const std::uint64_t limit = options.workLimit.value_or(kDefaultWorkLimit);
  if (plan.animation) {
    const PassPlan heaviest = HeaviestFrame(recipe, *plan.animation);
    if (Result<void, PlanRefusal> fits = CheckPasses(heaviest, limit, "Počet průchodů snímku ");
        !fits) {
      return Unexpected(std::move(fits).error());
    }
    plan.picture = PlanPasses(recipe, *passes);
    plan.work = heaviest.work;
    Finish(options, plan);
    return plan;
  }
  plan.picture = PlanPasses(recipe, *passes);
  if (Result<void, PlanRefusal> fits = CheckPasses(plan.picture, limit, "Počet průchodů "); !fits) {
    return Unexpected(std::move(fits).error());
  }
  plan.work = plan.picture.work;
  plan.deep = options.style.depth == 16;
  Finish(options, plan);
  return plan;
}

}  // namespace kresmar
