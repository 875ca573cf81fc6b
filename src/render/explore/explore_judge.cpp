/*
 * Measures a grid of hit counts as a handful of numbers and sorts the figure into kept or one of
 * several reasons for rejection. MeasureFigure makes one set of measures from the grid through the
 * helpers above it: box counting, variances, a 64-bit hash and colour differences between
 * neighbours. JudgeFigure then works from those measures alone, with the bounds and the hashes of
 * figures already kept, and never looks at the grid. Nothing is stored between calls, so the
 * caller has to maintain the list of kept hashes.
 */
#include "render/explore_judge.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace kresmar {

namespace {

// Boxes of `side` cells a side that hold a hit.
std::uint64_t OccupiedBoxes(const HitGrid& grid, int side) {
  // Rounded up, so that a partial box at the right or bottom edge still has a place: 10 cells in
  // boxes of 4 make 3 boxes.
  const int across = (grid.width + side - 1) / side;
  const int down = (grid.height + side - 1) / side;
  std::vector<unsigned char> occupied(static_cast<std::size_t>(across) * down, 0);
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      if (grid.At(x, y) != 0) occupied[static_cast<std::size_t>(y / side) * across + x / side] = 1;
    }
  }
  return static_cast<std::uint64_t>(std::count(occupied.begin(), occupied.end(), 1));
}

// The slope of log N(s) against log(1 / s) over boxes of 1, 2, 4, ... cells
// while at least four such boxes fit across the shorter side.
double BoxCountingDimension(const HitGrid& grid) {
  std::vector<double> xs;
  std::vector<double> ys;
  // A shorter side of 64 gives the sides 1, 2, 4, 8 and 16. A completely filled 64 x 64 grid then
  // holds 4096, 1024, 256, 64 and 16 boxes, a slope of 2.
  for (int side = 1; side * 4 <= std::min(grid.width, grid.height); side *= 2) {
    const std::uint64_t boxes = OccupiedBoxes(grid, side);
    if (boxes == 0) return 0;
    xs.push_back(-std::log2(static_cast<double>(side)));
    ys.push_back(std::log2(static_cast<double>(boxes)));
  }
  // A slope needs two sizes, so a grid with a shorter side under 8 cells measures 0; with one size
  // the divisor below would be 0.
  if (xs.size() < 2) return 0;
  const double n = static_cast<double>(xs.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    sx += xs[i];
    sy += ys[i];
    sxx += xs[i] * xs[i];
    sxy += xs[i] * ys[i];
  }
  // The least-squares slope of ys over xs.
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The principal variances (larger first) of the centres of the cells hit,
// each cell counted once or by its hits.
struct Variances {
  double larger = 0;
  double smaller = 0;
};
// Takes two passes, the first for the weighted centre and the second for the spread around it. The
// results are the eigenvalues of the 2 x 2 covariance matrix, so they do not depend on the
// direction in which the figure lies.
Variances PrincipalVariances(const HitGrid& grid, bool byHits) {
  double n = 0, mx = 0, my = 0;
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      const std::uint32_t hits = grid.At(x, y);
      if (hits == 0) continue;
      const double w = byHits ? hits : 1.0;
      n += w;
      mx += w * x;
      my += w * y;
    }
  }
  if (n == 0) return {};
  mx /= n;
  my /= n;
  double cxx = 0, cyy = 0, cxy = 0;
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      const std::uint32_t hits = grid.At(x, y);
      if (hits == 0) continue;
      const double w = byHits ? hits : 1.0;
      cxx += w * (x - mx) * (x - mx);
      cyy += w * (y - my) * (y - my);
      cxy += w * (x - mx) * (y - my);
    }
  }
  const double mean = (cxx + cyy) / 2;
  const double spread = std::sqrt((cxx - cyy) * (cxx - cyy) / 4 + cxy * cxy);
  // For cells in a straight row the smaller value is 0 in theory, but rounding can push it just
  // below; the clamp keeps the square root in SpreadOf from giving NaN.
  return {(mean + spread) / n, std::max(0.0, mean - spread) / n};
}

// The square root of the smaller over the larger principal variance of the
// cells hit, each once: 0 for cells in one straight row, 1 for a round
// spread. And the length of an even row with the larger variance of the
// points (the square root of 12 variances) over the grid's shorter side, so
// that a few stray points do not make a speck long.
struct Spread {
  double thinness = 0;
  double extent = 0;
};
Spread SpreadOf(const HitGrid& grid) {
  Spread result;
  const Variances cells = PrincipalVariances(grid, false);
  if (cells.larger > 0) result.thinness = std::sqrt(cells.smaller / cells.larger);
  const Variances points = PrincipalVariances(grid, true);
  result.extent = std::sqrt(12 * points.larger) / std::min(grid.width, grid.height);
  return result;
}

// Sums the logarithms of the hits in 8 x 8 blocks and sets a bit for each block above the median.
// The logarithm keeps a few very busy cells from deciding a block.
std::uint64_t PerceptualHash(const HitGrid& grid) {
  std::array<double, 64> blocks{};
  for (int y = 0; y < grid.height; ++y) {
    const int by = y * 8 / grid.height;
    for (int x = 0; x < grid.width; ++x) {
      const std::uint32_t hits = grid.At(x, y);
      const int block = by * 8 + x * 8 / grid.width;  // 0 to 63
      if (hits != 0) blocks[static_cast<std::size_t>(block)] += std::log1p(hits);
    }
  }
  std::array<double, 64> sorted = blocks;
  std::sort(sorted.begin(), sorted.end());
  const double median = (sorted[31] + sorted[32]) / 2;
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // Strictly above: when over half of the blocks are empty the median is 0, and exactly the
    // blocks with a hit get their bit.
    if (blocks[i] > median) hash |= std::uint64_t{1} << i;
  }
  return hash;
}

// The mean colour difference between neighbouring hit cells, from 0 to 1. Looking only right and
// down counts each pair once. A grid without a colour for each cell gives 0.
double Roughness(const HitGrid& grid) {
  if (grid.colours.size() != grid.hits.size()) return 0;
  const auto difference = [](std::int32_t a, std::int32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      sum += std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF));
    }
    return sum;
  };
  double total = 0;
  std::uint64_t pairs = 0;
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      if (grid.At(x, y) == 0) continue;
      const std::int32_t here = grid.colours[static_cast<std::size_t>(y) * grid.width + x];
      if (x + 1 < grid.width && grid.At(x + 1, y) != 0) {
        total += difference(here, grid.colours[static_cast<std::size_t>(y) * grid.width + x + 1]);
        ++pairs;
      }
      if (y + 1 < grid.height && grid.At(x, y + 1) != 0) {
        total += difference(here, grid.colours[static_cast<std::size_t>(y + 1) * grid.width + x]);
        ++pairs;
      }
    }
  }
  // 3 * 255 is the largest difference of one pair, so a single black and white pair gives 765 /
  // 765 = 1.
  return pairs == 0 ? 0 : total / (3.0 * 255.0 * static_cast<double>(pairs));
}

}  // namespace

FigureMeasures MeasureFigure(const HitGrid& grid, std::uint64_t cycle) {
  FigureMeasures m;
  m.cycle = cycle;
  const std::uint64_t all = grid.onPicture + grid.offPicture;
  if (all != 0) m.offPicture = static_cast<double>(grid.offPicture) / static_cast<double>(all);
  if (grid.onPicture != 0) {
    m.unseen = static_cast<double>(grid.unseen) / static_cast<double>(grid.onPicture);
  }
  // An empty grid keeps the default for the remaining measures; the divisions by its size below
  // are not reached.
  if (grid.width <= 0 || grid.height <= 0) return m;
  std::uint64_t cellsHit = 0;
  std::uint64_t counted = 0;
  for (const std::uint32_t hits : grid.hits) {
    cellsHit += hits != 0;
    counted += hits;
  }
  m.coverage = static_cast<double>(cellsHit) / static_cast<double>(grid.hits.size());
  if (counted != 0) {
    for (const std::uint32_t hits : grid.hits) {
      if (hits == 0) continue;
      const double p = static_cast<double>(hits) / static_cast<double>(counted);
      // Entropy in bits: four cells with equal hits give 2, and the evenness below is then 2 /
      // log2(4) = 1.
      m.entropy -= p * std::log2(p);
    }
  }
  // A single hit cell is left out because log2(1) is 0 and would be the divisor.
  if (cellsHit > 1) m.evenness = m.entropy / std::log2(static_cast<double>(cellsHit));
  m.dimension = BoxCountingDimension(grid);
  const Spread spread = SpreadOf(grid);
  m.thinness = spread.thinness;
  m.extent = spread.extent;
  m.hash = PerceptualHash(grid);
  m.roughness = Roughness(grid);
  return m;
}

// Counts the bits that differ, from 0 for equal hashes to 64.
int HashDistance(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

std::string_view VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Kept:
      return "ponechán";
    case Verdict::Blank:
      return "prázdný";
    case Verdict::Unseen:
      return "v barvě pozadí";
    case Verdict::OffPicture:
      return "mimo obrázek";
    case Verdict::ShortCycle:
      return "krátký cyklus";
    case Verdict::Dot:
      return "tečka";
    case Verdict::Line:
      return "přímka";
    case Verdict::Noise:
      return "šum";
    case Verdict::Seen:
      return "už viděný";
  }
  return {};
}

// The first test that applies decides, so the order matters. A figure with no cell hit is Blank
// even if all its points fell off the picture, and the Dot test precedes Line because a lone cell
// also has thinness 0.
Verdict JudgeFigure(const FigureMeasures& m, const std::vector<std::uint64_t>& keptHashes,
                    const JudgeBounds& bounds) {
  if (m.coverage == 0) return Verdict::Blank;
  if (m.unseen > bounds.maxUnseen) return Verdict::Unseen;
  if (m.offPicture > bounds.maxOffPicture) return Verdict::OffPicture;
  if (m.cycle < bounds.minCycle) return Verdict::ShortCycle;
  if (m.coverage < bounds.minCoverage || m.extent < bounds.minExtent ||
      m.dimension < bounds.minDimension) {
    return Verdict::Dot;
  }
  if (m.thinness < bounds.minThinness) return Verdict::Line;
  if (m.coverage > bounds.noiseCoverage && m.evenness > bounds.noiseEvenness &&
      m.dimension > bounds.noiseDimension) {
    return Verdict::Noise;
  }
  // Catches figures that the evenness test above lets through but whose neighbouring colours
  // differ strongly.
  if (m.roughness > bounds.noiseRoughness && m.dimension > bounds.roughDimension) {
    return Verdict::Noise;
  }
  for (const std::uint64_t kept : keptHashes) {
    // A distance equal to the bound still counts as new; a bound of 0 turns this test off.
    if (HashDistance(m.hash, kept) < bounds.minHashDistance) return Verdict::Seen;
  }
  return Verdict::Kept;
}

}  // namespace kresmar
