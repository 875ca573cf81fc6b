// An exploration: figures picked, judged and drawn on every core, each
// written as a PNG with its recipe, and a contact sheet of them all.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/recipe.h"
#include "engine/result.h"
#include "render/explore_judge.h"
#include "render/explore_settings.h"

namespace kresmar {

struct ExploreJob {
  std::uint64_t figures = 0;  // figures to keep; with a grid, the tiles of a row
  std::string folder;         // the bytes of its name, as given
  std::uint64_t seed = 0;
  // Picture size, style and passes of every figure; with a parent, only
  // what the options gave is taken from it (`fix`).
  Recipe base;
  std::uint64_t passes = 1'000'000;
  // Settings the options fixed, put into every candidate.
  std::function<void(Recipe&)> fix;
  // --around: the figure the variations come from, and its file's name.
  std::optional<Recipe> parent;
  std::string parentName;
  double strength = kDefaultStrength;
  std::vector<ExploreSetting> vary;  // empty: all
  std::vector<ExploreSetting> grid;  // one or two settings: a stepped grid, nothing judged
  unsigned threads = 1;
  // Candidates judged at most, as a multiple of the figures to keep.
  std::uint64_t candidatesPerFigure = 100;
};

struct ExploreOutcome {
  std::uint64_t kept = 0;
  std::uint64_t candidates = 0;        // candidates judged until the last one kept
  std::vector<std::uint64_t> dropped;  // by Verdict, index Verdict::Kept unused
  std::vector<std::string> files;      // the figures' names, in order
};

// The lines an explored figure's recipe carries after the recipe itself:
// the seed of the exploration, the candidate's number and, for a
// variation, the name of the picture it came from.
std::string ExploreRecipeLines(std::uint64_t seed, std::uint64_t candidate,
                               const std::optional<std::string>& parent);

// The figure's file name in the folder: its number, three digits at least.
std::string ExploreFileName(std::uint64_t number, std::uint64_t count);

// The recipes of the candidates of a job, as they come: what RunExplore
// judges (without a grid) or draws (with one).
Recipe ExploreCandidate(const ExploreJob& job, std::uint64_t candidate);

// A contact sheet of thumbnails (Format_RGB32) in `columns` columns, each
// with its number below it.
QImage ContactSheet(const std::vector<QImage>& thumbnails, const std::vector<std::string>& labels,
                    int columns);

// A thumbnail of a picture (Format_RGB32) at most `maxWidth` wide: each of
// its pixels one square of whole pixels of the picture, taking the pixel of
// the square furthest from the background, so that thin lines stay seen.
QImage Thumbnail(const QImage& picture, std::int32_t background, int maxWidth = 160);

// Runs the job into its folder, which must be empty or not there yet. When
// no figure is kept nothing is written, and the folder is left as it was
// found.
Result<ExploreOutcome> RunExplore(const ExploreJob& job);

}  // namespace kresmar
