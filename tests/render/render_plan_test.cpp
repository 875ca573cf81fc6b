// The plan of a render from the command line and a recipe: the passes it
// takes, the counts it refuses before drawing, and the animation's frames.
#include "render/render_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/recipe.h"

namespace kresmar {
namespace {

// The largest value of a 64-bit count, 2^64 - 1. The tests use it for a work limit that no count
// exceeds, and divide it to find the largest pass counts allowed.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Turns arguments into options the way the program does, so each case passes through the real
// parser. A line that does not parse is reported as a failure, and the test then goes on with
// default options.
RenderOptions Options(std::vector<std::string> args) {
  const Result<ParsedCommandLine> parsed = ParseRenderCommandLine(args);
  // EXPECT, because gtest's ASSERT returns without a value and so compiles only in functions
  // returning void.
  EXPECT_TRUE(parsed.has_value()) << parsed.error_or("");
  return parsed ? parsed->options : RenderOptions{};
}

// A recipe of a picture drawn with these many passes of the default figure
// (which repeats), its counts as a render of them leaves them.
RecipeSource Drawn(std::uint64_t passes, bool scatter = false) {
  RecipeSource source;
  source.name = "a.png";
  source.recipe = DefaultRecipe();
  source.recipe.pictureWidth = 64;
  source.recipe.pictureHeight = 48;
  source.recipe.centreX = AutoCentre(64);
  source.recipe.centreY = AutoCentre(48);
  source.recipe.passes = passes;
  // A scatter draws random numbers on each pass, so the figure no longer repeats and its work
  // grows with its passes.
  if (scatter) source.recipe.boxes[6] = "1";
  return source;
}

TEST(RenderPlan, TakesTheRecipesPassesAsTheyStandAndRefusesWorkBeyondTheBound) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::uint64_t recipePasses;
    bool scatter;
    int status;                // 0: planned
    // Refused rows leave this and longWork at their defaults, since the loop reads neither after a
    // refusal.
    std::uint64_t passes = 0;  // when planned
    bool longWork = false;
  };
  // The bound is inclusive: 1000 scattered passes are planned under a limit of 1000 and refused
  // under 999. Likewise kDefaultWorkLimit + 1 is refused by default and planned once the limit is
  // raised.
  const std::vector<Case> cases = {
      // A repeating figure works out its cycle alone, whatever its passes.
      {"repeating, above 10^8", {"o.png"}, 157'000'000, false, 0, 157'000'000},
      {"repeating, 2^62", {"o.png"}, 1ULL << 62, false, 0, 1ULL << 62},
      {"scattered, long", {"o.png"}, 157'000'000, true, 0, 157'000'000, true},
      {"scattered, beyond the default bound", {"o.png"}, kDefaultWorkLimit + 1, true, 2},
      {"scattered, at a lowered bound", {"--work-limit", "1000", "o.png"}, 1000, true, 0, 1000},
      {"scattered, beyond a lowered bound", {"--work-limit", "999", "o.png"}, 1000, true, 2},
      {"scattered, within a raised bound",
       {"--work-limit", "30000000000", "o.png"},
       kDefaultWorkLimit + 1,
       true,
       0,
       kDefaultWorkLimit + 1,
       true},
      {"--passes over the recipe's", {"--passes", "77", "o.png"}, 1'000, false, 0, 77},
  };
  for (const Case& c : cases) {
    const Result<RenderPlan, PlanRefusal> plan =
        PlanRender(Options(c.args), Drawn(c.recipePasses, c.scatter));
    if (c.status != 0) {
      ASSERT_FALSE(plan.has_value()) << c.what;
      EXPECT_EQ(plan.error().status, c.status) << c.what;
      // The status alone would not tell this refusal from another bad use of the command line, so
      // the message must name the option that sets the bound.
      EXPECT_NE(plan.error().message.find("--work-limit"), std::string::npos) << c.what;
      continue;
    }
    ASSERT_TRUE(plan.has_value()) << c.what << ": " << plan.error().message;
    // The count is held both in the picture and in its recipe, and the two must agree. With
    // --passes 77 over a recipe of 1000, both are 77.
    EXPECT_EQ(plan->picture.passes, c.passes) << c.what;
    EXPECT_EQ(plan->picture.recipe.passes, c.passes) << c.what;
    EXPECT_EQ(plan->longWork, c.longWork) << c.what;
    EXPECT_EQ(plan->picture.repeats, !c.scatter) << c.what;
    // The default figure's counters: 36000 passes of C1, 450 of C2.
    if (!c.scatter) {
      // 36000 is 80 times 450, so both counters are back at their start together after 36000
      // passes. The limit leaves room for one pass more, even where 2^62 are asked for.
      EXPECT_LE(plan->picture.work, 36'001u) << c.what;
    }
  }
}

// The numbers drawn before the start plus those of all the passes must fit 64 bits. This holds for
// a repeating figure too, though its work is only one cycle.
TEST(RenderPlan, RefusesPassCountsWhoseRandomNumbersDoNotFit64Bits) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::uint64_t startDraws;
    bool planned;
  };
  // Two numbers a pass; with colour scheme 4 (no custom colours) three.
  const std::uint64_t two = kMax / 2;
  // 2^64 - 1 divides by three exactly, so this count uses up the whole range, and one pass more
  // would wrap round to 2.
  const std::uint64_t three = kMax / 3;
  // Twice `two` is 2^64 - 2, so two numbers drawn beforehand make 2^64, one too many. The row of
  // 2^63 + 1 would wrap to 2 when doubled, a small number that a check made after the
  // multiplication would let through.
  const std::vector<Case> cases = {
      {"the most of two a pass", {"--passes", std::to_string(two), "o.png"}, 0, true},
      {"one more", {"--passes", std::to_string(two + 1), "o.png"}, 0, false},
      {"2^63 + 1", {"--passes", "9223372036854775809", "o.png"}, 0, false},
      {"all of 64 bits", {"--passes", std::to_string(kMax), "--scatter-x", "1", "o.png"}, 0, false},
      {"numbers drawn before the start", {"--passes", std::to_string(two), "o.png"}, 2, false},
      {"the most of three a pass",
       {"--passes", std::to_string(three), "--colour-scheme", "4", "o.png"},
       0,
       true},
      {"one more of three",
       {"--passes", std::to_string(three + 1), "--colour-scheme", "4", "o.png"},
       0,
       false},
  };
  for (const Case& c : cases) {
    // The recipe's own count is 0 because --passes replaces it in each row.
    RecipeSource source = Drawn(0);
    source.recipe.startDraws = c.startDraws;
    // A state at the save has to agree with the recipe's counts. Clearing it leaves the altered
    // startDraws nothing to contradict.
    source.recipe.atSave.reset();
    // A bound that never stops these: the count alone decides.
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--work-limit", std::to_string(kMax)});
    const Result<RenderPlan, PlanRefusal> plan = PlanRender(Options(args), source);
    EXPECT_EQ(plan.has_value(), c.planned) << c.what;
    if (!plan) {
      EXPECT_EQ(plan.error().status, kExitBadUsage) << c.what;
      // A refusal for too much work has the same status, so the text shows that the random numbers
      // were the reason.
      EXPECT_NE(plan.error().message.find("64 bitů"), std::string::npos) << c.what;
    }
  }
}

TEST(RenderPlan, EveryFramesPassCountGoesThroughTheSameChecks) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool recipeSweep;  // the sweep comes from the recipe's animation lines
    bool planned;
  };
  // 2^53, up to which a double holds every whole number exactly. Two random numbers a pass still
  // fit 64 bits, so the scattered rows are refused for their work.
  const std::string huge = "9007199254740992";
  // The costly frame stands at either end. In 1001:0 only the start is over the limit; in
  // scatter-x=0:1 the first frame has no scatter and repeats cheaply, so checking it alone would
  // miss the later ones.
  const std::vector<Case> cases = {
      {"a repeating figure's huge sweep",
       {"--animate", "passes=0:" + huge, "f-%d.png"},
       false,
       true},
      {"a scattered figure's huge sweep",
       {"--scatter-x", "1", "--animate", "passes=" + huge + ":0", "f-%d.png"},
       false,
       false},
      {"the same from the recipe", {"--scatter-x", "1", "f-%d.png"}, true, false},
      {"a scatter swept over huge passes",
       {"--passes", huge, "--animate", "scatter-x=0:1", "f-%d.png"},
       false,
       false},
      {"within the bound",
       {"--scatter-x", "1", "--animate", "passes=0:1000", "--work-limit", "1000", "f-%d.png"},
       false,
       true},
      {"beyond it",
       {"--scatter-x", "1", "--animate", "passes=1001:0", "--work-limit", "1000", "f-%d.png"},
       false,
       false},
  };
  for (const Case& c : cases) {
    RecipeSource source = Drawn(1000);
    if (c.recipeSweep) {
      Animation animation;
      // Both ends are huge, so each of the two frames is beyond the bound, and no --animate on the
      // line takes part.
      animation.sweeps = {{AnimatedSetting::Passes, 9007199254740992.0, 9007199254740992.0}};
      animation.frames = 2;
      source.animation = animation;
    }
    const Result<RenderPlan, PlanRefusal> plan = PlanRender(Options(c.args), source);
    EXPECT_EQ(plan.has_value(), c.planned) << c.what;
    if (!plan) {
      EXPECT_EQ(plan.error().status, kExitBadUsage) << c.what;
    }
  }
}

TEST(RenderPlan, AnimationsFramesAndRefusals) {
  const Result<RenderPlan, PlanRefusal> range =
      PlanRender(Options({"--animate", "start-c2=0:360", "--frames", "10", "--frame-range", "2:5",
                          "f-%d.png"}),
                 std::nullopt);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->firstFrame, 2u);
  EXPECT_EQ(range->lastFrame, 5u);
  ASSERT_TRUE(range->animation.has_value());
  // With no recipe and no --passes, one whole cycle of the first frame.
  EXPECT_EQ(range->picture.passes, 36'000u);

  // Frames are numbered from 0, so ten of them end at 9 and a range up to 10 is refused.
  const Result<RenderPlan, PlanRefusal> beyond =
      PlanRender(Options({"--animate", "start-c2=0:360", "--frames", "10", "--frame-range", "2:10",
                          "f-%d.png"}),
                 std::nullopt);
  ASSERT_FALSE(beyond.has_value());
  EXPECT_EQ(beyond.error().status, kExitBadUsage);

  // Frames named, but no sweep on the line or in the recipe.
  const Result<RenderPlan, PlanRefusal> none = PlanRender(Options({"f-%d.png"}), Drawn(10));
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().status, kExitBadUsage);
}

TEST(RenderPlan, VerifyTakesThePicturesRecipeAndItsStrictness) {
  RecipeSource changed = Drawn(200'000'000);
  changed.recipe.changed = true;
  // Without --strict a changed recipe is still planned, with its own pass count and exactly one
  // warning.
  const Result<RenderPlan, PlanRefusal> warned =
      PlanRender(Options({"--verify", "a.png"}), changed);
  ASSERT_TRUE(warned.has_value());
  EXPECT_EQ(warned->action, RenderAction::Verify);
  EXPECT_EQ(warned->picture.passes, 200'000'000u);
  ASSERT_EQ(warned->warnings.size(), 1u);
  EXPECT_NE(warned->warnings[0].find("Changed 1"), std::string::npos);

  // The same recipe under --strict is refused as a failure, not as bad usage as the work limit
  // below is.
  const Result<RenderPlan, PlanRefusal> strict =
      PlanRender(Options({"--strict", "--verify", "a.png"}), changed);
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error().status, kExitFailed);

  const Result<RenderPlan, PlanRefusal> tooMuch =
      PlanRender(Options({"--work-limit", "10", "--verify", "a.png"}), Drawn(11, true));
  ASSERT_FALSE(tooMuch.has_value());
  EXPECT_EQ(tooMuch.error().status, kExitBadUsage);
}

// A recipe drawn smaller already and made smaller again: a Scale that would
// round to 0 is refused, naming the option; any other reads back.
TEST(RenderPlan, RefusesAScaleThatRoundsToNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    float recipeScale;
    const char* option;  // the option named, or none: planned
  };
  // The new factor multiplies the recipe's scale. 1e-30 times 1e-30 is 1e-60, far below the least
  // float of about 1.4e-45, and becomes 0; 1e-15 times 1e-30 is 1e-45, which rounds up to that
  // least float. 1e-44 is only about seven such steps, so fitting it to a tiny page leaves
  // nothing.
  const std::vector<Case> cases = {
      {"--scale, to 0", {"--scale", "1e-30", "o.png"}, 1e-30f, "--scale"},
      {"--scale, to the least float", {"--scale", "1e-15", "o.png"}, 1e-30f, nullptr},
      {"--scale of a recipe as drawn", {"--scale", "1e-30", "o.png"}, 1.0f, nullptr},
      {"--print, to 0", {"--print", "1x1mm", "--dpi", "1", "o.png"}, 1e-44f, "--print"},
      {"--print, small", {"--print", "1x1mm", "--dpi", "1", "o.png"}, 1e-30f, nullptr},
  };
  for (const Case& c : cases) {
    RecipeSource source = Drawn(1000);
    source.recipe.scaled = RecipeScale{c.recipeScale, 640, 480};
    const Result<RenderPlan, PlanRefusal> plan = PlanRender(Options(c.args), source);
    if (c.option != nullptr) {
      ASSERT_FALSE(plan.has_value()) << c.what;
      EXPECT_EQ(plan.error().status, kExitBadUsage) << c.what;
      // Position 0 means the message begins with the option, so a mention further on would not do.
      EXPECT_EQ(plan.error().message.find(std::string("Volba ") + c.option + ":"), 0u)
          << plan.error().message;
      continue;
    }
    ASSERT_TRUE(plan.has_value()) << c.what << ": " << plan.error().message;
    const Recipe& planned = plan->picture.recipe;
    ASSERT_TRUE(planned.scaled.has_value()) << c.what;
    EXPECT_GT(planned.scaled->scale, 0.0f) << c.what;
    // The scale must survive being written as text and read again, even when it is the least
    // float.
    const RecipeParseResult again = ReadRecipe(WriteRecipe(planned));
    EXPECT_TRUE(again.has_value()) << c.what << ": " << again.error_or("");
  }
}

}  // namespace
}  // namespace kresmar
