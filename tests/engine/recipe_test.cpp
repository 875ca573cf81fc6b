/*
 * Checks that a recipe, the text form of a drawing's settings and state, loses nothing and refuses
 * what it should not take. WriteRecipe and ReadRecipe are tested first, field by field and with
 * spoilt texts. The later tests take the whole path: a RecipeTracker is told when the canvas is
 * emptied and after each pass, Fill puts what it knows into a recipe, and StartFromRecipe or
 * ResumeAtSave sets up a second drawing, whose points must equal those of the first. Such a replay
 * works only if the inputs used for drawing and the recipe's boxes say the same.
 */
#include "engine/recipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/formulas.h"
#include "engine/pass_tables.h"
#include "engine/recipe_tracker.h"
#include "support/start_up_state.h"

namespace kresmar {
namespace {

// Replaces the whole line of field `name` (without its line feed) by
// `line`; an empty `line` removes it.
std::string WithLine(std::string text, const std::string& name, const std::string& line) {
  // The line feed before and the blank after the name make the match whole: Draws does not find
  // StartDraws, nor Scale ScaledFromWidth. The header is the first line and therefore is never
  // found.
  const std::size_t start = text.find("\n" + name + " ");
  // A name that is not in the text must show up here, since the case would otherwise change a
  // different line from the one it names.
  EXPECT_NE(start, std::string::npos) << name;
  const std::size_t end = text.find('\n', start + 1);
  // The count end - start covers the line and its own line feed, so a new line has to bring one
  // and an empty one leaves no blank line behind.
  text.replace(start + 1, end - start, line.empty() ? "" : line + "\n");
  return text;
}

// Floats compared by their bits, so that -0 and 0 differ.
::testing::AssertionResult SameBits(const Recipe& a, const Recipe& b) {
  const std::vector<std::pair<const char*, std::pair<float, float>>> floats = {
      {"zoomX", {a.zoomX, b.zoomX}},
      {"zoomY", {a.zoomY, b.zoomY}},
      {"centreX", {a.centreX, b.centreX}},
      {"centreY", {a.centreY, b.centreY}},
      {"increment1", {a.increment1, b.increment1}},
      {"increment2", {a.increment2, b.increment2}},
      {"counter1Multiplier", {a.counter1Multiplier, b.counter1Multiplier}},
      {"counter2Multiplier", {a.counter2Multiplier, b.counter2Multiplier}},
      {"pictureWidth", {a.pictureWidth, b.pictureWidth}},
      {"pictureHeight", {a.pictureHeight, b.pictureHeight}},
      {"c1", {a.c1, b.c1}},
      {"c2", {a.c2, b.c2}},
      {"startC1", {a.startC1, b.startC1}},
      {"startC2", {a.startC2, b.startC2}},
      {"startValueX", {a.startValueX, b.startValueX}},
      {"startValueY", {a.startValueY, b.startValueY}},
      {"startRed", {a.startRed, b.startRed}},
      {"startGreen", {a.startGreen, b.startGreen}},
      {"startBlue", {a.startBlue, b.startBlue}},
      {"startPointColor", {a.startPointColor, b.startPointColor}},
  };
  for (const auto& [name, pair] : floats) {
    // Operator == cannot tell -0 from 0, and the name in the message saves searching through
    // twenty fields.
    if (std::bit_cast<std::uint32_t>(pair.first) != std::bit_cast<std::uint32_t>(pair.second)) {
      return ::testing::AssertionFailure() << name << ": " << pair.first << " vs " << pair.second;
    }
  }
  // What the list does not name, such as texts, integers and the optional parts, is left to the
  // recipe's own comparison. A new float field belongs in the list as well, or a lost sign of zero
  // goes unseen.
  if (!(a == b)) return ::testing::AssertionFailure() << "the recipes differ";
  return ::testing::AssertionSuccess();
}

Recipe RoundTrip(const Recipe& recipe) {
  // Goes through the text form, so writer and reader are tested as a pair. An error that both
  // share stays hidden here, which is why the layout of the text has a test of its own.
  const RecipeParseResult read = ReadRecipe(WriteRecipe(recipe));
  EXPECT_TRUE(read.has_value()) << read.error() << "\n" << WriteRecipe(recipe);
  // After a failed read the caller gets a default recipe and goes on to fail its own comparison,
  // instead of reading a value that is not there.
  return read.value_or(Recipe{});
}

// Every field changed on its own to an odd value: it is written (the text
// differs from the default's) and read back bit for bit.
TEST(Recipe, EveryFieldRoundTripsOnItsOwn) {
  static constexpr char kOdd[] = "a=b\n\"q\"\\ \r\t\x01\x7F\xFF\xC3(Výška)\0end";
  // The size is given because the text holds a zero byte, at which a plain const char* would end.
  // The - 1 drops the terminator only. The rest are characters that a line-based, quoted format
  // has to escape, and bytes that are not UTF-8.
  const std::string odd(kOdd, sizeof kOdd - 1);
  using Change = std::function<void(Recipe&)>;
  std::vector<std::pair<const char*, Change>> changes;
  for (int i = 0; i < 8; ++i) {
    // The index is captured by value, because the function runs long after this loop has ended.
    changes.push_back({"box", [i, odd](Recipe& r) { r.boxes[i] = odd + std::to_string(i); }});
  }
  const std::vector<std::pair<const char*, Change>> more = {
      {"empty box", [](Recipe& r) { r.boxes[6] = ""; }},
      {"customColours", [](Recipe& r) { r.customColours = true; }},
      {"zoomX", [](Recipe& r) { r.zoomX = -500; }},
      {"zoomY", [](Recipe& r) { r.zoomY = 0; }},
      {"manual centre",
       [](Recipe& r) {
         // Only a manual centre may differ from the middle of the picture. Without this flag the
         // reader would refuse the values below.
         r.manualCentre = true;
         r.centreX = -0.0f;
         r.centreY = FLT_MAX;
       }},
      {"manual centre, tiny",
       [](Recipe& r) {
         r.manualCentre = true;
         r.centreX = std::numeric_limits<float>::denorm_min();
         r.centreY = -FLT_MAX;
       }},
      {"increment1", [](Recipe& r) { r.increment1 = 0.1f + 0.2f; }},
      {"increment2", [](Recipe& r) { r.increment2 = -FLT_MAX; }},
      {"counter1StepText", [odd](Recipe& r) { r.counter1StepText = odd; }},
      {"counter2StepText", [](Recipe& r) { r.counter2StepText = ""; }},
      {"counter1Multiplier", [](Recipe& r) { r.counter1Multiplier = 1; }},
      {"counter2Multiplier", [](Recipe& r) { r.counter2Multiplier = 1e-30f; }},
      {"picture size",
       [](Recipe& r) {
         r.pictureWidth = 8192.5f;
         r.pictureHeight = 1;
         // The automatic centre has to follow the new size or the recipe is refused: half of
         // 8192.5 is 4096.25, which goes to 4096, and half of 1 goes to 0.
         r.centreX = 4096;
         r.centreY = 0;
       }},
      {"background", [](Recipe& r) { r.background = 16777215; }},
      {"autoRedraw", [](Recipe& r) { r.autoRedraw = false; }},
      {"seed", [](Recipe& r) { r.seed = std::numeric_limits<std::uint64_t>::max(); }},
      {"passes", [](Recipe& r) { r.passes = 36000; }},
      {"changed", [](Recipe& r) { r.changed = true; }},
      {"c1", [](Recipe& r) { r.c1 = 359.999f; }},
      {"c2", [](Recipe& r) { r.c2 = 0.001f; }},
      {"startC1", [](Recipe& r) { r.startC1 = 123.456f; }},
      {"startC2", [](Recipe& r) { r.startC2 = std::nextafter(360.0f, 0.0f); }},
      {"startValueX", [](Recipe& r) { r.startValueX = -FLT_MAX; }},
      {"startValueY", [](Recipe& r) { r.startValueY = FLT_MIN; }},
      {"startRed", [](Recipe& r) { r.startRed = 254.99998f; }},
      {"startGreen", [](Recipe& r) { r.startGreen = -32768; }},
      {"startBlue", [](Recipe& r) { r.startBlue = 1e20f; }},
      {"startPointColor", [](Recipe& r) { r.startPointColor = 13940171; }},
      {"startDraws", [](Recipe& r) { r.startDraws = 1ull << 63; }},
      {"programVersion", [](Recipe& r) { r.programVersion = "2.0 \"beta\""; }},
      {"atSave",
       [](Recipe& r) {
         r.passes = 1000;
         r.startDraws = 5;
         // The draws have to fit the passes at two to three numbers each: 1000 passes from draw 5
         // allow 2005 to 3005, and 5 + 2500 lies between.
         r.atSave = RecipeSaveState{-0.0f,   FLT_MAX, std::numeric_limits<float>::denorm_min(),
                                    -32768,  1e20f,   13940171,
                                    5 + 2500};
       }},
      {"atSave, nothing drawn", [](Recipe& r) { r.atSave = RecipeSaveState{}; }},
      {"density style", [](Recipe& r) { r.densityStyle = RecipeDensityStyle{}; }},
      {"density style, odd values",
       [](Recipe& r) {
         r.densityStyle = RecipeDensityStyle{std::numeric_limits<float>::denorm_min(), 100, 4,
                                             0.1f + 0.2f, kLargestCountTones};
       }},
      {"scale",
       [](Recipe& r) {
         r.scaled = RecipeScale{7.38125f, 640, 480};
       }},
      {"scale, odd values",
       [](Recipe& r) {
         r.scaled = RecipeScale{std::numeric_limits<float>::denorm_min(), 1, FLT_MAX};
       }},
      {"density style after atSave",
       [](Recipe& r) {
         // Two optional parts at once, to show that reading one does not end or disturb the other.
         r.atSave = RecipeSaveState{};
         r.densityStyle = RecipeDensityStyle{10, 1e-30f, 1, FLT_MAX};
       }},
  };
  changes.insert(changes.end(), more.begin(), more.end());

  const Recipe base = DefaultRecipe();
  const std::string baseText = WriteRecipe(base);
  // The unchanged recipe goes first, so that a failure further down points to the change and not
  // to the base.
  EXPECT_TRUE(SameBits(RoundTrip(base), base));
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    Recipe recipe = base;
    change(recipe);
    const std::string text = WriteRecipe(recipe);
    // A field forgotten by the writer and by the comparison alike would pass the round trip. The
    // differing text proves that it was written.
    EXPECT_NE(text, baseText);
    EXPECT_TRUE(SameBits(RoundTrip(recipe), recipe));
  }
}

TEST(Recipe, IsOneFieldPerLineInPlainUtf8) {
  Recipe recipe = DefaultRecipe();
  recipe.boxes[0] = "7 -\nsecond line";
  recipe.boxes[1] = std::string("bad \xFF byte");
  const std::string text = WriteRecipe(recipe);
  // A search backwards from position 0 can match only there, so this asks whether the text starts
  // with the header.
  EXPECT_EQ(text.rfind("Kresmar recipe 1\n", 0), 0u) << text;
  // The line feed within the box appears as a backslash and an n. Written raw, it would break the
  // rule of one line per field.
  EXPECT_NE(text.find("\nCombo1 \"7 -\\nsecond line\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nCombo2 \"bad \\xFF byte\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nCombo3 \"3 - R=Int(Abs(Sin(X)*250)), G=Int(Abs(Sin(Y)*250)) , "
                      "B=Int(Abs(Sin(X)*250))\\\"\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nIncrement1 0.01\nIncrement2 0.8\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nProgramVersion \"" + std::string(ProgramVersion()) + "\"\n"),
            std::string::npos);
  // Header plus 39 fields.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 40);
}

TEST(Recipe, RefusesBadTextsNamingTheField) {
  const std::string good = WriteRecipe(DefaultRecipe());
  Recipe saved = DefaultRecipe();
  saved.passes = 10;
  saved.startDraws = 7;
  // Ten passes from draw 7 take 20 to 30 numbers, so 7 + 25 is valid and leaves room to go wrong
  // on either side.
  saved.atSave = RecipeSaveState{1, 2, 3, 4, 5, 6, 7 + 25};
  const std::string withSave = WriteRecipe(saved);
  Recipe dense = DefaultRecipe();
  dense.densityStyle = RecipeDensityStyle{2.2f, 1.5f, 2, 1000};
  const std::string withDensity = WriteRecipe(dense);
  Recipe scaled = DefaultRecipe();
  scaled.scaled = RecipeScale{3, 640, 480};
  const std::string withScale = WriteRecipe(scaled);
  // The fewest and the most numbers ten passes can take.
  for (const char* draws : {"Draws 27", "Draws 37"}) {
    // Both ends are valid: 7 + 10 * 2 = 27 and 7 + 10 * 3 = 37. The table below refuses 26 and 38,
    // so the limits are pinned from both sides.
    const RecipeParseResult read = ReadRecipe(WithLine(withSave, "Draws", draws));
    EXPECT_TRUE(read.has_value()) << draws << ": " << read.error();
  }
  struct Case {
    std::string text;
    std::string expected;  // part of the error
  };
  // Most rows spoil a single thing in a text that is otherwise good, so that only the rule meant
  // can refuse it. Two are less plain. PictureHeight 500 moves the middle to 250, so the error
  // names CenterY, the field that no longer fits. With 18446744073709551615 passes the fewest
  // draws, twice that number, do not fit 64 bits, and a wrapped product must not let the row
  // through.
  const std::vector<Case> cases = {
      {"", "není recept"},
      {"Kresmar recipe\n", "není recept"},
      {"Kresmar recipe \n", "verze"},
      {"Kresmar recipe 2\nZoomX 100\n", "verze 2"},
      {"Kresmar recipe 1x\n", "verze"},
      {"Kresmar recipe 01\n" + good.substr(good.find('\n') + 1), "Recept nemá číslo verze."},
      {"Kresmar recipe +1\n" + good.substr(good.find('\n') + 1), "Recept nemá číslo verze."},
      {"Kresmar recipe  1\n" + good.substr(good.find('\n') + 1), "Recept nemá číslo verze."},
      {"kresmar recipe 1\n" + good.substr(good.find('\n') + 1), "není recept"},
      {WithLine(good, "ZoomX", ""), "chybí pole ZoomX"},
      {WithLine(good, "Seed", ""), "chybí pole Seed"},
      {WithLine(good, "Combo8", ""), "chybí pole Combo8"},
      {good + "ZoomY 100\n", "ZoomY je v receptu víckrát"},
      {good + "Future 1\nFuture 2\n", "Future je v receptu víckrát"},
      {WithLine(good, "ZoomX", "ZoomX=100"), "Řádek"},
      {WithLine(good, "ZoomX", "ZoomX"), "Řádek"},
      {WithLine(good, "ZoomX", " ZoomX 100"), "Řádek"},
      {WithLine(good, "ZoomX", "ZoomX 100.5"), "ZoomX"},
      {WithLine(good, "ZoomX", "ZoomX 501"), "ZoomX"},
      {WithLine(good, "ZoomY", "ZoomY 1,5"), "ZoomY"},
      {WithLine(good, "ZoomY", "ZoomY 100 "), "ZoomY"},
      {WithLine(good, "ZoomY", "ZoomY "), "ZoomY"},
      {WithLine(good, "Increment1", "Increment1 inf"), "Increment1"},
      {WithLine(good, "Increment2", "Increment2 nan"), "Increment2"},
      {WithLine(good, "Increment2", "Increment2 1e39"), "Increment2"},
      {WithLine(good, "Increment2", "Increment2 0x1p3"), "Increment2"},
      {WithLine(good, "StartValueX", "StartValueX -inf"), "StartValueX"},
      {WithLine(good, "C1", "C1 360"), "C1"},
      {WithLine(good, "StartC2", "StartC2 -0.001"), "StartC2"},
      {WithLine(good, "PictureWidth", "PictureWidth 0.5"), "PictureWidth"},
      {WithLine(good, "PictureHeight", "PictureHeight -480"), "PictureHeight"},
      {WithLine(good, "BackgroundColor", "BackgroundColor 16777216"), "BackgroundColor"},
      {WithLine(good, "BackgroundColor", "BackgroundColor -1"), "BackgroundColor"},
      {WithLine(good, "CustomColours", "CustomColours 2"), "CustomColours"},
      {WithLine(good, "AutoRedraw", "AutoRedraw true"), "AutoRedraw"},
      {WithLine(good, "Seed", "Seed -1"), "Seed"},
      {WithLine(good, "Seed", "Seed 18446744073709551616"), "Seed"},
      {WithLine(good, "Passes", "Passes 1e3"), "Passes"},
      {WithLine(good, "StartDraws", "StartDraws +5"), "StartDraws"},
      {WithLine(good, "Combo1", "Combo1 7 - Sin"), "Combo1"},
      {WithLine(good, "Combo1", "Combo1 \"7 - \"Sin\""), "Combo1"},
      {WithLine(good, "Combo2", "Combo2 \"ends in \\\""), "Combo2"},
      {WithLine(good, "Combo3", "Combo3 \"\\q\""), "Combo3"},
      {WithLine(good, "Combo4", "Combo4 \"\\x4\""), "Combo4"},
      {WithLine(good, "Combo5", "Combo5 \"\\xZZ\""), "Combo5"},
      {WithLine(good, "Combo6", "Combo6 \"raw \xFF byte\""), "Combo6"},
      {WithLine(good, "Combo7", "Combo7 \"tab\tinside\""), "Combo7"},
      {WithLine(good, "Counter1StepText", "Counter1StepText 0.001"), "Counter1StepText"},
      {WithLine(good, "ProgramVersion", "ProgramVersion 1.0"), "ProgramVersion"},
      // The automatic centre is always the middle of the picture.
      {WithLine(good, "CenterX", "CenterX 321"), "CenterX"},
      {WithLine(good, "PictureHeight", "PictureHeight 500"), "CenterY"},
      // The state at the save comes whole, and its draws fit the passes:
      // 10 passes since StartDraws 7 took 20 to 30 numbers.
      {WithLine(withSave, "Draws", ""), "chybí pole Draws"},
      {WithLine(withSave, "Red", ""), "chybí pole Red"},
      {WithLine(withSave, "ValueX", "ValueX nan"), "ValueX"},
      {WithLine(withSave, "Draws", "Draws 26"), "Draws"},
      {WithLine(withSave, "Draws", "Draws 38"), "Draws"},
      {WithLine(withSave, "Draws", "Draws 6"), "Draws"},
      {WithLine(WithLine(withSave, "Passes", "Passes 18446744073709551615"), "Draws",
                "Draws 18446744073709551615"),
       "Draws"},
      // The density style's fields come after its Style line, in range.
      {WithLine(withDensity, "Style", "Style \"flame\""), "Style"},
      {WithLine(withDensity, "Style", "Style density"), "Style"},
      {WithLine(withDensity, "Gamma", ""), "chybí pole Gamma"},
      {WithLine(withDensity, "Supersample", ""), "chybí pole Supersample"},
      {WithLine(withDensity, "Gamma", "Gamma 0"), "Gamma"},
      {WithLine(withDensity, "Gamma", "Gamma 10.5"), "Gamma"},
      {WithLine(withDensity, "Brightness", "Brightness -1"), "Brightness"},
      {WithLine(withDensity, "Brightness", "Brightness 101"), "Brightness"},
      {WithLine(withDensity, "Supersample", "Supersample 0"), "Supersample"},
      {WithLine(withDensity, "Supersample", "Supersample 5"), "Supersample"},
      {WithLine(withDensity, "DensityTones", "DensityTones 0"), "DensityTones"},
      {WithLine(withDensity, "DensityTones", "DensityTones 3"), "DensityTones"},
      {WithLine(withDensity, "DensityTones", "DensityTones 1.0"), "DensityTones"},
      {withDensity + "DensityTones 2\n", "DensityTones je v receptu víckrát"},
      {good + "DensityTones 2\n", "DensityTones receptu je chybné: patří jen k hustotnímu"},
      {WithLine(withDensity, "Density", "Density 0"), "Density"},
      {WithLine(withDensity, "Density", "Density inf"), "Density"},
      {WithLine(withDensity, "Style", ""), "Gamma receptu je chybné: patří jen k hustotnímu"},
      {good + "Density 5\n", "Density receptu je chybné: patří jen k hustotnímu"},
      {WithLine(withScale, "Scale", "Scale 0"), "Scale"},
      {WithLine(withScale, "Scale", "Scale -2"), "Scale"},
      {WithLine(withScale, "Scale", "Scale inf"), "Scale"},
      {WithLine(withScale, "ScaledFromWidth", "ScaledFromWidth 0.5"), "ScaledFromWidth"},
      {WithLine(withScale, "ScaledFromHeight", ""), "chybí pole ScaledFromHeight"},
      {withScale + "Scale 2\n", "Scale je v receptu víckrát"},
      // Control characters, in a field it does not know too; a tab is text.
      {good + "Note \"\x1B]0;title\x07\x1B[2J\"\n", "obsahuje řídicí znak"},
      {good + "Note \x7F\n", "obsahuje řídicí znak"},
      {good + "Note a\rb\n", "obsahuje řídicí znak"},
      {WithLine(good, "Combo1", "Combo1 \"\x01\""), "obsahuje řídicí znak"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RecipeParseResult read = ReadRecipe(c.text);
    EXPECT_FALSE(read.has_value());
    // The fallback for a recipe that was wrongly accepted is an empty text, in which no expected
    // part is found. Asking for the error directly would not be allowed when there is a value.
    EXPECT_NE(read.error_or("").find(c.expected), std::string::npos) << read.error_or("");
  }
}

// A density style names how its counts became tones; a recipe of an older
// writer, which does not, has the first rule, and a plain recipe has none.
TEST(Recipe, ADensityRecipeWithoutItsToneRuleHasTheFirst) {
  Recipe dense = DefaultRecipe();
  dense.densityStyle = RecipeDensityStyle{};
  // The default style follows the newest rule, and the number 2 below is that rule as written. A
  // further rule changes both this text and the table of lines.
  EXPECT_EQ(dense.densityStyle->tones, kNewestTones);
  const std::string text = WriteRecipe(dense);
  EXPECT_NE(text.find("\nDensityTones 2\n"), std::string::npos) << text;
  for (const auto& [line, tones] :
       {std::pair{"", kLargestCountTones}, std::pair{"DensityTones 1", kLargestCountTones},
        std::pair{"DensityTones 2", kScaleSteadyTones}}) {
    SCOPED_TRACE(line);
    // The empty line takes the field out altogether, which is how a recipe from before the rules
    // looks. It must read the same as DensityTones 1.
    const RecipeParseResult read = ReadRecipe(WithLine(text, "DensityTones", line));
    // These two have to assert and not merely expect, because the style is reached through the
    // result right after.
    ASSERT_TRUE(read.has_value()) << read.error();
    ASSERT_TRUE(read->densityStyle.has_value());
    EXPECT_EQ(read->densityStyle->tones, tones);
  }
  EXPECT_EQ(WriteRecipe(DefaultRecipe()).find("DensityTones"), std::string::npos);
}

TEST(Recipe, SkipsFieldsItDoesNotKnowAndTakesEitherLineEnd) {
  Recipe recipe = DefaultRecipe();
  recipe.manualCentre = true;
  recipe.centreX = 12.5f;
  std::string text = WriteRecipe(recipe);
  // Inserted before the line feed that leads to ZoomX, so the unknown lines stand among known ones
  // with an empty line between them. The reader must pick up again after each.
  text.insert(text.find("\nZoomX"), "\nLaterField \"anything\"\tat all\n\nOther2 7");
  const RecipeParseResult read = ReadRecipe(text);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_TRUE(SameBits(*read, recipe));

  std::string crlf;
  for (const char c : WriteRecipe(recipe)) {
    // Line feeds within a field are escaped, so the only ones met here end a line. A carriage
    // return elsewhere in a line is refused, as the table of bad texts shows.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const RecipeParseResult readCrlf = ReadRecipe(crlf);
  ASSERT_TRUE(readCrlf.has_value()) << readCrlf.error();
  EXPECT_TRUE(SameBits(*readCrlf, recipe));
}

// Every setting goes from the parameters into a recipe and back, and every
// value a drawing started from goes from the window's state through the
// tracker into a recipe and back into a render's start: each field with a
// value of its own, so that one left out or crossed with another shows.
TEST(Recipe, CarriesEverySettingAndStartValueBothWays) {
  // Pointers to the members let one list both set the values and check them at the end, so a field
  // cannot be set and then forgotten in the check.
  const struct {
    float DrawingParams::*field;
    float value;
  } numbers[] = {
      {&DrawingParams::PictureWidth, 101},
      {&DrawingParams::PictureHeight, 57},
      {&DrawingParams::CenterX, 11.5f},
      {&DrawingParams::CenterY, -3.25f},
      {&DrawingParams::Counter1Multiplier, 7},
      {&DrawingParams::Counter2Multiplier, 9},
      {&DrawingParams::ZoomX, -4},
      {&DrawingParams::ZoomY, 13},
      {&DrawingParams::Increment1, 0.37f},
      {&DrawingParams::Increment2, -0.2f},
      {&DrawingParams::ValueX, 1.5f},
      {&DrawingParams::ValueY, -2.5f},
      {&DrawingParams::Red, 17},
      {&DrawingParams::Green, 19},
      {&DrawingParams::Blue, 23},
      {&DrawingParams::PointColor, 29},
  };
  DrawingParams params;
  for (const auto& n : numbers) params.*n.field = n.value;
  params.Counter1StepText = "0.5";
  params.Counter2StepText = "0.25";
  RenderState state;
  state.C1 = 12.5f;
  state.C2 = 33.25f;
  Random random(77);
  // Moved off its beginning, since a start at draw 0 would also come out right if the position
  // were lost.
  random.Skip(5);

  Recipe recipe = DefaultRecipe();
  recipe.manualCentre = true;  // a centre of its own, not half the size
  TakeParams(recipe, params);
  RecipeTracker tracker;
  // The tracker notes the values the drawing starts from at this call, so it has to come before
  // Fill, which hands them to the recipe.
  tracker.CanvasEmptied(params, state, random);
  tracker.Fill(recipe, params, state, random);
  EXPECT_EQ(recipe.seed, 77u);
  EXPECT_EQ(recipe.startDraws, 5u);

  DrawingParams started;
  RenderState startedState;
  PassInputs inputs;
  Random startedRandom;
  StartFromRecipe(RoundTrip(recipe), started, startedState, inputs, startedRandom);
  for (const auto& n : numbers) EXPECT_EQ(started.*n.field, n.value) << n.value;
  EXPECT_EQ(started.Counter1StepText, "0.5");
  EXPECT_EQ(started.Counter2StepText, "0.25");
  // 101 / 2 = 50.5 and 57 / 2 = 28.5 both lose the half. CenterX keeps its 11.5 all the same,
  // because the centre is manual.
  EXPECT_EQ(started.AutoCenterX, 50.0f);  // the whole half of the size
  EXPECT_EQ(started.AutoCenterY, 28.0f);
  EXPECT_EQ(startedState.C1, 12.5f);
  EXPECT_EQ(startedState.C2, 33.25f);
  EXPECT_EQ(startedState.PointX, 0.0f);
  EXPECT_EQ(startedState.PointY, 0.0f);
  EXPECT_EQ(startedRandom.SeedUsed(), 77u);
  EXPECT_EQ(startedRandom.Draws(), 5u);
  // The first sequence has stood at draw 5 since the skip, so both must give the same next number.
  EXPECT_EQ(startedRandom.Next(), random.Next());
}

// A recipe drawn larger starts with its zooms and scatter multiplied, each
// product rounded once to a float, and its formulas see the canvas it was
// scaled from; the rest is as the recipe says.
TEST(Recipe, StartsAScaledRecipeWithItsZoomsAndScatterMultiplied) {
  Recipe recipe = DefaultRecipe();
  recipe.zoomX = 100;
  recipe.zoomY = -7;
  recipe.boxes[6] = "2.5";
  // An empty box means no scatter. The factor must then leave a plain zero, which is checked below
  // together with its sign.
  recipe.boxes[7] = "";
  recipe.manualCentre = true;
  recipe.centreX = 11;
  recipe.pictureWidth = 64;
  recipe.pictureHeight = 48;
  // 0.1f is not exactly a tenth, so it matters how often and in which type the product is rounded.
  // A round factor such as 2 would hide the difference.
  recipe.scaled = RecipeScale{0.1f, 640, 480};
  DrawingParams params;
  RenderState state;
  PassInputs inputs;
  StartFromRecipe(RoundTrip(recipe), params, state, inputs);
  // Multiplied as doubles and rounded once at the end, in the same order as the expected value
  // here.
  EXPECT_EQ(params.ZoomX, static_cast<float>(100 * static_cast<double>(0.1f)));
  EXPECT_EQ(params.ZoomY, static_cast<float>(-7 * static_cast<double>(0.1f)));
  EXPECT_EQ(inputs.deviationX, static_cast<float>(2.5 * static_cast<double>(0.1f)));
  EXPECT_EQ(inputs.deviationY, 0.0f);
  EXPECT_FALSE(std::signbit(inputs.deviationY));
  EXPECT_EQ(inputs.canvasWidth, 640.0f);
  EXPECT_EQ(inputs.canvasHeight, 480.0f);
  EXPECT_EQ(params.CenterX, 11.0f);
  EXPECT_EQ(params.PictureWidth, 64.0f);
  // Half of the picture's own 64, not of the 640 it was scaled from. Only the formulas see the
  // larger canvas.
  EXPECT_EQ(params.AutoCenterX, 32.0f);
}

// The recipe's settings that match test::StartUpState's inputs and
// parameters with scheme 4 and scatter 7 and 3.
Recipe ScatteredSchemeFour(const DrawingParams& params) {
  Recipe recipe = DefaultRecipe();
  // The list counts from 0 and the schemes from 1, so entry 3 holds the text of scheme 4.
  recipe.boxes[2] = ListTexts(Catalogue::ColourScheme)[3];
  recipe.boxes[6] = "7";
  recipe.boxes[7] = "3";
  TakeParams(recipe, params);
  return recipe;
}

// A drawing that the tracker follows from an ERASE in the middle of a run,
// with scatter and scheme 4 using the random sequence: the recipe at the save
// starts a render that draws exactly the same points.
TEST(Recipe, StartsARenderWhereTheDrawingStarted) {
  DrawingParams params;
  PassInputs inputs;
  test::StartUpState(params, inputs);
  inputs.schemeEntry = 4;
  inputs.deviationX = 7;
  inputs.deviationY = 3;
  params.Increment1 = 0.37f;
  // The passes read the inputs while the recipe reads its boxes, so scheme and scatter are set in
  // both forms. If they differed, the replay below would draw another picture.
  const Recipe settings = ScatteredSchemeFour(params);
  RenderState state;
  Random random(987654321);
  PassTables tables;
  RecipeTracker tracker;
  tracker.CanvasEmptied(params, state, random);
  // Moves the counters and the random sequence on first, so that the drawing does not begin where
  // a fresh session would and its start values really have to be carried over.
  for (int i = 0; i < 1234; ++i) {
    RenderPass(tables, params, state, inputs, random);
    tracker.PassDrawn(params, inputs, true, [&] { return settings; });
  }
  // From here the start is a new one: the 1234 passes before no longer count, which is why 2000
  // passes are expected and not 3234.
  tracker.CanvasEmptied(params, state, random);  // ERASE
  std::vector<PlottedPoint> drawn;
  for (int i = 0; i < 2000; ++i) {
    drawn.push_back(RenderPass(tables, params, state, inputs, random));
    tracker.PassDrawn(params, inputs, true, [&] { return settings; });
  }

  Recipe recipe = settings;
  tracker.Fill(recipe, params, state, random);
  EXPECT_EQ(recipe.passes, 2000u);
  EXPECT_FALSE(recipe.changed);
  EXPECT_EQ(recipe.seed, 987654321u);
  // With both scatters and scheme 4 each pass takes three random numbers, so the emptied canvas
  // starts at draw 3702.
  EXPECT_EQ(recipe.startDraws, 1234u * 3);
  EXPECT_EQ(recipe.c1, state.C1);
  EXPECT_EQ(recipe.c2, state.C2);
  const Recipe read = RoundTrip(recipe);

  DrawingParams replayParams;
  RenderState replayState;
  PassInputs replayInputs;
  Random replayRandom;
  StartFromRecipe(read, replayParams, replayState, replayInputs, replayRandom);
  for (std::uint64_t i = 0; i < read.passes; ++i) {
    const PlottedPoint point =
        RenderPass(tables, replayParams, replayState, replayInputs, replayRandom);
    // Compared exactly and pass by pass: a counter off by the smallest step would grow over the
    // run, and the first differing pass tells where it began.
    ASSERT_EQ(point.x, drawn[i].x) << "pass " << i;
    ASSERT_EQ(point.y, drawn[i].y) << "pass " << i;
    ASSERT_EQ(point.colour, drawn[i].colour) << "pass " << i;
  }
  // The counters the replay ends on must be those noted at the save, a second proof that the
  // number of passes is right.
  EXPECT_EQ(replayState.C1, read.c1);
  EXPECT_EQ(replayState.C2, read.c2);
}

// A session whose settings change while it draws (colour scheme 4 taken up,
// so a pass draws three numbers instead of two; an X box that selects no
// formula, so ValueX stays as the last formula left it): the recipe at the
// save puts a new drawing exactly where the session stood, and the passes
// after it are the session's own.
TEST(Recipe, ResumesWhereTheSavedSessionStood) {
  DrawingParams params;
  PassInputs inputs;
  test::StartUpState(params, inputs);
  inputs.deviationX = 5;
  RenderState state;
  Random random(31337);
  PassTables tables;
  RecipeTracker tracker;
  tracker.CanvasEmptied(params, state, random);
  std::array<std::string, 8> boxes = DefaultRecipe().boxes;
  boxes[6] = "5";
  // Captures by reference, so each call gives the boxes and parameters as they stand at that
  // moment, after the change as well as before.
  const auto settingsNow = [&] {
    Recipe recipe = DefaultRecipe();
    recipe.boxes = boxes;
    TakeParams(recipe, params);
    return recipe;
  };
  const auto draw = [&](int passes) {
    for (int i = 0; i < passes; ++i) {
      RenderPass(tables, params, state, inputs, random);
      tracker.PassDrawn(params, inputs, true, settingsNow);
    }
  };
  draw(700);
  boxes[2] = ListTexts(Catalogue::ColourScheme)[3];
  boxes[0] = "typed, no formula";
  // The boxes alone change nothing in the drawing. They have to be read into the inputs again
  // before the next pass, and both must agree for the recipe to fit the points.
  inputs = ReadPassInputs(boxes, false, 640, 480);
  params.Increment2 = 1.3f;
  draw(900);

  Recipe recipe = DefaultRecipe();
  recipe.boxes = boxes;
  TakeParams(recipe, params);
  tracker.Fill(recipe, params, state, random);
  // The settings at the save did not hold from the start, so replaying from there would give
  // another picture. The state at the save is what makes going on possible.
  EXPECT_TRUE(recipe.changed);
  ASSERT_TRUE(recipe.atSave.has_value());
  // 700 passes at two numbers and 900 at three make 1400 + 2700 = 4100. The count of passes alone
  // could not give this figure.
  EXPECT_EQ(recipe.atSave->draws, 700u * 2 + 900u * 3);
  const Recipe read = RoundTrip(recipe);

  DrawingParams resumedParams;
  RenderState resumedState;
  PassInputs resumedInputs;
  // The order matters: this puts the settings and the start values in place, and ResumeAtSave then
  // moves the values on to those of the save. The other way round the start values would overwrite
  // them.
  StartFromRecipe(read, resumedParams, resumedState, resumedInputs);
  Random resumedRandom;
  // Tables of its own, so that nothing the session has already worked out can help the resumed
  // drawing.
  PassTables resumedTables;
  ASSERT_TRUE(ResumeAtSave(read, resumedParams, resumedState, resumedRandom));
  EXPECT_EQ(resumedRandom.Draws(), random.Draws());
  for (int i = 0; i < 500; ++i) {
    const PlottedPoint expected = RenderPass(tables, params, state, inputs, random);
    const PlottedPoint point =
        RenderPass(resumedTables, resumedParams, resumedState, resumedInputs, resumedRandom);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(point.x), std::bit_cast<std::uint32_t>(expected.x))
        << "pass " << i;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(point.y), std::bit_cast<std::uint32_t>(expected.y))
        << "pass " << i;
    ASSERT_EQ(point.colour, expected.colour) << "pass " << i;
  }
  // No formula writes ValueX any more, so it must still be the value carried over from the save.
  // It cannot be worked out again from the counters.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(resumedParams.ValueX),
            std::bit_cast<std::uint32_t>(params.ValueX));

  // The tracker of the resumed drawing goes on counting from the recipe.
  RecipeTracker resumed;
  resumed.ResumeFrom(read);
  resumed.PassDrawn(resumedParams, resumedInputs, true, [&] { return read; });
  Recipe again = read;
  resumed.Fill(again, resumedParams, resumedState, resumedRandom);
  // The count goes on from the recipe's passes, while seed and startDraws below stay those of the
  // first start. A second save therefore still describes the whole drawing.
  EXPECT_EQ(again.passes, read.passes + 1);
  EXPECT_TRUE(again.changed);
  EXPECT_EQ(again.startDraws, read.startDraws);
  EXPECT_EQ(again.seed, read.seed);

  // A resumed drawing that said nothing changed goes on saying so while its
  // passes are drawn with the recipe's settings, and not once they are not.
  Recipe unchanged = read;
  unchanged.changed = false;
  RecipeTracker goingOn;
  goingOn.ResumeFrom(unchanged);
  goingOn.PassDrawn(resumedParams, resumedInputs, true, [&] { return unchanged; });
  EXPECT_FALSE(goingOn.Changed());
  // The new value counts only once a pass has been drawn with it, so the flag is asked for after
  // the next PassDrawn.
  resumedParams.Increment1 = 0.2f;
  goingOn.PassDrawn(resumedParams, resumedInputs, true, [&] { return unchanged; });
  EXPECT_TRUE(goingOn.Changed());

  // A recipe of an older writer holds no state at the save: nothing moves.
  Recipe older = read;
  older.atSave.reset();
  DrawingParams untouched;
  RenderState untouchedState;
  Random untouchedRandom(3);
  // False tells the caller that there was no state to resume. The sequence stays at draw 0 and C1
  // at its initial zero, as checked below.
  EXPECT_FALSE(ResumeAtSave(older, untouched, untouchedState, untouchedRandom));
  EXPECT_EQ(untouchedRandom.Draws(), 0u);
  EXPECT_EQ(untouchedState.C1, 0.0f);
}

}  // namespace
}  // namespace kresmar

namespace kresmar {
namespace {

// The fields the reader does not know come out as written, for the readers
// that know them; every field it knows stays in the recipe alone.
TEST(RecipeOtherFields, AreThoseNoPartOfTheReaderTook) {
  Recipe dense = DefaultRecipe();
  dense.densityStyle = RecipeDensityStyle{};
  dense.densityStyle->density = 2.5f;
  // Run with and without a density style, since the fields of that optional part must count as
  // known too and not turn up among the others.
  for (const Recipe& recipe : {DefaultRecipe(), dense}) {
    RecipeFields others;
    ASSERT_TRUE(ReadRecipe(WriteRecipe(recipe), others).has_value());
    EXPECT_TRUE(others.empty()) << others.begin()->first;
    ASSERT_TRUE(ReadRecipe(WriteRecipe(recipe) + "AnimationFrames 4\nFuture \"a b\"\n", others)
                    .has_value());
    // Compared as a whole, so an extra entry fails as well. The quotes are still around the second
    // value because unknown fields are handed on as raw text.
    EXPECT_EQ(others, (RecipeFields{{"AnimationFrames", "4"}, {"Future", "\"a b\""}}));
  }
}

}  // namespace
}  // namespace kresmar
