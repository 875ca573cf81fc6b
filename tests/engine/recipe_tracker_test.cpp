#include "engine/recipe_tracker.h"

#include <gtest/gtest.h>

#include "engine/pass_tables.h"
#include "support/start_up_state.h"

namespace kresmar {
namespace {

TEST(RecipeTracker, CountsPassesAndStartsAfreshWhenTheCanvasIsEmptied) {
  DrawingParams params;
  PassInputs inputs;
  test::StartUpState(params, inputs);
  const Recipe settings = [&] {
    Recipe recipe = DefaultRecipe();
    TakeParams(recipe, params);
    return recipe;
  }();
  RenderState state;
  Random random(5);
  RecipeTracker tracker;
  tracker.CanvasEmptied(params, state, random);
  int asked = 0;
  const auto settingsNow = [&] {
    ++asked;
    return settings;
  };
  tracker.PassDrawn(params, inputs, true, settingsNow);
  tracker.PassDrawn(params, inputs, true, settingsNow);
  EXPECT_EQ(tracker.Passes(), 2u);
  EXPECT_FALSE(tracker.Changed());
  EXPECT_EQ(asked, 1);  // the first pass only

  // Emptying starts afresh, from the sequence's position at that moment.
  random.Next();
  random.Next();
  state.C1 = 4.5f;
  params.PointColor = 99;
  params.Increment1 = 2;
  tracker.CanvasEmptied(params, state, random);
  EXPECT_EQ(tracker.Passes(), 0u);
  Recipe recipe = settings;
  tracker.Fill(recipe, params, state, random);
  EXPECT_FALSE(recipe.changed);  // nothing drawn: any settings are the picture's
  EXPECT_EQ(recipe.startDraws, 2u);
  EXPECT_EQ(recipe.seed, 5u);
  EXPECT_EQ(recipe.startC1, 4.5f);
  EXPECT_EQ(recipe.startPointColor, 99.0f);

  // The settings changed before the first pass are the drawing's.
  Recipe changedSettings = settings;
  TakeParams(changedSettings, params);
  tracker.PassDrawn(params, inputs, true, [&] { return changedSettings; });
  EXPECT_FALSE(tracker.Changed());
  EXPECT_EQ(asked, 1);
  recipe = changedSettings;
  tracker.Fill(recipe, params, state, random);
  EXPECT_FALSE(recipe.changed);
  EXPECT_EQ(recipe.passes, 1u);
}

// An increment that moves its counter as the drawing's did from its start
// (the counter dialog's 0.010000001 for 0.01) is no change, drawn from or
// only saved; one that moves it otherwise still is, also after such a one.
TEST(RecipeTracker, AnIncrementThatMovesItsCounterAlikeIsNoChange) {
  DrawingParams startParams;
  PassInputs startInputs;
  test::StartUpState(startParams, startInputs);
  Recipe startSettings = DefaultRecipe();
  TakeParams(startSettings, startParams);
  const float alike1 = 0.001f * 10;
  const float alike2 = 0.01f * 80;
  ASSERT_NE(alike1, startParams.Increment1);
  ASSERT_NE(alike2, startParams.Increment2);

  for (const bool drawn : {false, true}) {
    SCOPED_TRACE(drawn ? "drawn from" : "saved only");
    DrawingParams params = startParams;
    RenderState state;
    Random random(1);
    PassTables tables;
    RecipeTracker tracker;
    tracker.CanvasEmptied(params, state, random);
    RenderPass(tables, params, state, startInputs, random);
    tracker.PassDrawn(params, startInputs, true, [&] { return startSettings; });
    params.Increment1 = alike1;
    params.Increment2 = alike2;
    if (drawn) {
      RenderPass(tables, params, state, startInputs, random);
      tracker.PassDrawn(params, startInputs, true, [&] { return startSettings; });
      EXPECT_FALSE(tracker.Changed());
    }
    Recipe saved = startSettings;
    TakeParams(saved, params);
    tracker.Fill(saved, params, state, random);
    EXPECT_FALSE(saved.changed);
    EXPECT_EQ(saved.increment1, alike1);

    params.Increment2 = 0.79f;
    RenderPass(tables, params, state, startInputs, random);
    tracker.PassDrawn(params, startInputs, true, [&] { return startSettings; });
    EXPECT_TRUE(tracker.Changed());
  }
}

// After a first pass, each kind of change to what a pass is drawn from, made
// before the second pass, is a change; so is each setting that the save
// writes otherwise than the first pass had it.
TEST(RecipeTracker, FindsEveryChangeByComparison) {
  DrawingParams startParams;
  PassInputs startInputs;
  test::StartUpState(startParams, startInputs);
  Recipe startSettings = DefaultRecipe();
  TakeParams(startSettings, startParams);

  const struct {
    const char* what;
    std::function<void(DrawingParams&, PassInputs&)> pass;  // what the next pass is drawn from
    std::function<void(Recipe&)> save;                      // the settings of the save
  } cases[] = {
      {"Increment1", [](DrawingParams& p, PassInputs&) { p.Increment1 = 0.37f; }, {}},
      {"Increment2", [](DrawingParams& p, PassInputs&) { p.Increment2 = -0.8f; }, {}},
      {"ZoomY", [](DrawingParams& p, PassInputs&) { p.ZoomY = 0; }, {}},
      {"CenterX", [](DrawingParams& p, PassInputs&) { p.CenterX = 1; }, {}},
      {"the X formula", [](DrawingParams&, PassInputs& i) { i.xEntry = 2; }, {}},
      {"a channel", [](DrawingParams&, PassInputs& i) { i.green.typedValue = 1; }, {}},
      {"custom colours", [](DrawingParams&, PassInputs& i) { i.customColours = true; }, {}},
      {"the Y scatter", [](DrawingParams&, PassInputs& i) { i.deviationY = 1e-30f; }, {}},
      {"the canvas height", [](DrawingParams&, PassInputs& i) { i.canvasHeight = 479; }, {}},
      {"Combo6 saved", {}, [](Recipe& r) { r.boxes[5] = "3 - 255 "; }},
      {"the centre mode saved", {}, [](Recipe& r) { r.manualCentre = true; }},
      {"the background saved", {}, [](Recipe& r) { r.background = 1; }},
      {"Auto redraw saved", {}, [](Recipe& r) { r.autoRedraw = false; }},
      {"Increment1 saved", {}, [](Recipe& r) { r.increment1 = 0.02f; }},
      // These change no pass, only what the recipe says.
      {"PictureWidth saved", {}, [](Recipe& r) { r.pictureWidth = 641; }},
      {"a step text saved", {}, [](Recipe& r) { r.counter2StepText = "0.010"; }},
      {"a multiplier saved", {}, [](Recipe& r) { r.counter1Multiplier = 3; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingParams params = startParams;
    PassInputs inputs = startInputs;
    RenderState state;
    Random random(1);
    PassTables tables;
    RecipeTracker tracker;
    tracker.CanvasEmptied(params, state, random);
    RenderPass(tables, params, state, inputs, random);
    tracker.PassDrawn(params, inputs, true, [&] { return startSettings; });
    ASSERT_FALSE(tracker.Changed());
    if (c.pass) {
      c.pass(params, inputs);
      RenderPass(tables, params, state, inputs, random);
      tracker.PassDrawn(params, inputs, true, [&] { return startSettings; });
      EXPECT_TRUE(tracker.Changed());
    }
    Recipe saved = startSettings;
    if (c.save) c.save(saved);
    tracker.Fill(saved, params, state, random);
    EXPECT_TRUE(saved.changed);
  }

  // A pass with "Auto redraw" off: its point is not in the saved picture.
  RecipeTracker tracker;
  Random random(1);
  RenderState state;
  tracker.CanvasEmptied(startParams, state, random);
  tracker.PassDrawn(startParams, startInputs, false, [&] { return startSettings; });
  EXPECT_TRUE(tracker.Changed());
}

}  // namespace
}  // namespace kresmar
