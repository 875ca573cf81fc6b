// Animations of kresmar-render: settings that move from frame to frame, the
// recipe of each frame, the frame files' names and the animation's own lines
// in a recipe. Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/recipe.h"
#include "engine/result.h"
#include "render/render_limits.h"

namespace kresmar {

// The numeric settings a sweep can move.
enum class AnimatedSetting {
  Increment1,
  Increment2,
  ZoomX,
  ZoomY,
  CentreX,
  CentreY,
  ScatterX,
  ScatterY,
  StartC1,
  StartC2,
  Passes,
};

// Every setting with its name on the command line.
const std::vector<std::pair<AnimatedSetting, std::string_view>>& AnimatedSettingNames();
std::string_view NameOf(AnimatedSetting setting);

// One setting moving from `from` (the first frame) towards `to`.
struct Sweep {
  AnimatedSetting setting = AnimatedSetting::StartC2;
  double from = 0;
  double to = 0;
  bool operator==(const Sweep&) const = default;
};

enum class Easing { Linear, Sine };

struct Animation {
  std::vector<Sweep> sweeps;
  std::uint32_t frames = kDefaultFrames;
  // The step is (to - from) / frames, so that the frame after the last is
  // the first again; without it the last frame is at `to`.
  bool loop = false;
  Easing easing = Easing::Linear;
  bool operator==(const Animation&) const = default;
};

// "SETTING=FROM:TO": the sweep, or what is expected (in Czech, for the
// option's message).
Result<Sweep> ReadSweep(std::string_view text);

// "linear" or "sine"; empty for any other name.
std::optional<Easing> EasingNamed(std::string_view name);

// The value of the sweep's setting in frame `frame`: equal steps from
// `from`, or with sine easing slow at both ends; the last frame (with a
// loop the one after it) is exactly at `to`.
double SweepValueAt(const Sweep& sweep, const Animation& animation, std::uint32_t frame);

// Sets one setting of `recipe` to a swept value, as the recipe holds it: an
// increment with its step text and the multiplier 1, a zoom as the nearest
// whole number, a centre coordinate with the manual centre, a scatter as its
// box text, a counter's start brought into 0 to below 360 (a whole turn is
// the same place), a pass count as the nearest whole number.
void SetAnimatedSetting(Recipe& recipe, AnimatedSetting setting, double value);

// The recipe of frame `frame`: `base` with every sweep's setting at that
// frame. The frame after the last is allowed: with a loop it is the first.
Recipe FrameRecipe(const Recipe& base, const Animation& animation, std::uint32_t frame);

// The animation's lines for a recipe text, with the number of the frame the
// recipe is of. A reader that does not know them skips them, so the recipe
// still draws that frame alone.
std::string AnimationRecipeLines(const Animation& animation, std::uint32_t frame);

// The animation that a recipe text carries, and the frame the recipe is of.
struct AnimationLines {
  std::optional<Animation> animation;  // empty when the recipe carries none
  std::uint32_t frame = 0;
};
// The animation's lines, or an error when they are there but wrong: in
// Czech, naming the field.
using AnimationReadResult = Result<AnimationLines>;
// The recipe text is read as a recipe; one that does not read carries none.
AnimationReadResult ReadAnimationLines(std::string_view recipeText);
// The same from the fields the recipe reader did not know (ReadRecipe).
AnimationReadResult ReadAnimationFields(const RecipeFields& fields);

// A name that holds a frame's number: exactly one printf-style %d, %4d or
// %04d (a literal percent sign written %%).
bool IsFramePattern(std::string_view pattern);
// The name of frame `frame`; the pattern must be a frame pattern.
std::string FrameFileName(std::string_view pattern, std::uint32_t frame);

// What an animation is written as, by the output's name.
enum class MovieFormat { Frames, Mp4, WebM, Gif };
std::optional<MovieFormat> MovieFormatOf(std::string_view name);

// How an MP4 or WebM keeps the colours: at half the size on each side
// (4:2:0, which every player takes), at full size (4:4:4: H.264 High 4:4:4
// and VP9 profile 1), or exactly (RGB without loss).
enum class VideoColour { Subsampled, Full, Lossless };

// The options of an animation as the command line gives them.
struct AnimationOptions {
  std::vector<Sweep> sweeps;  // --animate, in the order given
  std::optional<std::uint32_t> frames;
  bool loop = false;
  std::optional<Easing> easing;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> frameRange;  // first, last
  std::optional<std::string> encodePattern;                           // --encode
  std::optional<int> fps;
  std::optional<int> quality;
  std::optional<VideoColour> colour;  // --chroma
};

// The options put over the animation a recipe carries (when it carries
// one): --animate replaces its sweeps, the other options what they name.
// Empty when neither gives a sweep.
std::optional<Animation> ChooseAnimation(const AnimationOptions& options,
                                         const std::optional<Animation>& fromRecipe);

}  // namespace kresmar
