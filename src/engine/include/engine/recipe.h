// The recipe of a picture: the settings that made it and the state the
// drawing started from, as a small versioned UTF-8 text (docs/recipe.md).
//
// A recipe read back gives exactly the values that were written: texts byte
// for byte, numbers bit for bit. Reading is strict: a recipe of another
// version, a missing, repeated or malformed field is refused with a message
// that names the field. Fields the reader does not know are skipped, so an
// older reader takes a newer writer's recipe.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "drawing_params.h"
#include "engine/result.h"
#include "engine/version.h"
#include "random.h"
#include "render_pass.h"

namespace kresmar {

// Where the drawing stood at the save, besides the counters: what the next
// pass starts from when the drawing goes on. The recipes of older writers
// do not have it.
struct RecipeSaveState {
  float valueX = 0;
  float valueY = 0;
  float red = 0;
  float green = 0;
  float blue = 0;
  float pointColor = 0;
  std::uint64_t draws = 0;  // numbers drawn from the random sequence since seeding

  bool operator==(const RecipeSaveState&) const = default;
};

// The start of a recipe's first line, before the version number.
inline constexpr std::string_view kRecipeHeader = "Kresmar recipe ";

// How the renderer drew a picture in its density style: the points counted
// per cell of each pixel and the counts made tones (render/density.h).
// A recipe without it is of the plain style, every point setting its pixel,
// which is how the window draws.
//
// The style's parameters and their limits, for the recipe, the renderer's
// options and its help alike.
inline constexpr int kMinSupersample = 1;  // cells per pixel side
inline constexpr int kMaxSupersample = 4;
inline constexpr int kDefaultSupersample = 2;
inline constexpr float kDefaultGamma = 2.2f;  // above 0, at most kMaxGamma
inline constexpr float kMaxGamma = 10;
inline constexpr float kDefaultBrightness = 1.5f;  // above 0, at most kMaxBrightness
inline constexpr float kMaxBrightness = 100;
// The most passes per pixel the renderer's --density takes.
inline constexpr double kMaxPassesPerPixel = 1e15;
// How the counts became tones (the recipe's DensityTones), so that a
// picture draws again as it was drawn whatever the renderer draws now:
// 1, the top of the tone curve is the largest count and a point counts in
// one cell, the rule of the recipes that do not say; 2, the top is the
// count at the 99.9th percentile of the cells hit and a figure drawn K
// times larger counts each point over K x K cells. New renders take the
// newest.
inline constexpr int kLargestCountTones = 1;
inline constexpr int kScaleSteadyTones = 2;
inline constexpr int kNewestTones = kScaleSteadyTones;

struct RecipeDensityStyle {
  float gamma = kDefaultGamma;
  float brightness = kDefaultBrightness;
  int supersample = kDefaultSupersample;
  // Passes per pixel when the passes were given so; empty when they were
  // given as a number.
  std::optional<float> density;
  int tones = kNewestTones;

  bool operator==(const RecipeDensityStyle&) const = default;
};

// How the renderer drew a figure larger: the zooms and the scatter are
// multiplied by the scale as the passes take them (each product rounded to
// a float), and the formulas that take the canvas's size take that of the
// canvas the figure was scaled from, so that the figure keeps its shape.
// The picture size and the centre of the recipe are those of the picture
// drawn.
struct RecipeScale {
  float scale = 1;      // > 0
  float fromWidth = 1;  // the canvas scaled from, >= 1
  float fromHeight = 1;

  bool operator==(const RecipeScale&) const = default;
};

struct Recipe {
  // Settings, as the window's controls hold them.
  std::array<std::string, 8> boxes;  // texts of Combo1..Combo8 (index 0: Combo1), UTF-8
  bool customColours = false;        // Check1
  float zoomX = 100;
  float zoomY = 100;
  bool manualCentre = false;  // Option2 selected
  float centreX = 320;
  float centreY = 240;
  float increment1 = kDefaultIncrement1;
  float increment2 = kDefaultIncrement2;
  std::string counter1StepText = kDefaultCounter1StepText;
  std::string counter2StepText = kDefaultCounter2StepText;
  float counter1Multiplier = kDefaultCounter1Multiplier;
  float counter2Multiplier = kDefaultCounter2Multiplier;
  float pictureWidth = kDefaultPictureWidth;
  float pictureHeight = kDefaultPictureHeight;
  std::int32_t background = 0;  // colour number, 0..16777215
  bool autoRedraw = true;       // Check2

  // The drawing since the canvas was last emptied.
  std::uint64_t seed = 0;    // seed of the random sequence
  std::uint64_t passes = 0;  // passes drawn
  bool changed = false;      // a setting changed meanwhile
  float c1 = 0;              // counters at the save
  float c2 = 0;

  // The state when the canvas was emptied, where a render starts from.
  float startC1 = 0;
  float startC2 = 0;
  float startValueX = 0;
  float startValueY = 0;
  float startRed = 0;
  float startGreen = 0;
  float startBlue = 0;
  float startPointColor = 0;
  std::uint64_t startDraws = 0;  // numbers drawn since seeding

  // The state at the save; empty in a recipe of an older writer.
  std::optional<RecipeSaveState> atSave;

  // The renderer's density style; empty for the plain style.
  std::optional<RecipeDensityStyle> densityStyle;

  // A figure the renderer drew larger than its settings draw it (its
  // --scale and --print); empty for every picture of the window.
  std::optional<RecipeScale> scaled;

  std::string programVersion{ProgramVersion()};

  bool operator==(const Recipe&) const = default;
};

// The automatic centre on an axis of this picture side: the integer part of
// half of it.
float AutoCentre(float side);

// The recipe of the window's start-up state: default texts and settings,
// a 640 x 480 canvas, nothing drawn yet.
Recipe DefaultRecipe();

// Takes the settings that DrawingParams holds: zoom, centre, increments,
// step texts, multipliers and picture size. The box texts, check boxes,
// centre mode and background colour come from the window's controls.
void TakeParams(Recipe& recipe, const DrawingParams& params);

std::string WriteRecipe(const Recipe& recipe);

// The recipe, or why the text was refused: in Czech, naming the field.
using RecipeParseResult = Result<Recipe>;
RecipeParseResult ReadRecipe(std::string_view text);

// The fields of a recipe text that this reader does not know (a newer
// writer's, or an animation's lines), by name, with their values as
// written.
using RecipeFields = std::map<std::string, std::string, std::less<>>;
// The same reading; a recipe that reads also gives its other fields, for
// the readers that know them.
RecipeParseResult ReadRecipe(std::string_view text, RecipeFields& others);

// What a render of the recipe needs: the parameters and the render state it
// starts from, and what the boxes say. The centre is the recipe's.
void StartFromRecipe(const Recipe& recipe, DrawingParams& params, RenderState& state,
                     PassInputs& inputs);
// The same, and the random sequence where the drawing started: the recipe's
// seed, moved on by the numbers drawn before its first pass. A render of the
// recipe starts from these.
void StartFromRecipe(const Recipe& recipe, DrawingParams& params, RenderState& state,
                     PassInputs& inputs, Random& random);
// The same without reading the boxes, for a render handed what they say
// (PassInputsOf).
void StartFromRecipe(const Recipe& recipe, DrawingParams& params, RenderState& state,
                     Random& random);

// What the passes of a render of the recipe read from its boxes, as
// StartFromRecipe reads them.
PassInputs PassInputsOf(const Recipe& recipe);

// Where the drawing stands now: the values, the colours and the position of
// the random sequence that the next pass starts from.
RecipeSaveState SaveStateOf(const DrawingParams& params, const Random& random);

// Puts the drawing where it stood at the save: the counters, the values,
// the colours and the random sequence, so that the next pass is the one the
// saved session would have drawn. The settings are not touched. False, and
// nothing changed, when the recipe does not hold the state at the save.
bool ResumeAtSave(const Recipe& recipe, DrawingParams& params, RenderState& state, Random& random);

}  // namespace kresmar
