/*
 * Builds one ExploreJob from the options, runs it and reports the outcome in Czech. The options'
 * settings and style are packed into `job.fix`, which is applied here to the base recipe and to
 * the parent, if one is given, so both carry the same forced values. Sizes are checked only after
 * that, and the messages at the end are made from the counts RunExplore returns.
 */
#include "explore.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "messages.h"
#include "platform/machine.h"
#include "recipe_loading.h"
#include "render/explore_run.h"
#include "render/render_plan.h"

namespace kresmar {

int Explore(const RenderOptions& options) {
  const ExploreOptions& e = options.explore;
  ExploreJob job;
  job.figures = *e.figures;
  job.folder = options.output;
  if (options.settings.seed) {
    job.seed = *options.settings.seed;
  } else {
    std::random_device device;
    // Two 32-bit draws fill the upper and the lower half of the seed. The clock is mixed in so
    // that a random_device that repeats its sequence still gives differing seeds.
    job.seed =
        (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  // Printed even with --quiet, and flushed at once so that the seed is out before the long run,
  // even if that run is interrupted.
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
  // Captures copies, so the job does not depend on the lifetime of these locals. The density is
  // cleared last, after the style options had their say.
  job.fix = [fixed, style](Recipe& recipe) {
    ApplyOverrides(fixed, recipe);
    ApplyStyleOptions(style, recipe);
    if (recipe.densityStyle) recipe.densityStyle->density.reset();
  };
  job.base = DefaultRecipe();
  job.fix(job.base);
  job.passes = options.passes.value_or(kDefaultExplorePasses);
  if (e.around) {
    const Result<RecipeSource> loaded = LoadRecipe(*e.around, false);
    if (!loaded) return Fail(kExitFailed, loaded.error());
    std::vector<std::string> warnings;
    // Looks at the recipe as it was loaded, before `fix` changes it. With --strict a refusal ends
    // the run here.
    if (const Result<void> checked = CheckChanged(*loaded, options, warnings); !checked) {
      return Fail(kExitFailed, checked.error());
    }
    for (const std::string& warning : warnings) Warn(options, warning);
    Recipe parent = loaded->recipe;
    // The pass count comes from the options, else from the parent, else from the default set
    // above.
    if (!options.passes) job.passes = parent.passes;
    job.fix(parent);
    job.parent = parent;
    job.parentName = *e.around;
  }
  // Runs after `fix`, so a size given in the options has already replaced the recipe's own and can
  // cure a parent that is too large.
  if (!RenderSizeWithinLimits(job.base.pictureWidth, job.base.pictureHeight) ||
      (job.parent &&
       !RenderSizeWithinLimits(job.parent->pictureWidth, job.parent->pictureHeight))) {
    return Fail(kExitFailed, RecipeTooLarge() + "; jinou velikost zadejte volbou --size.");
  }
  const Result<ExploreOutcome> outcome = RunExplore(job);
  if (!outcome) return Fail(kExitFailed, outcome.error());
  std::string dropped;
  // The index is the Verdict's numeric value. Entry 0 is left out, and so are verdicts that
  // dropped nothing; the rest are joined with commas, each name followed by its count.
  for (std::size_t v = 1; v < outcome->dropped.size(); ++v) {
    if (outcome->dropped[v] == 0) continue;
    dropped += (dropped.empty() ? "" : ", ") + std::string(VerdictName(static_cast<Verdict>(v))) +
               " " + std::to_string(outcome->dropped[v]);
  }
  if (!dropped.empty()) dropped = " (vyřazeno: " + dropped + ")";
  // The genitive after "Z" has one form from 2 on, so `few` and `many` are the same word.
  const std::string candidates =
      CountText(outcome->candidates, "kandidáta", "kandidátů", "kandidátů");
  if (outcome->kept == 0) {
    return Fail(kExitFailed, "Z " + candidates + " se nehodí žádný obrazec" + dropped +
                                 "; do složky " + QuotedName(options.output) +
                                 " se nic nezapsalo.");
  }
  // With 3 kept of 10 wanted this warns but the run still succeeds. A grid run is not measured
  // against `figures`.
  if (outcome->kept < job.figures && job.grid.empty()) {
    Warn(options, "Z " + candidates + " se hodí jen " +
                      CountText(outcome->kept, "obrazec", "obrazce", "obrazců") + " z " +
                      std::to_string(job.figures) + ".");
  }
  if (!options.quiet) {
    std::printf("Do složky %s: %s z %s a sheet.png%s.\n", QuotedName(options.output).c_str(),
                CountText(outcome->kept, "obrazec", "obrazce", "obrazců").c_str(),
                candidates.c_str(), dropped.c_str());
  }
  return 0;
}

}  // namespace kresmar
