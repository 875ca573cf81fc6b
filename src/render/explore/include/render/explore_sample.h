// The judge's look at a figure: its points counted on a coarse grid of its
// picture, from a sample of its passes spread over the whole drawing.
// Plain C++.
#pragma once

#include <cstdint>

#include "engine/recipe.h"
#include "render/explore_judge.h"

namespace kresmar {

// Passes the judge works out at most for one figure.
inline constexpr std::uint64_t kJudgePasses = std::uint64_t{1} << 17;
// The grid is at most this many cells across and down; a cell is a square
// of whole pixels.
inline constexpr int kJudgeGridWidth = 160;
inline constexpr int kJudgeGridHeight = 120;

// The points of `passes` passes of the recipe, from its start, on the
// judge's grid. When the passes that make the picture (a figure that
// repeats is its tail and last cycle) are no more than `budget`, every one
// of them; else 64 blocks of them evenly spread. `cycle` gets the passes
// after which both counters repeat, or `passes` when they do not within
// them, and `work` (when given) the passes a whole drawing works out.
HitGrid SampleFigure(const Recipe& recipe, std::uint64_t passes, std::uint64_t budget,
                     std::uint64_t& cycle, std::uint64_t* work = nullptr);

// The measures of the sample.
FigureMeasures MeasureRecipe(const Recipe& recipe, std::uint64_t passes,
                             std::uint64_t budget = kJudgePasses);

}  // namespace kresmar
