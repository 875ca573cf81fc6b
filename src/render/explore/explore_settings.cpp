/*
 * Makes the recipes that are explored: random figures, variations of a parent, and single steps of
 * one setting for grids. RandomFigure builds a recipe from nothing, while MutateFigure and
 * SteppedFigure both change a copy of the parent through Nudge. Whatever is random comes from an
 * ExploreRandom started from the seed and the candidate number, so the same pair gives the same
 * recipe in any order of calls. That holds only while the draws are made in the same order. The
 * setting names used in lists are read and written here too.
 */
#include "render/explore_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "engine/formulas.h"
#include "engine/numbers.h"

namespace kresmar {

namespace {

// The order counts: AllExploreSettings follows it, and MutateFigure draws its random numbers in
// that order, so moving an entry changes what a seed gives.
constexpr std::pair<ExploreSetting, std::string_view> kNames[] = {
    {ExploreSetting::ColourScheme, "colour-scheme"},
    {ExploreSetting::Red, "red"},
    {ExploreSetting::Green, "green"},
    {ExploreSetting::Blue, "blue"},
    {ExploreSetting::CustomColours, "custom-colours"},
    {ExploreSetting::ZoomX, "zoom-x"},
    {ExploreSetting::ZoomY, "zoom-y"},
    {ExploreSetting::CentreX, "centre-x"},
    {ExploreSetting::CentreY, "centre-y"},
    {ExploreSetting::Increment1, "increment-1"},
    {ExploreSetting::Increment2, "increment-2"},
    {ExploreSetting::ScatterX, "scatter-x"},
    {ExploreSetting::ScatterY, "scatter-y"},
    {ExploreSetting::Background, "background"},
};

// SplitMix64: the state grows by a fixed odd step and the result is a scrambled copy of it, so any
// start value will do, 0 included.
std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A number written shortest, with "." as the decimal point, after rounding
// to millionths: what the counter dialog's step box holds.
std::string StepText(double value) {
  // Drops the tail that binary arithmetic leaves: 0.1 + 0.2 becomes "0.3", not
  // "0.30000000000000004".
  value = std::nearbyint(value * 1e6) / 1e6;
  if (value == 0) value = 0;  // no "-0"
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Keeps a counter's step text, multiplier and increment in agreement. The increment is worked out
// from the rounded text and not from `value`, so that it matches what the recipe shows.
void SetIncrement(Recipe& recipe, int counter, double value) {
  std::string& text = counter == 1 ? recipe.counter1StepText : recipe.counter2StepText;
  float& multiplier = counter == 1 ? recipe.counter1Multiplier : recipe.counter2Multiplier;
  float& increment = counter == 1 ? recipe.increment1 : recipe.increment2;
  text = StepText(value);
  multiplier = 1;
  increment = CounterIncrement(text, multiplier);
}

double Clamp(double value, double low, double high) { return std::min(high, std::max(low, value)); }

std::string WholeText(double value) {
  return std::to_string(static_cast<long long>(std::nearbyint(value)));
}

// One time in five a typed number from 0 to 255, else an entry of the channel list. Both ways take
// two random numbers.
std::string RandomChannel(ExploreRandom& random) {
  if (random.Unit() < 0.2) return std::to_string(random.Below(256));
  const auto texts = ListTexts(Catalogue::Channel);
  return std::string(texts[static_cast<std::size_t>(random.Below(static_cast<int>(texts.size())))]);
}

// A colour number's channel (0 red, 1 green, 2 blue) moved by `by`.
std::int32_t ShiftChannel(std::int32_t colour, int channel, double by) {
  const int shift = 8 * channel;
  const int value = (colour >> shift) & 0xFF;
  // The limits keep a channel from spilling into its neighbour: 240 moved by 30 becomes 255.
  const int moved = static_cast<int>(Clamp(std::nearbyint(value + by), 0, 255));
  return (colour & ~(0xFF << shift)) | (moved << shift);
}

// One setting of `recipe` moved by `t` (-1 to 1) of `strength` of its
// scale. A list entry moves by `entrySteps` places when that is not 0; a
// flag flips when `entrySteps` is odd.
void Nudge(Recipe& recipe, ExploreSetting setting, double t, double strength, int entrySteps,
           ExploreRandom* random) {
  const double by = t * strength;
  const auto moveEntry = [&](std::string& box, Catalogue catalogue) {
    const auto texts = ListTexts(catalogue);
    const int count = static_cast<int>(texts.size());
    int entry = 0;
    if (catalogue == Catalogue::Channel) {
      const ChannelChoice choice = ReadChannelBox(box);
      if (choice.typed) {
        // A box with a typed number has no place in the list, so without `random` the number
        // itself moves. At strength 0.25 a step is 32: 200 moved by 2 steps gives 264, held to
        // 255.
        if (random != nullptr) {
          box = RandomChannel(*random);
        } else {
          const double step = std::max(1.0, std::nearbyint(strength * 128));
          box = WholeText(Clamp(choice.typedValue + entrySteps * step, 0, 255));
        }
        return;
      }
      entry = choice.entry;
    } else {
      entry = SelectEntry(box, catalogue);
    }
    int next = 0;
    if (random != nullptr) {
      if (catalogue == Catalogue::Channel) {
        box = RandomChannel(*random);
        return;
      }
      next = random->Below(count);
    } else {
      // Wraps round at both ends; the second `+ count` is there because % keeps the sign in C++.
      // In a list of 16, entry 1 moved by -2 gives index 14. An entry below 1 counts as the first.
      next = ((std::max(entry, 1) - 1 + entrySteps) % count + count) % count;
    }
    box = std::string(texts[static_cast<std::size_t>(next)]);
  };
  switch (setting) {
    case ExploreSetting::ColourScheme:
      moveEntry(recipe.boxes[2], Catalogue::ColourScheme);
      break;
    case ExploreSetting::Red:
    case ExploreSetting::Green:
    case ExploreSetting::Blue:
      // Relies on Red, Green and Blue following each other in the enum; they go to boxes 3, 4 and
      // 5.
      moveEntry(recipe.boxes[3 + static_cast<int>(setting) - static_cast<int>(ExploreSetting::Red)],
                Catalogue::Channel);
      break;
    case ExploreSetting::CustomColours:
      if (entrySteps % 2 != 0) recipe.customColours = !recipe.customColours;
      break;
    case ExploreSetting::ZoomX:
    case ExploreSetting::ZoomY: {
      float& zoom = setting == ExploreSetting::ZoomX ? recipe.zoomX : recipe.zoomY;
      // Moves in proportion to the zoom, but by at least the scale of 20, or a small zoom would
      // hardly change. With `by` at 0.25, 100 becomes 125 and 4 becomes 9.
      const double scale = std::max(std::fabs(static_cast<double>(zoom)), 20.0);
      zoom = static_cast<float>(Clamp(std::nearbyint(zoom + by * scale), kZoomMin, kZoomMax));
      break;
    }
    case ExploreSetting::CentreX:
    case ExploreSetting::CentreY: {
      const bool x = setting == ExploreSetting::CentreX;
      const double half = (x ? recipe.pictureWidth : recipe.pictureHeight) / 2.0;
      const double moved = std::nearbyint(by * half);
      // A move that rounds to nothing must not switch a centred figure to a manual centre.
      if (moved == 0) break;
      recipe.manualCentre = true;
      float& centre = x ? recipe.centreX : recipe.centreY;
      centre = static_cast<float>(centre + moved);
      break;
    }
    case ExploreSetting::Increment1:
    case ExploreSetting::Increment2: {
      const int counter = setting == ExploreSetting::Increment1 ? 1 : 2;
      const double value = counter == 1 ? recipe.increment1 : recipe.increment2;
      // SetIncrement would rewrite the text and set the multiplier to 1 even for an unchanged
      // value.
      if (by == 0) break;
      const double scale = std::max(std::fabs(value), 0.001);
      SetIncrement(recipe, counter, value + by * scale);
      break;
    }
    case ExploreSetting::ScatterX:
    case ExploreSetting::ScatterY: {
      // The scale of at least 10 lets a scatter of 0 grow: with `by` at 0.3 it becomes 3.
      std::string& box = recipe.boxes[setting == ExploreSetting::ScatterX ? 6 : 7];
      const double value = ToSingle(TextToNumber(box));
      const double moved = Clamp(std::nearbyint(value + by * std::max(value, 10.0)), 0, 100);
      // An unchanged value keeps the box's text as it was written.
      if (moved != value) box = WholeText(moved);
      break;
    }
    case ExploreSetting::Background:
      for (int channel = 0; channel < 3; ++channel) {
        // A variation moves each channel by its own amount and so changes the hue; a grid step
        // moves all three alike, lighter or darker.
        const double tc = random != nullptr ? random->Between(-1, 1) * strength : by;
        recipe.background = ShiftChannel(recipe.background, channel, tc * 255);
      }
      break;
  }
}

// These settings change by whole entries or a flip and ignore `t`, so MutateFigure has to treat
// them apart from the numeric ones.
bool IsListSetting(ExploreSetting setting) {
  return setting == ExploreSetting::ColourScheme || setting == ExploreSetting::Red ||
         setting == ExploreSetting::Green || setting == ExploreSetting::Blue ||
         setting == ExploreSetting::CustomColours;
}

}  // namespace

std::string_view NameOf(ExploreSetting setting) {
  for (const auto& [known, name] : kNames) {
    if (known == setting) return name;
  }
  // A setting that is not in the table gets an empty name.
  return {};
}

std::vector<ExploreSetting> AllExploreSettings() {
  std::vector<ExploreSetting> all;
  for (const auto& entry : kNames) all.push_back(entry.first);
  return all;
}

// Reads names separated by commas, exactly as in kNames: no spaces, no other case, no repeats. The
// settings come back in the order written.
Result<std::vector<ExploreSetting>> ReadExploreSettings(std::string_view list) {
  std::vector<ExploreSetting> settings;
  // The `<=` lets an empty name through to the lookup, where it is refused: "red," fails on the
  // part after the comma, and so does an empty list.
  for (std::size_t pos = 0; pos <= list.size();) {
    const std::size_t end = std::min(list.find(',', pos), list.size());
    const std::string_view name = list.substr(pos, end - pos);
    const auto* known = std::find_if(std::begin(kNames), std::end(kNames),
                                     [&](const auto& entry) { return entry.second == name; });
    if (known == std::end(kNames)) {
      std::string names;
      for (const auto& entry : kNames)
        names += (names.empty() ? "" : ", ") + std::string(entry.second);
      return Unexpected("nastavení „" + std::string(name) + "“ neznám (lze měnit " + names + ")");
    }
    if (std::find(settings.begin(), settings.end(), known->first) != settings.end()) {
      return Unexpected("nastavení " + std::string(name) + " je v seznamu víckrát");
    }
    settings.push_back(known->first);
    pos = end + 1;
  }
  return settings;
}

ExploreRandom::ExploreRandom(std::uint64_t seed, std::uint64_t stream) {
  // The stream is scrambled before it meets the seed; otherwise neighbouring candidates would
  // start from nearly equal states.
  std::uint64_t mix = stream ^ 0x5DEECE66Dull;
  state_ = seed ^ SplitMix(mix);
}

std::uint64_t ExploreRandom::Next() { return SplitMix(state_); }

// The top 53 bits, as many as a double holds exactly, scaled to 0 or more and always below 1.
// Below relies on this to stay under `n` when it picks an index.
double ExploreRandom::Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

int ExploreRandom::Below(int n) { return static_cast<int>(Unit() * n); }

double ExploreRandom::Between(double low, double high) { return low + (high - low) * Unit(); }

// Takes only the size, the style and the passes from `base`; the rest is default or drawn. Adding,
// removing or moving a draw changes everything after it for the same seed.
Recipe RandomFigure(const Recipe& base, std::uint64_t seed, std::uint64_t candidate) {
  ExploreRandom random(seed, candidate);
  Recipe recipe = DefaultRecipe();
  recipe.pictureWidth = base.pictureWidth;
  recipe.pictureHeight = base.pictureHeight;
  recipe.densityStyle = base.densityStyle;
  recipe.passes = base.passes;
  const auto pick = [&](Catalogue catalogue) {
    const auto texts = ListTexts(catalogue);
    return std::string(
        texts[static_cast<std::size_t>(random.Below(static_cast<int>(texts.size())))]);
  };
  recipe.boxes[0] = pick(Catalogue::XFormula);
  recipe.boxes[1] = pick(Catalogue::YFormula);
  recipe.boxes[2] = pick(Catalogue::ColourScheme);
  for (int box = 3; box < 6; ++box)
    recipe.boxes[static_cast<std::size_t>(box)] = RandomChannel(random);
  recipe.customColours = random.Unit() < 0.5;

  // Zooms from 10 to 500, evenly on a log scale, a quarter of them mirrored;
  // the Y zoom the X zoom's in two cases of five.
  const auto zoom = [&] {
    // 10 * 50^u: u = 0 gives 10, and u = 0.5 gives 71, so half of the zooms lie below 71.
    const double size = std::nearbyint(10 * std::pow(50.0, random.Unit()));
    return static_cast<float>(random.Unit() < 0.25 ? -size : size);
  };
  recipe.zoomX = zoom();
  recipe.zoomY = random.Unit() < 0.4 ? recipe.zoomX : zoom();

  recipe.manualCentre = random.Unit() < 0.25;
  if (recipe.manualCentre) {
    // Up to a quarter of the picture to either side of the automatic centre: 200 pixels for a
    // width of 800.
    recipe.centreX = static_cast<float>(std::nearbyint(
        AutoCentre(recipe.pictureWidth) + random.Between(-0.25, 0.25) * recipe.pictureWidth));
    recipe.centreY = static_cast<float>(std::nearbyint(
        AutoCentre(recipe.pictureHeight) + random.Between(-0.25, 0.25) * recipe.pictureHeight));
  } else {
    recipe.centreX = AutoCentre(recipe.pictureWidth);
    recipe.centreY = AutoCentre(recipe.pictureHeight);
  }

  // Increments from 0.001 to about 20, evenly on a log scale, in thousandths.
  for (int counter = 1; counter <= 2; ++counter) {
    double value = std::nearbyint(1000 * std::pow(10.0, random.Between(-3, 1.3))) / 1000;
    if (value == 0) value = 0.001;
    SetIncrement(recipe, counter, random.Unit() < 0.1 ? -value : value);
  }

  // Mostly no scatter; else mostly a little.
  const auto scatter = [&] {
    if (random.Unit() < 0.75) return std::string("0");
    const double u = random.Unit();
    // The cube favours small values: u = 0.5 gives 12 and u = 0.9 gives 73. As u stays below 1,
    // the result is at most 100.
    return WholeText(std::floor(101 * u * u * u));
  };
  recipe.boxes[6] = scatter();
  recipe.boxes[7] = random.Unit() < 0.5 ? recipe.boxes[6] : scatter();

  const double background = random.Unit();
  // Six in ten get colour 0, three in twenty the largest colour, and the remaining quarter any
  // 24-bit colour.
  recipe.background = background < 0.6    ? 0
                      : background < 0.75 ? kLargestColour
                                          : static_cast<std::int32_t>(random.Next() & 0xFFFFFF);
  recipe.seed = random.Next();
  recipe.startDraws = 0;
  return recipe;
}

// Changes only settings from `vary`, or from the whole table when that is empty. The choice is
// made for all settings before the first one changes.
Recipe MutateFigure(const Recipe& parent, std::uint64_t seed, std::uint64_t candidate,
                    double strength, const std::vector<ExploreSetting>& vary) {
  ExploreRandom random(seed, candidate);
  const std::vector<ExploreSetting> settings = vary.empty() ? AllExploreSettings() : vary;
  Recipe recipe = parent;
  // Each setting changes with an even chance, and at least one does.
  std::vector<ExploreSetting> chosen;
  for (const ExploreSetting setting : settings) {
    if (random.Unit() < 0.5) chosen.push_back(setting);
  }
  if (chosen.empty()) {
    chosen.push_back(
        settings[static_cast<std::size_t>(random.Below(static_cast<int>(settings.size())))]);
  }
  for (const ExploreSetting setting : chosen) {
    if (IsListSetting(setting)) {
      // A list entry or a flag changes with the chance of the strength.
      if (random.Unit() < std::max(strength, 0.05)) {
        Nudge(recipe, setting, 0, strength, 1,
              setting == ExploreSetting::CustomColours ? nullptr : &random);
      }
    } else {
      // Between is drawn for the background as well, although Nudge then draws its own amount for
      // each channel.
      Nudge(recipe, setting, random.Between(-1, 1), strength, 0, &random);
    }
  }
  return recipe;
}

Recipe SteppedFigure(const Recipe& parent, ExploreSetting setting, int step, int steps,
                     double strength) {
  Recipe recipe = parent;
  // Step 0 is the parent untouched. `steps` is 0 for a grid of one figure and would divide by zero
  // below.
  if (step == 0 || steps == 0) return recipe;
  // The outermost step gets the full strength: with 2 steps and strength 0.3, step -1 moves by
  // -0.15 of the scale and step -2 by -0.3. Lists move by `step` places instead.
  Nudge(recipe, setting, static_cast<double>(step) / steps, strength, step, nullptr);
  return recipe;
}

}  // namespace kresmar
