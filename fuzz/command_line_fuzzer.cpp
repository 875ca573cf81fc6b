// libFuzzer target for the renderer's command line and an animation's
// lines in a recipe. The input is arguments, one a line, then an empty line
// and the recipe's animation lines. Any arguments and lines either read or
// are refused with a reason; a render that reads is planned or refused with
// a status and a line; a planned count is one the renderer can draw, and
// every frame's recipe (also the one after the last) has a count of passes
// within what a sweep takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/recipe.h"
#include "fuzz_support.h"
#include "render/animation.h"
#include "render/render_options.h"
#include "render/render_plan.h"

namespace kresmar::fuzz {
const char* const kTargetName = "command_line_fuzzer";
}  // namespace kresmar::fuzz

namespace {

using kresmar::fuzz::Check;

// The planned frames' passes: the first, the last and the one after it.
void CheckFrames(const kresmar::RenderPlan& plan) {
  using namespace kresmar;
  const Animation& animation = *plan.animation;
  Check(plan.firstFrame <= plan.lastFrame && plan.lastFrame < animation.frames,
        "frames beyond the animation", plan.lastFrame);
  for (const std::uint32_t frame : {0u, plan.lastFrame, animation.frames}) {
    const Recipe recipe = FrameRecipe(plan.picture.recipe, animation, frame);
    Check(recipe.passes <= (std::uint64_t{1} << 53) || recipe.passes == plan.picture.passes,
          "a frame's passes beyond a sweep's", static_cast<double>(recipe.passes));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kresmar;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t gap = input.find("\n\n");
  std::string_view line = input.substr(0, gap);
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  const std::string_view lines =
      gap == std::string_view::npos ? std::string_view() : input.substr(gap + 2);
  std::vector<std::string> args;
  for (std::size_t pos = 0; pos <= line.size() && !line.empty();) {
    const std::size_t end = std::min(line.find('\n', pos), line.size());
    args.emplace_back(line.substr(pos, end - pos));
    pos = end + 1;
  }

  const AnimationReadResult animation =
      ReadAnimationLines(WriteRecipe(DefaultRecipe()) + std::string(lines));
  Check(animation || !animation.error().empty(), "animation lines refused without a reason");

  const Result<ParsedCommandLine> parsed = ParseRenderCommandLine(args);
  if (!parsed) {
    Check(!parsed.error().empty(), "a command line refused without a reason");
    return 0;
  }
  const RenderOptions& options = parsed->options;
  const bool plans = parsed->action == RenderAction::Verify ||
                     (parsed->action == RenderAction::Render && !options.animation.encodePattern);
  if (!plans) return 0;
  std::optional<RecipeSource> source;
  if (options.recipePath || options.verifyPath) {
    source = RecipeSource{"f", DefaultRecipe(), animation ? animation->animation : std::nullopt};
  }
  const Result<RenderPlan, PlanRefusal> plan = PlanRender(options, source);
  if (!plan) {
    Check(!plan.error().message.empty(), "a render refused without a reason");
    Check(plan.error().status == kExitFailed || plan.error().status == kExitBadUsage,
          "a refusal's status", plan.error().status);
    return 0;
  }
  const PassPlan& picture = plan->picture;
  Check(picture.recipe.passes == picture.passes, "the plan's recipe has other passes");
  Check(picture.passes <= MaxDrawablePasses(picture.recipe, picture.inputs),
        "a count planned that cannot be drawn", static_cast<double>(picture.passes));
  Check(picture.width >= 1 && picture.height >= 1, "a picture without pixels");
  if (plan->animation) CheckFrames(*plan);
  return 0;
}
