// The plan of a render: everything kresmar-render decides before it draws,
// worked out once from the command line and the recipe. What to draw (the
// settings, a picture or an animation), how many passes and how much work
// they take, which style, and what the passes read from the boxes. Plain
// C++ that reads no file: the program, its tests and the Python module
// plan a render the same way, and hand the plan down as one value.
//
//   const Result<ParsedCommandLine> line = ParseRenderCommandLine(args);
//   const Result<RenderPlan, PlanRefusal> plan = PlanRender(line->options, source);
//   if (!plan) exit with plan.error().status after its message;
//   for (const std::string& warning : plan->warnings) ...;
//   then draw plan->picture.passes of plan->picture.recipe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/recipe.h"
#include "engine/render_pass.h"
#include "engine/result.h"
#include "render/animation.h"
#include "render/render_options.h"

namespace kresmar {

// The exit statuses of kresmar-render besides 0.
inline constexpr int kExitFailed = 1;    // drawing, saving or checking failed
inline constexpr int kExitBadUsage = 2;  // bad options, or a render that is not made

// A recipe read from a file: a picture, a video or a recipe text.
struct RecipeSource {
  std::string name;  // the file's name as the system gave it, for messages
  Recipe recipe;
  std::optional<Animation> animation;  // the animation the recipe is of
};

enum class DrawStyle { Plain, Density };

// The passes of one picture: the recipe they start from (its `passes` set
// to `passes`), what they read from the boxes, and the work they take.
struct PassPlan {
  Recipe recipe;
  std::uint64_t passes = 0;
  PassInputs inputs;  // ReadPassInputs of the recipe's boxes, read once
  int width = 0;      // the picture's sides in pixels
  int height = 0;
  // The points do not depend on the random numbers: the figure repeats
  // with its counters, and is drawn as their tail and one joint cycle.
  bool repeats = false;
  // The passes actually worked out: all of them, or for a figure that
  // repeats no more than its tail and one cycle.
  std::uint64_t work = 0;
};

// Work beyond this many passes takes a while: the progress bar says so.
inline constexpr std::uint64_t kLongWork = kCycleLimit;

struct RenderPlan {
  RenderAction action = RenderAction::Render;  // Render or Verify
  // The picture; for an animation the recipe every frame is made from
  // (FrameRecipe), with the pass count of the frames no sweep sets.
  PassPlan picture;
  DrawStyle style = DrawStyle::Plain;
  int supersample = 0;  // the density style's settings
  float gamma = 0;
  float brightness = 0;
  bool deep = false;  // 16 bits a channel (--depth 16)
  unsigned threads = 1;
  // The animation to draw, with the frames asked for; the recipe of frame
  // 0 is `picture.recipe`.
  std::optional<Animation> animation;
  std::uint32_t firstFrame = 0;
  std::uint32_t lastFrame = 0;
  // The passes worked out for the picture, or for an animation's heaviest
  // frame; when that is long (kLongWork) the progress bar says so.
  std::uint64_t work = 0;
  bool longWork = false;
  // Lines to warn with before drawing (shown unless --quiet).
  std::vector<std::string> warnings;
};

// Why a render is not made: the exit status and the one line to show.
struct PlanRefusal {
  int status = kExitBadUsage;
  std::string message;
};

// The plan of a render of `options` (from ParseRenderCommandLine, action
// Render or Verify) and the recipe it names, if any (--recipe, or the
// picture of --verify, read by the caller). Refused with the program's
// message and status: a recipe drawn with changing settings under
// --strict, a picture too large for the renderer, a pass count that is
// not drawable (the random sequence's count of numbers drawn must stay
// within 64 bits) or whose work is beyond --work-limit, an animation that
// has no sweep or whose frame range is beyond its frames.
Result<RenderPlan, PlanRefusal> PlanRender(const RenderOptions& options,
                                           const std::optional<RecipeSource>& source);

// The start of the message for a recipe whose picture has a side beyond the
// largest.
std::string RecipeTooLarge();

// A recipe whose picture was drawn while settings changed describes the
// figure of the settings at the save, not that picture: a warning put into
// `warnings`, or with --strict a refusal (why).
Result<void> CheckChanged(const RecipeSource& source, const RenderOptions& options,
                          std::vector<std::string>& warnings);

// The plan of `passes` passes of the recipe's picture: what they read from
// the boxes, whether the figure repeats and the work they take.
PassPlan PlanPasses(const Recipe& recipe, std::uint64_t passes);

// The most passes a render of the recipe can draw: its count of random
// numbers drawn, from its start on, stays within 64 bits.
std::uint64_t MaxDrawablePasses(const Recipe& recipe, const PassInputs& inputs);

// The progress bar's note for long work; empty when the work is not long.
std::string LongWorkNote(const RenderPlan& plan);

}  // namespace kresmar
