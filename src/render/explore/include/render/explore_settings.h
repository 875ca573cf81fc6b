// The settings of figures found by exploring: picked at random over the
// window's whole space, nudged from a figure the user likes, or stepped
// along one or two settings. Plain C++; the same seed gives the same
// figures on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/recipe.h"
#include "engine/result.h"

namespace kresmar {

// What a variation may change. The formulas of the X and Y axes are never
// among them: a variation keeps its figure's formulas.
enum class ExploreSetting {
  ColourScheme,
  Red,
  Green,
  Blue,
  CustomColours,
  ZoomX,
  ZoomY,
  CentreX,
  CentreY,
  Increment1,
  Increment2,
  ScatterX,
  ScatterY,
  Background,
};

std::string_view NameOf(ExploreSetting setting);
// The settings of a list such as "zoom-x,increment-2", each once, or what
// is wrong with it (Czech, for an option's message).
Result<std::vector<ExploreSetting>> ReadExploreSettings(std::string_view list);
// Every setting a variation may change, in the order above.
std::vector<ExploreSetting> AllExploreSettings();

// A small generator of its own, so that the figures of a seed do not depend
// on the standard library's distributions: splitmix64 of the seed and one
// stream for each candidate.
class ExploreRandom {
 public:
  ExploreRandom(std::uint64_t seed, std::uint64_t stream);
  std::uint64_t Next();
  double Unit();                            // uniform in [0, 1)
  int Below(int n);                         // 0 to n - 1
  double Between(double low, double high);  // uniform in [low, high)

 private:
  std::uint64_t state_;
};

// Candidate `candidate` of seed `seed`: the settings of `base` (picture
// size, passes, style) with formulas, colours, zooms, centre, increments,
// scatter, background and the random sequence's seed picked at random, the
// drawing started afresh.
Recipe RandomFigure(const Recipe& base, std::uint64_t seed, std::uint64_t candidate);

// Variation `candidate` of `parent`: some of the settings `vary` (all when
// empty) nudged, by up to `strength` (0 to 1: from a nudge to a jump) of
// their scale; a list entry changes with that chance. The formulas, the
// start and the random sequence's seed stay the parent's.
Recipe MutateFigure(const Recipe& parent, std::uint64_t seed, std::uint64_t candidate,
                    double strength, const std::vector<ExploreSetting>& vary);

// `parent` with `setting` stepped `step` of `steps` steps (-steps to steps)
// towards the edge of `strength` of its scale; step 0 is the parent
// unchanged.
Recipe SteppedFigure(const Recipe& parent, ExploreSetting setting, int step, int steps,
                     double strength);

inline constexpr double kDefaultStrength = 0.3;

}  // namespace kresmar
