/*
 * Turns an animation, a list of settings that each move from one value to another, into one recipe
 * per frame, and writes and reads that animation as five recipe fields. A sweep's text goes
 * through ReadSweep, SweepValueAt gives its value at a frame, and SetAnimatedSetting puts that
 * value into a copy of the base recipe. The remaining functions check and fill in numbered file
 * names, tell the movie format from a name, and combine command-line options with a recipe's
 * animation. No function changes shared state, so frames can be worked out in any order.
 */
#include "render/animation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "engine/drawing_params.h"
#include "engine/numbers.h"
#include "engine/text_utils.h"
#include "render/render_options.h"

namespace kresmar {

namespace {

// A decimal number and nothing else, finite.
std::optional<double> ReadNumber(std::string_view text) {
  const std::optional<double> value = ParseExact<double>(text);
  // For settings without a range check, such as the centre, nothing later would stop an infinity
  // or a NaN from reaching the frames.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// The shortest plain decimal text (no exponent) that reads back as exactly
// this float, as a box or the counter dialog holds a number.
std::string FloatText(float value) {
  // Enough for any float without an exponent: the largest has 39 digits and the tiniest take about
  // 50 characters, so the result needs no error check.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

// The shortest text that reads back as exactly this double.
std::string DoubleText(double value) {
  char buffer[64];
  // Unlike FloatText this may choose an exponent, as in 1e+22; a double's shortest text takes at
  // most 24 characters.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The reverse of EasingNamed; a new easing has to be added to both, or recipes written with it
// will not read back.
std::string_view EasingName(Easing easing) { return easing == Easing::Sine ? "sine" : "linear"; }

// The largest pass count a sweep takes: well inside what a whole number of
// passes holds, so the nearest whole number always fits.
constexpr double kMaxSweptPasses = 9007199254740992.0;  // 2^53

}  // namespace

// The one table behind reading, writing and the list in ReadSweep's error message. A new setting
// needs an entry here and a case in SetAnimatedSetting. The views point at literals, so they stay
// valid for the whole run.
const std::vector<std::pair<AnimatedSetting, std::string_view>>& AnimatedSettingNames() {
  static const std::vector<std::pair<AnimatedSetting, std::string_view>> names = {
      {AnimatedSetting::Increment1, "increment-1"}, {AnimatedSetting::Increment2, "increment-2"},
      {AnimatedSetting::ZoomX, "zoom-x"},           {AnimatedSetting::ZoomY, "zoom-y"},
      {AnimatedSetting::CentreX, "centre-x"},       {AnimatedSetting::CentreY, "centre-y"},
      {AnimatedSetting::ScatterX, "scatter-x"},     {AnimatedSetting::ScatterY, "scatter-y"},
      {AnimatedSetting::StartC1, "start-c1"},       {AnimatedSetting::StartC2, "start-c2"},
      {AnimatedSetting::Passes, "passes"},
  };
  return names;
}

std::optional<Easing> EasingNamed(std::string_view name) {
  if (name == "linear") return Easing::Linear;
  if (name == "sine") return Easing::Sine;
  return std::nullopt;
}

std::string_view NameOf(AnimatedSetting setting) {
  for (const auto& [known, name] : AnimatedSettingNames()) {
    if (known == setting) return name;
  }
  return {};
}

// Splits at the first "=" and then at the first ":" after it: "start-c2=0:360" gives the name
// "start-c2" and the ends 0 and 360. The ends may run downwards or be equal.
Result<Sweep> ReadSweep(std::string_view text) {
  const auto expected = [] {
    return Unexpected(std::string("čeká se NASTAVENÍ=OD:DO, například start-c2=0:360"));
  };
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return expected();
  const std::string_view name = text.substr(0, equals);
  const std::string_view range = text.substr(equals + 1);
  const auto& names = AnimatedSettingNames();
  const auto known = std::find_if(names.begin(), names.end(),
                                  [&](const auto& entry) { return entry.second == name; });
  if (known == names.end()) {
    std::string list;
    for (const auto& entry : names) list += (list.empty() ? "" : ", ") + std::string(entry.second);
    return Unexpected("nastavení „" + std::string(name) + "“ neznám (lze měnit " + list + ")");
  }
  const std::size_t colon = range.find(':');
  if (colon == std::string_view::npos) return expected();
  const std::optional<double> from = ReadNumber(range.substr(0, colon));
  const std::optional<double> to = ReadNumber(range.substr(colon + 1));
  if (!from || !to) return expected();
  const AnimatedSetting setting = known->first;
  // Checking the two ends covers the frames between, since both easings stay within them for the
  // animation's own frames.
  if ((setting == AnimatedSetting::ZoomX || setting == AnimatedSetting::ZoomY) &&
      !(*from >= kZoomMin && *from <= kZoomMax && *to >= kZoomMin && *to <= kZoomMax)) {
    return Unexpected("zvětšení musí zůstat od " + std::to_string(kZoomMin) + " do " +
                      std::to_string(kZoomMax));
  }
  if (setting == AnimatedSetting::Passes &&
      !(*from >= 0 && *to >= 0 && *from <= kMaxSweptPasses && *to <= kMaxSweptPasses)) {
    return Unexpected("počet průchodů musí zůstat od 0 do " +
                      std::to_string(static_cast<std::uint64_t>(kMaxSweptPasses)));
  }
  return Sweep{setting, *from, *to};
}

// For 0 to 360 over 4 frames the steps are 3 without a loop, giving 0, 120, 240, 360, and 4 with
// one, giving 0, 90, 180, 270; the 360 is left out because it would show the first frame twice.
// `frames` must be at least 1, or frames - 1 wraps round.
double SweepValueAt(const Sweep& sweep, const Animation& animation, std::uint32_t frame) {
  // The way is cut into `steps` equal steps: with a loop one more than the
  // frames' gaps, so that the frame after the last is at `to`.
  const std::uint32_t steps = animation.loop ? animation.frames : animation.frames - 1;
  if (steps == 0 || frame == 0) return sweep.from;
  // The end is returned as it was given, so rounding in the formulas below cannot miss it.
  if (frame == steps) return sweep.to;
  const double span = sweep.to - sweep.from;
  if (animation.easing == Easing::Sine) {
    const double along = static_cast<double>(frame) / static_cast<double>(steps);
    // Half a cosine wave, slow at both ends: a quarter of the way along gives (1 - cos 45°) / 2,
    // about 0.146, so 0 to 360 has reached about 52.7, and halfway gives exactly the middle to
    // within rounding.
    return sweep.from + span * (1 - std::cos(std::numbers::pi * along)) / 2;
  }
  // Multiplying first keeps whole results exact: 360 * 1 / 3 is 120 without the rounding of 1 / 3.
  // A frame past the last step runs on beyond `to`: frame 4 of 3 steps gives 480.
  return sweep.from + span * static_cast<double>(frame) / static_cast<double>(steps);
}

void SetAnimatedSetting(Recipe& recipe, AnimatedSetting setting, double value) {
  const float single = ToSingle(value);
  const auto startCounter = [&](float& field) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 by the added turn, while 720 becomes
    // 0. The turn is taken off in double, before the value is narrowed to float.
    double turned = std::fmod(value, 360.0);
    if (turned < 0) turned += 360.0;
    const float counter = ToSingle(turned);
    // Just below a whole turn the float may round up to 360, which is 0.
    field = counter >= 360.0f ? 0.0f : counter;
  };
  switch (setting) {
    case AnimatedSetting::Increment1:
      // Increments and scatter go into the recipe as text, and FloatText's digits read back as the
      // very same float.
      SetCounterStep(recipe, 1, FloatText(single));
      break;
    case AnimatedSetting::Increment2:
      SetCounterStep(recipe, 2, FloatText(single));
      break;
    case AnimatedSetting::ZoomX:
      // Zoom takes whole numbers only, so a slow sweep shows the same zoom for several frames and
      // then jumps by 1.
      recipe.zoomX = static_cast<float>(std::nearbyint(value));
      break;
    case AnimatedSetting::ZoomY:
      recipe.zoomY = static_cast<float>(std::nearbyint(value));
      break;
    case AnimatedSetting::CentreX:
      // Sweeping one coordinate turns the manual centre on; the other coordinate stays as the base
      // recipe has it.
      recipe.manualCentre = true;
      recipe.centreX = single;
      break;
    case AnimatedSetting::CentreY:
      recipe.manualCentre = true;
      recipe.centreY = single;
      break;
    case AnimatedSetting::ScatterX:
      recipe.boxes[6] = FloatText(single);
      break;
    case AnimatedSetting::ScatterY:
      recipe.boxes[7] = FloatText(single);
      break;
    case AnimatedSetting::StartC1:
      startCounter(recipe.startC1);
      break;
    case AnimatedSetting::StartC2:
      startCounter(recipe.startC2);
      break;
    case AnimatedSetting::Passes:
      // Beyond the sweep's ends (the frame after the last) the count stops
      // at what a sweep takes.
      recipe.passes =
          static_cast<std::uint64_t>(std::clamp(std::nearbyint(value), 0.0, kMaxSweptPasses));
      break;
  }
}

// Starts from the base and not from the frame before, so a frame's recipe depends only on its
// number and no rounding builds up from frame to frame.
Recipe FrameRecipe(const Recipe& base, const Animation& animation, std::uint32_t frame) {
  Recipe recipe = base;
  for (const Sweep& sweep : animation.sweeps) {
    SetAnimatedSetting(recipe, sweep.setting, SweepValueAt(sweep, animation, frame));
  }
  return recipe;
}

// The counterpart of ReadAnimationFields: names, quotes and separators must match what that reads.
// One sweep gives AnimationSweeps "start-c2=0:360"; several are parted by single blanks, which
// neither the names nor the numbers contain.
std::string AnimationRecipeLines(const Animation& animation, std::uint32_t frame) {
  std::string sweeps;
  for (const Sweep& sweep : animation.sweeps) {
    if (!sweeps.empty()) sweeps += ' ';
    sweeps += std::string(NameOf(sweep.setting)) + "=" + DoubleText(sweep.from) + ":" +
              DoubleText(sweep.to);
  }
  return "AnimationSweeps \"" + sweeps + "\"\n" + "AnimationFrames " +
         std::to_string(animation.frames) + "\n" + "AnimationLoop " + (animation.loop ? "1" : "0") +
         "\n" + "AnimationEase \"" + std::string(EasingName(animation.easing)) + "\"\n" +
         "AnimationFrame " + std::to_string(frame) + "\n";
}

AnimationReadResult ReadAnimationLines(std::string_view text) {
  RecipeFields others;
  // A text that does not read as a recipe counts as one without an animation, not as an error.
  if (!ReadRecipe(text, others)) return AnimationLines{};
  return ReadAnimationFields(others);
}

AnimationReadResult ReadAnimationFields(const RecipeFields& fields) {
  // The order matters: the code below takes the values by their index in this list.
  constexpr std::string_view kNames[] = {"AnimationSweeps", "AnimationFrames", "AnimationLoop",
                                         "AnimationEase", "AnimationFrame"};
  std::optional<std::string_view> values[std::size(kNames)];
  bool any = false;
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (const auto found = fields.find(kNames[i]); found != fields.end()) {
      values[i] = found->second;
      any = true;
    }
  }
  AnimationLines lines;
  // None of the fields means a recipe without an animation, which is a success; once one is there,
  // all five are required.
  if (!any) return lines;
  const auto fail = [](std::string_view name, std::string_view problem) -> AnimationReadResult {
    return Unexpected("Pole " + std::string(name) + " receptu je chybné: " + std::string(problem) +
                      ".");
  };
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    // Past this loop every entry holds a value, which the dereferences below rely on.
    if (!values[i]) return Unexpected("V receptu chybí pole " + std::string(kNames[i]) + ".");
  }
  // Texts of these fields never need an escape: names, numbers, blanks.
  const auto unquote = [](std::string_view value) -> std::optional<std::string_view> {
    // The length test keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    if (value.find_first_of("\"\\") != std::string_view::npos) return std::nullopt;
    return value;
  };
  Animation animation;
  const auto sweeps = unquote(*values[0]);
  if (!sweeps) return fail(kNames[0], "čeká se text v uvozovkách");
  for (std::size_t pos = 0; pos < sweeps->size();) {
    // For the last sweep find gives npos, which min turns into the text's end. Two blanks in a row
    // leave an empty piece, which ReadSweep refuses.
    const std::size_t end = std::min(sweeps->find(' ', pos), sweeps->size());
    const Result<Sweep> sweep = ReadSweep(sweeps->substr(pos, end - pos));
    if (!sweep) return fail(kNames[0], sweep.error());
    // FrameRecipe applies the sweeps in turn, so a second one for the same setting would silently
    // undo the first.
    for (const Sweep& earlier : animation.sweeps) {
      if (earlier.setting == sweep->setting) return fail(kNames[0], "nastavení je tam víckrát");
    }
    animation.sweeps.push_back(*sweep);
    pos = end + 1;
  }
  if (animation.sweeps.empty()) return fail(kNames[0], "nemění žádné nastavení");
  const std::optional<std::uint32_t> frames = ParseExact<std::uint32_t>(*values[1]);
  // The lower bound also keeps frames - 1 in SweepValueAt from wrapping.
  if (!frames || *frames < 1 || *frames > kMaxFrames) {
    return fail(kNames[1], "čeká se celé číslo od 1 do " + std::to_string(kMaxFrames));
  }
  animation.frames = *frames;
  if (*values[2] != "0" && *values[2] != "1") return fail(kNames[2], "čeká se 0 nebo 1");
  animation.loop = *values[2] == "1";
  const auto ease = unquote(*values[3]);
  const auto easing = ease ? EasingNamed(*ease) : std::nullopt;
  if (!easing) return fail(kNames[3], "čeká se \"linear\" nebo \"sine\"");
  animation.easing = *easing;
  const std::optional<std::uint32_t> frame = ParseExact<std::uint32_t>(*values[4]);
  // Frames count from 0, so an animation of 48 frames accepts 0 to 47.
  if (!frame || *frame >= animation.frames) {
    return fail(kNames[4], "čeká se číslo snímku animace");
  }
  lines.frame = *frame;
  lines.animation = animation;
  return lines;
}

namespace {

// The conversion of a frame pattern at `at` (just after the percent sign):
// its zero flag and width, and where it ends; empty when it is none.
struct Conversion {
  bool zeros = false;
  int width = 0;
  std::size_t end = 0;
};
// From "04d" this gives zeros, width 4 and an end just past the "d"; a plain "d" gives width 0.
// Only the first 0 is the flag, and further digits belong to the width.
std::optional<Conversion> ConversionAt(std::string_view pattern, std::size_t at) {
  Conversion conversion;
  std::size_t i = at;
  if (i < pattern.size() && pattern[i] == '0') {
    conversion.zeros = true;
    ++i;
  }
  // At most two digits of width: no name needs more.
  for (int digits = 0; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'; ++i) {
    if (++digits > 2) return std::nullopt;
    conversion.width = conversion.width * 10 + (pattern[i] - '0');
  }
  if (i >= pattern.size() || pattern[i] != 'd') return std::nullopt;
  conversion.end = i + 1;
  return conversion;
}

}  // namespace

namespace {

// Where a pattern's file name begins: after its last folder separator.
std::size_t NameStart(std::string_view pattern) {
#ifdef _WIN32
  const std::size_t separator = pattern.find_last_of("/\\");
#else
  const std::size_t separator = pattern.rfind('/');
#endif
  // A pattern without a separator is a file name from its start; one that ends in a separator has
  // an empty name.
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

// Accepts exactly one number, and only in the file name: "out/f%04d.png" passes, "f.png" and
// "f%d-%d.png" do not. "%%" stands for a plain percent sign and is skipped as a pair, so "%%d" is
// no number.
bool IsFramePattern(std::string_view pattern) {
  const std::size_t nameStart = NameStart(pattern);
  int conversions = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      ++i;
      continue;
    }
    const auto conversion = ConversionAt(pattern, i + 1);
    if (i < nameStart) {
      // The folder is one for every frame: a number there is refused, any
      // other % is its own.
      if (conversion) return false;
      continue;
    }
    if (!conversion) return false;
    ++conversions;
    // Stops on the "d" itself, because the loop's own step then moves past it.
    i = conversion->end - 1;
  }
  return conversions == 1;
}

// Walks the pattern by the same rules as IsFramePattern, and the two must change together. It
// expects a pattern that function accepted: "out/f%04d.png" with frame 7 gives "out/f0007.png".
std::string FrameFileName(std::string_view pattern, std::uint32_t frame) {
  const std::size_t nameStart = NameStart(pattern);
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      name += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      name += '%';
      ++i;
      continue;
    }
    const auto conversion = ConversionAt(pattern, i + 1);
    if (i < nameStart) {
      name += '%';
      continue;
    }
    // Reached only with a pattern IsFramePattern refuses; the name ends at the bad percent sign.
    if (!conversion) return name;
    const std::string digits = std::to_string(frame);
    // The width only pads and never cuts: frame 12345 at width 4 keeps its five digits, so
    // different frames keep different names.
    if (static_cast<int>(digits.size()) < conversion->width) {
      name.append(static_cast<std::size_t>(conversion->width) - digits.size(),
                  conversion->zeros ? '0' : ' ');
    }
    name += digits;
    i = conversion->end - 1;
  }
  return name;
}

std::optional<MovieFormat> MovieFormatOf(std::string_view name) {
  const std::string extension = LowerCaseExtension(name);
  if (extension == "mp4") return MovieFormat::Mp4;
  if (extension == "webm") return MovieFormat::WebM;
  if (extension == "gif") return MovieFormat::Gif;
  // A PNG name without a frame number has no format here, since it would name the same file for
  // each frame.
  if (extension == "png" && IsFramePattern(name)) return MovieFormat::Frames;
  return std::nullopt;
}

std::optional<Animation> ChooseAnimation(const AnimationOptions& options,
                                         const std::optional<Animation>& fromRecipe) {
  Animation animation;
  // Sweeps from the command line replace the recipe's animation as a whole: its frame count, loop
  // and easing are dropped too, and the defaults stand in for them. With no sweeps from either
  // side the result is empty, whatever the other options say.
  if (!options.sweeps.empty()) {
    animation.sweeps = options.sweeps;
  } else if (fromRecipe) {
    animation = *fromRecipe;
  } else {
    return std::nullopt;
  }
  if (options.frames) animation.frames = *options.frames;
  // The option can only turn the loop on; without it a recipe's loop stays as it was.
  if (options.loop) animation.loop = true;
  if (options.easing) animation.easing = *options.easing;
  return animation;
}

}  // namespace kresmar
