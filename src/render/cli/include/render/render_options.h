// The command line of kresmar-render, read into what to render. Plain C++.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/recipe.h"
#include "engine/result.h"
#include "render/animation.h"
#include "render/density_options.h"
#include "render/explore_settings.h"
#include "render/recipe_scale.h"
#include "render/render_limits.h"

namespace kresmar {

enum class OutputFormat { Png, Bmp, Svg };

// The settings the options give; each replaces the recipe's value.
struct SettingOverrides {
  std::array<std::optional<std::string>, 8> boxes;  // Combo1..Combo8
  std::optional<bool> customColours;
  std::optional<float> zoomX;
  std::optional<float> zoomY;
  std::optional<std::pair<float, float>> centre;  // the manual centre
  std::optional<std::string> increment1;          // as typed
  std::optional<std::string> increment2;
  std::optional<std::pair<float, float>> size;
  std::optional<std::int32_t> background;
  std::optional<std::uint64_t> seed;
};

// The options of a figure for a pen plotter (an SVG output), as given.
struct PlotOptions {
  std::optional<double> joinDistance;  // mm
  std::optional<int> pens;
  std::optional<double> penWidth;   // mm
  std::optional<double> margin;     // mm, with --print
  std::optional<double> tolerance;  // mm
  std::optional<int> maxOverlap;
  std::optional<double> plotSpeed;  // mm/s
};

// --explore and the options that belong to it.
struct ExploreOptions {
  std::optional<std::uint64_t> figures;             // --explore N
  std::optional<std::string> around;                // --around PICTURE
  std::optional<double> strength;                   // --strength
  std::optional<std::vector<ExploreSetting>> vary;  // --vary
  std::optional<std::vector<ExploreSetting>> grid;  // --grid
};

struct RenderOptions {
  // File names are the bytes the system gave, as they are.
  std::string output;
  OutputFormat format = OutputFormat::Png;
  std::optional<std::string> recipePath;     // --recipe
  std::optional<std::string> verifyPath;     // --verify
  std::optional<std::string> printPath;      // --print-recipe
  std::optional<OutputFormat> formatOption;  // --format
  std::optional<std::uint64_t> passes;
  // --work-limit: the most passes a picture or a frame works out one by one
  std::optional<std::uint64_t> workLimit;
  std::optional<int> dpi;           // none: the window's resolution, or that of a print
  std::optional<double> scale;      // --scale: the figure this many times larger
  std::optional<PrintSize> print;   // --print: the picture fitted to a page
  PlotOptions plot;                 // an SVG's options
  std::optional<int> compression;   // --compression: zlib level of a PNG
  bool strict = false;              // a recipe drawn with changing settings is an error
  bool quiet = false;               // no progress bar, no warnings
  std::optional<unsigned> threads;  // --threads; else every core the process may use
  SettingOverrides settings;
  StyleOptions style;  // --style, --supersample, --gamma, --brightness, --density, --depth
  // An animation's options; `movie` is set when the output names an
  // animation (PNG frames with a number in the name, or a video).
  AnimationOptions animation;
  std::optional<MovieFormat> movie;
  // What the options' values say that is no error but likely a slip, one
  // line each.
  std::vector<std::string> warnings;
  ExploreOptions explore;  // the output is then a folder
};

// The output name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

// Render: draw and save OUTPUT. Verify: draw the recipe of verifyPath and
// compare it with that picture's pixels. PrintRecipe: write the recipe of
// printPath to standard output.
// Explore: find figures and write them with a contact sheet into the
// folder OUTPUT.
enum class RenderAction { Render, Verify, PrintRecipe, Explore, Help, Version };

struct ParsedCommandLine {
  RenderAction action = RenderAction::Render;
  RenderOptions options;
};

// Reads the arguments after the program's name: what to do, or the bad
// usage, one line in Czech. --help (-h) and --version (-v) win over
// everything else on the line, also over errors in it.
Result<ParsedCommandLine> ParseRenderCommandLine(const std::vector<std::string>& args);

// The extension of a file name (after the last dot of its last part) in
// small letters; empty when it has none.
std::string LowerCaseExtension(std::string_view name);

// Puts the options' settings into `recipe`. --centre selects the manual
// centre; with the automatic centre the centre follows the picture size.
// An increment goes in as the counter dialog's step text with the
// multiplier 1. A seed starts the sequence afresh (no numbers drawn before
// the render).
void ApplyOverrides(const SettingOverrides& settings, Recipe& recipe);

// Sets counter 1 or 2 of the recipe as the counter dialog does: the step
// text, the multiplier 1 and increment = step x multiplier.
void SetCounterStep(Recipe& recipe, int counter, std::string stepText);

// Whether the renderer takes a picture of these outer sides: finite, at
// most 32767 pixels a side (the memory is checked when it is drawn). The
// window keeps its own, smaller limits.
bool RenderSizeWithinLimits(float width, float height);

// The passes of one whole cycle from both counters at 0: until both are at
// 0 again on the same pass. Empty when they never are together, or not
// within `limit` passes.
std::optional<std::uint64_t> CycleLength(float increment1, float increment2, std::uint64_t limit);

// The progress bar's line: the share of `total` passes done and the time
// left, reckoned from the `elapsedSeconds` the `done` passes took.
std::string ProgressLine(std::uint64_t done, std::uint64_t total, double elapsedSeconds);
// The text of --help.
std::string RenderHelpText();

}  // namespace kresmar
