// The judge of explored figures: its measures on grids whose answer is
// known, and its verdicts on hand-made figures, dull and not.
#include "render/explore_judge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/formulas.h"
#include "engine/recipe.h"
#include "render/explore_sample.h"

namespace kresmar {
namespace {

// Each hit cell gets exactly one pass, and onPicture rises with it, so the total always agrees
// with the cells. The colours stay as the constructor left them.
HitGrid Filled(int width, int height, const std::function<bool(int, int)>& hit) {
  HitGrid grid(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (hit(x, y)) {
        grid.At(x, y) = 1;
        ++grid.onPicture;
      }
    }
  }
  return grid;
}

TEST(ExploreJudge, MeasuresOfShapesWhoseDimensionIsKnown) {
  struct Case {
    const char* name;
    std::function<bool(int, int)> hit;
    double dimension;
    double thinness;  // below this, or -1 for above 0.9
  };
  const std::vector<Case> cases = {
      {"one cell", [](int x, int y) { return x == 80 && y == 60; }, 0.0, 0.01},
      {"a row", [](int, int y) { return y == 60; }, 1.0, 0.01},
      {"a diagonal", [](int x, int y) { return x == y; }, 1.0, 0.01},
      {"the whole grid", [](int, int) { return true; }, 2.0, -1},
  };
  for (const Case& c : cases) {
    const FigureMeasures m = MeasureFigure(Filled(160, 120, c.hit), 1000);
    EXPECT_NEAR(m.dimension, c.dimension, 0.05) << c.name;
    if (c.thinness < 0) {
      EXPECT_GT(m.thinness, 0.7) << c.name;  // 160 x 120: sqrt(120^2 / 160^2)
    } else {
      EXPECT_LT(m.thinness, c.thinness) << c.name;
    }
  }
  // With one pass in each of the 160 x 120 = 19200 cells the spread is perfectly even, which gives
  // evenness 1 and an entropy of log2(19200), about 14.23 bits.
  const FigureMeasures whole = MeasureFigure(Filled(160, 120, [](int, int) { return true; }), 1);
  EXPECT_DOUBLE_EQ(whole.coverage, 1.0);
  EXPECT_NEAR(whole.evenness, 1.0, 1e-12);
  EXPECT_NEAR(whole.entropy, std::log2(160.0 * 120.0), 1e-9);
}

TEST(ExploreJudge, RoughnessOfColoursAtRandomAndOfOneColour) {
  HitGrid grid = Filled(160, 120, [](int, int) { return true; });
  // Filled sets no colours, so neighbours are equal and the difference is exactly 0. The same grid
  // is then coloured below, so only the colours can change the result.
  EXPECT_EQ(MeasureFigure(grid, 1000).roughness, 0.0);
  // A fixed start gives the same colours on every run, which keeps the narrow tolerance below from
  // failing by chance.
  std::uint32_t state = 1;
  for (std::int32_t& colour : grid.colours) {
    // The unsigned arithmetic wraps modulo 2^32, which is well defined and is what the generator
    // relies on.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat soonest, so they are dropped. The 24 bits left make
    // three channels of 8 bits and never give a negative colour.
    colour = static_cast<std::int32_t>(state >> 8);
  }
  // |u - v| of two uniform channels averages a third of their range.
  EXPECT_NEAR(MeasureFigure(grid, 1000).roughness, 1.0 / 3.0, 0.01);
}

TEST(ExploreJudge, OffPictureAndUnseenSharesAndHashDistance) {
  // Half of the 16 x 12 cells are hit, so onPicture is 96. The counts set next are 288 off the
  // picture and 48 unseen.
  HitGrid grid = Filled(16, 12, [](int x, int) { return x < 8; });
  grid.offPicture = 3 * grid.onPicture;
  grid.unseen = grid.onPicture / 2;
  const FigureMeasures m = MeasureFigure(grid, 5);
  // The two shares have different bases: passes off the picture are taken from all passes, 288 /
  // (96 + 288), but unseen ones only from those on the picture, 48 / 96.
  EXPECT_DOUBLE_EQ(m.offPicture, 0.75);
  EXPECT_DOUBLE_EQ(m.unseen, 0.5);
  EXPECT_EQ(m.cycle, 5u);
  // The left half is above the median, the right half not.
  const FigureMeasures mirrored =
      MeasureFigure(Filled(16, 12, [](int x, int) { return x >= 8; }), 5);
  // The hash has 64 bits, and the mirrored figure swaps which half is above the median, so every
  // bit differs.
  EXPECT_EQ(HashDistance(m.hash, mirrored.hash), 64);
  EXPECT_EQ(HashDistance(m.hash, m.hash), 0);
}

// A recipe of the start-up defaults with some boxes and settings changed.
struct Figure {
  // The cases below fill these members by position, so their order matters: a member added in the
  // middle would shift the values behind it.
  std::string name;
  std::vector<std::pair<int, std::string>> boxes;  // box index, text
  float zoomX = 100;
  float zoomY = 100;
  std::string increment1 = "0.01";
  std::string increment2 = "0.8";
  float width = 640;
  float height = 480;
  std::int32_t background = 0;
  bool customColours = false;
  std::optional<std::pair<float, float>> centre = {};  // the manual centre
};

Recipe RecipeOf(const Figure& figure) {
  Recipe recipe = DefaultRecipe();
  // The box index is not checked here, and when a box is named twice the later text wins.
  for (const auto& [box, text] : figure.boxes) recipe.boxes[static_cast<std::size_t>(box)] = text;
  recipe.zoomX = figure.zoomX;
  recipe.zoomY = figure.zoomY;
  // The recipe holds each step both as text and as a number. Both come from the same string here,
  // with multiplier 1, so they cannot disagree.
  recipe.counter1StepText = figure.increment1;
  recipe.counter2StepText = figure.increment2;
  recipe.counter1Multiplier = 1;
  recipe.counter2Multiplier = 1;
  recipe.increment1 = CounterIncrement(figure.increment1, 1);
  recipe.increment2 = CounterIncrement(figure.increment2, 1);
  recipe.pictureWidth = figure.width;
  recipe.pictureHeight = figure.height;
  recipe.centreX = AutoCentre(figure.width);
  recipe.centreY = AutoCentre(figure.height);
  recipe.background = figure.background;
  recipe.customColours = figure.customColours;
  // This has to follow the automatic centre set above, because it overwrites it.
  if (figure.centre) {
    recipe.manualCentre = true;
    recipe.centreX = figure.centre->first;
    recipe.centreY = figure.centre->second;
  }
  // One seed for every figure, so a verdict does not hang on chance from run to run.
  recipe.seed = 7;
  return recipe;
}

// Entries count from 1 while the list counts from 0, so X(1) is the first formula and entry must
// be at least 1.
std::string X(int entry) { return std::string(ListTexts(Catalogue::XFormula)[entry - 1]); }
std::string Y(int entry) { return std::string(ListTexts(Catalogue::YFormula)[entry - 1]); }

TEST(ExploreJudge, DropsTheDullAndKeepsTheOthers) {
  const std::string white = std::string(ListTexts(Catalogue::ColourScheme)[0]);
  const Figure ring{"ring", {{0, X(1)}, {1, Y(2)}, {2, white}}};
  struct Case {
    Figure figure;
    Verdict verdict;
  };
  // The order is part of the test: the recoloured ring can only be judged as seen after the first
  // ring was kept.
  const std::vector<Case> cases = {
      {{"blank: all beyond the picture",
        {},
        100,
        100,
        "0.01",
        "0.8",
        640,
        480,
        0,
        false,
        std::pair{5000.0f, 5000.0f}},
       Verdict::Blank},
      {{"mostly off: the centre beyond the left edge",
        {},
        100,
        100,
        "0.01",
        "0.8",
        640,
        480,
        0,
        false,
        std::pair{-190.0f, 240.0f}},
       Verdict::OffPicture},
      {{"one dot: no zoom", {}, 0, 0}, Verdict::Dot},
      {{"a straight line", {{0, X(1)}, {1, Y(1)}}}, Verdict::Line},
      {{"black on black", {{2, std::string(ListTexts(Catalogue::ColourScheme)[1])}}},
       Verdict::Unseen},
      {{"a few passes round", {}, 100, 100, "90", "90"}, Verdict::ShortCycle},
      {{"an area of colours at random",
        {{0, X(5)},
         {1, Y(7)},
         {2, std::string(ListTexts(Catalogue::ColourScheme)[3])},
         {6, "3"},
         {7, "3"}},
        150,
        150},
       Verdict::Noise},
      {{"a noise cloud over the picture",
        {{6, "100"}, {7, "100"}},
        30,
        30,
        "0.01",
        "0.8",
        160,
        120},
       Verdict::Noise},
      {ring, Verdict::Kept},
      {{"the same ring again, in other colours", ring.boxes, 100, 100, "0.01", "0.8", 640, 480, 0,
        true},
       Verdict::Seen},
      {{"the start-up figure", {}}, Verdict::Kept},
      {{"a heart", {{0, X(5)}, {1, Y(4)}}, 120, 120, "0.01", "0.037"}, Verdict::Kept},
      {{"scattered lace", {{0, X(5)}, {1, Y(7)}, {6, "3"}, {7, "3"}}, 150, 150}, Verdict::Kept},
  };
  // Hashes of the figures kept so far. It grows during the loop, so each figure is judged against
  // the kept ones before it.
  std::vector<std::uint64_t> kept;
  for (const Case& c : cases) {
    const FigureMeasures m = MeasureRecipe(RecipeOf(c.figure), 1'000'000);
    const Verdict verdict = JudgeFigure(m, kept);
    // Names are compared instead of the enum values, so a failure prints readable verdicts beside
    // the measures that led to them.
    EXPECT_EQ(VerdictName(verdict), VerdictName(c.verdict))
        << c.figure.name << ": coverage " << m.coverage << ", off " << m.offPicture << ", evenness "
        << m.evenness << ", dimension " << m.dimension << ", thinness " << m.thinness << ", extent "
        << m.extent << ", cycle " << m.cycle;
    // Rejected figures leave no hash behind, so a dull figure cannot make a later one count as
    // seen.
    if (verdict == Verdict::Kept) kept.push_back(m.hash);
  }
}

TEST(ExploreJudge, SampleOfAFigureDrawnWholeWithinTheBudget) {
  // The start-up figure repeats every 36 000 passes: within the budget the
  // sample holds every pass of the picture; a smaller budget samples blocks.
  const Recipe recipe = DefaultRecipe();
  std::uint64_t cycle = 0;
  const HitGrid whole = SampleFigure(recipe, 1'000'000, kJudgePasses, cycle);
  // The cycle comes back through the last argument. 36 000 steps of 0.01 make 360, and as many
  // steps of 0.8 make 28 800, which is 80 times 360.
  EXPECT_EQ(cycle, 36'000u);
  EXPECT_EQ(whole.width, kJudgeGridWidth);
  EXPECT_EQ(whole.height, kJudgeGridHeight);
  const HitGrid sampled = SampleFigure(recipe, 1'000'000, 64 * 100, cycle);
  // 6 400 passes are fewer than the cycle of 36 000, so the sample has to use its budget exactly,
  // with each pass counted either on or off the picture.
  EXPECT_EQ(sampled.onPicture + sampled.offPicture, 64u * 100u);
  EXPECT_GT(whole.onPicture + whole.offPicture, sampled.onPicture + sampled.offPicture);
}

}  // namespace
}  // namespace kresmar
