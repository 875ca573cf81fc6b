// Whether a figure is worth showing: measures of where its points fall, and
// the bounds that drop the dull ones (docs/explore.md). Plain C++.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kresmar {

// The points of a figure counted on a coarse grid laid over its picture,
// and those that fell off the picture.
struct HitGrid {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> hits;  // row by row, width * height cells
  std::uint64_t onPicture = 0;      // points counted in the cells
  std::uint64_t offPicture = 0;     // points that fell off the picture
  std::uint64_t unseen = 0;         // points on the picture in its background's colour
  // The colour number of the last point in each cell; empty when the
  // colours are not known.
  std::vector<std::int32_t> colours;

  HitGrid() = default;
  HitGrid(int w, int h)
      : width(w),
        height(h),
        hits(static_cast<std::size_t>(w) * h, 0),
        colours(static_cast<std::size_t>(w) * h, 0) {}
  std::uint32_t& At(int x, int y) { return hits[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return hits[static_cast<std::size_t>(y) * width + x]; }
};

struct FigureMeasures {
  double coverage = 0;    // share of the cells hit
  double offPicture = 0;  // share of the points off the picture
  double unseen = 0;      // share of those on it in the background's colour
  double entropy = 0;     // bits, of the points' spread over the cells hit
  double evenness = 0;    // entropy / log2(cells hit): 1 when all hit alike
  double dimension = 0;   // box-counting dimension of the cells hit
  double thinness = 0;    // spread across the main axis / spread along it
  double extent = 0;      // the points' length along their main axis / the grid's shorter side
  // The mean difference of the colours of neighbouring cells hit (the
  // channels' differences summed, over 3 x 255): near 1/3 for colours at
  // random, near 0 where they change smoothly.
  double roughness = 0;
  std::uint64_t cycle = 0;  // passes until the counters repeat (the passes if never)
  std::uint64_t hash = 0;   // perceptual hash: 8 x 8 blocks against their median
  std::uint64_t work = 0;   // passes a whole drawing works out (set by the sample)
};

// Measures the grid; `cycle` is the counters' joint cycle, passed through.
FigureMeasures MeasureFigure(const HitGrid& grid, std::uint64_t cycle);

// Bits in which two perceptual hashes differ.
int HashDistance(std::uint64_t a, std::uint64_t b);

enum class Verdict {
  Kept,
  Blank,       // no point on the picture
  Unseen,      // nearly every point in the colour of the background
  OffPicture,  // nearly every point off the picture
  ShortCycle,  // the counters repeat after a handful of passes
  Dot,         // a speck: too few cells hit, or scattered dust
  Line,        // a straight line
  Noise,       // a cloud of noise over the picture, or an area of colours at random
  Seen,        // like a figure already kept
};

// The Czech word for a verdict, as the renderer reports it.
std::string_view VerdictName(Verdict verdict);

struct JudgeBounds {
  double maxOffPicture = 0.95;
  double maxUnseen = 0.9;
  std::uint64_t minCycle = 360;
  double minCoverage = 0.001;
  double minExtent = 0.15;
  double minDimension = 0.6;
  double minThinness = 0.06;
  double noiseCoverage = 0.8;
  double noiseEvenness = 0.95;
  double noiseDimension = 1.8;
  double noiseRoughness = 0.2;
  double roughDimension = 1.5;
  int minHashDistance = 8;
};

// The verdict on a figure with these measures, against the hashes of the
// figures kept so far.
Verdict JudgeFigure(const FigureMeasures& measures, const std::vector<std::uint64_t>& keptHashes,
                    const JudgeBounds& bounds = {});

}  // namespace kresmar
