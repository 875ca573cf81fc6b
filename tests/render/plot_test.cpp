// The strokes of a plot: pens, joining, simplification, the ink guard and
// the order of the strokes.
#include "render/plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "support/segment_distance.h"

namespace kresmar::plot {
namespace {

std::int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

using test::SegmentDistance;

double LineDistance(const Vertex& p, const std::vector<Vertex>& line) {
  if (line.size() == 1) return std::hypot(p.x - line[0].x, p.y - line[0].y);
  double best = INFINITY;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    best = std::min(best, SegmentDistance(p, line[i], line[i + 1]));
  }
  return best;
}

TEST(Pens, FewColoursAreThePensAndManyAreCutToTheCountLightToDark) {
  const std::vector<Point> few = {{0, 0, Rgb(0, 0, 0)},
                                  {1, 0, Rgb(255, 255, 255)},
                                  {2, 0, Rgb(255, 0, 0)},
                                  {3, 0, Rgb(255, 0, 0)}};
  EXPECT_EQ(ChoosePens(few, 3),
            (std::vector<std::int32_t>{Rgb(255, 255, 255), Rgb(255, 0, 0), Rgb(0, 0, 0)}));
  // A ramp of 256 greys and a few reds: two pens take the two ends of the
  // greys' ramp, weighted by their points.
  std::vector<Point> many;
  for (int v = 0; v < 256; ++v) many.push_back({0, 0, Rgb(v, v, v)});
  const std::vector<std::int32_t> two = ChoosePens(many, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], Rgb(192, 192, 192));  // the mean of 128 to 255, rounded
  EXPECT_EQ(two[1], Rgb(64, 64, 64));
  const std::vector<std::int32_t> six = ChoosePens(many, 6);
  EXPECT_EQ(six.size(), 6u);
  EXPECT_TRUE(std::is_sorted(six.begin(), six.end(), std::greater<>()));  // greys: light first
  // Each grey goes to the pen nearest to it.
  EXPECT_EQ(NearestPen(two, Rgb(250, 250, 250)), 0);
  EXPECT_EQ(NearestPen(two, Rgb(10, 10, 10)), 1);
  EXPECT_TRUE(ChoosePens({}, 4).empty());
}

TEST(Strokes, BreakWhereAPointJumpsOrThePenChanges) {
  const std::vector<std::int32_t> pens = {Rgb(255, 255, 255), Rgb(0, 0, 0)};
  const std::int32_t white = pens[0];
  const std::int32_t black = pens[1];
  const std::vector<Point> points = {
      {0, 0, white},   {1, 0, white}, {1, 0, white},  // the same place again adds nothing
      {2, 0, white},   {5, 0, white},                 // a jump of 3: a new stroke
      {5.5, 0, black},                                // another pen: a new stroke
      {6, 0, black},
  };
  const std::vector<Stroke> strokes = MakeStrokes(points, pens, 2, false);
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_EQ(strokes[0].points, (std::vector<Vertex>{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(strokes[1].points, (std::vector<Vertex>{{5, 0}}));
  EXPECT_EQ(strokes[2].pen, 1);
  EXPECT_EQ(strokes[2].points, (std::vector<Vertex>{{5.5, 0}, {6, 0}}));
  // As dots, every point is a stroke of its own.
  EXPECT_EQ(MakeStrokes(points, pens, 2, true).size(), points.size());
}

TEST(Strokes, SimplifiedWithinTheTolerance) {
  Stroke wave{0, {}};
  for (int i = 0; i <= 2000; ++i) {
    const double x = i * 0.01;
    wave.points.push_back({x, std::sin(x) * 3 + 0.02 * std::sin(x * 40)});
  }
  const Stroke original = wave;
  std::vector<Stroke> strokes = {wave, Stroke{0, {{1, 1}}}};
  Simplify(strokes, 0.05);
  EXPECT_LT(strokes[0].points.size(), original.points.size() / 10);
  EXPECT_EQ(strokes[0].points.front(), original.points.front());
  EXPECT_EQ(strokes[0].points.back(), original.points.back());
  for (const Vertex& p : original.points) {
    ASSERT_LE(LineDistance(p, strokes[0].points), 0.05 + 1e-12) << p.x;
  }
  EXPECT_EQ(strokes[1].points.size(), 1u);
}

// The distinct strokes that pass through each cell of the ink guard's
// grid, by points along every segment (those on a cell's edge left out).
std::map<std::pair<long, long>, std::set<std::size_t>> StrokesPerCell(
    const std::vector<Stroke>& strokes, const std::vector<std::size_t>& origin) {
  std::map<std::pair<long, long>, std::set<std::size_t>> cells;
  for (std::size_t s = 0; s < strokes.size(); ++s) {
    const auto& points = strokes[s].points;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      for (int k = 1; k < 200; ++k) {
        const double t = k / 200.0;
        const double x = points[i].x + t * (points[i + 1].x - points[i].x);
        const double y = points[i].y + t * (points[i + 1].y - points[i].y);
        const double fx = x / kInkCell - std::floor(x / kInkCell);
        const double fy = y / kInkCell - std::floor(y / kInkCell);
        if (fx < 1e-6 || fx > 1 - 1e-6 || fy < 1e-6 || fy > 1 - 1e-6) continue;
        cells[{static_cast<long>(std::floor(x / kInkCell)),
               static_cast<long>(std::floor(y / kInkCell))}]
            .insert(origin[s]);
      }
    }
  }
  return cells;
}

TEST(InkGuard, BoundsTheStrokesThatCrossACell) {
  // Forty strokes through one small place: lines at angles around (5, 5),
  // one of them coming back through it.
  std::vector<Stroke> strokes;
  for (int i = 0; i < 40; ++i) {
    const double angle = i * 3.14159 / 40;
    const double c = std::cos(angle) * 4;
    const double s = std::sin(angle) * 4;
    strokes.push_back(Stroke{0, {{5 - c, 5.3 - s}, {5 + c, 5.3 + s}}});
  }
  strokes.push_back(Stroke{0, {{1, 5.5}, {9, 5.5}, {1, 5.6}}});
  // Which stroke each piece came from: a piece lies on its stroke's line.
  const auto origins = [&](const std::vector<Stroke>& pieces) {
    std::vector<std::size_t> origin;
    for (const Stroke& piece : pieces) {
      std::size_t best = 0;
      double bestDistance = INFINITY;
      for (std::size_t s = 0; s < strokes.size(); ++s) {
        double worst = 0;
        for (const Vertex& p : piece.points) {
          worst = std::max(worst, LineDistance(p, strokes[s].points));
        }
        if (worst < bestDistance) {
          bestDistance = worst;
          best = s;
        }
      }
      EXPECT_LT(bestDistance, 1e-9);
      origin.push_back(best);
    }
    return origin;
  };
  std::size_t mostUnguarded = 0;
  {
    std::vector<std::size_t> identity(strokes.size());
    for (std::size_t i = 0; i < identity.size(); ++i) identity[i] = i;
    for (const auto& [cell, through] : StrokesPerCell(strokes, identity)) {
      mostUnguarded = std::max(mostUnguarded, through.size());
    }
  }
  EXPECT_GT(mostUnguarded, 30u);
  for (const int limit : {1, 5, 12}) {
    SCOPED_TRACE(limit);
    std::vector<Stroke> guarded = strokes;
    GuardInk(guarded, limit);
    std::size_t most = 0;
    for (const auto& [cell, through] : StrokesPerCell(guarded, origins(guarded))) {
      most = std::max(most, through.size());
    }
    EXPECT_EQ(most, static_cast<std::size_t>(limit));
    // The first stroke finds the paper clean and is drawn whole; the last
    // one, which comes back over its own line, still counts once a cell.
    EXPECT_EQ(guarded[0].points, strokes[0].points);
    EXPECT_LT(PenDownLength(guarded), PenDownLength(strokes));
  }
}

TEST(Order, ShortensThePenUpTravelKeepingEveryStrokeAndThePens) {
  // Short strokes on a grid, in a scattered order, two pens.
  std::vector<Stroke> strokes;
  for (int i = 0; i < 400; ++i) {
    const int cell = (i * 173) % 400;
    const double x = (cell % 20) * 10.0;
    const double y = (cell / 20) * 10.0;
    Stroke s{i % 3 == 0 ? 1 : 0, {{x, y}, {x + 3, y + 1}, {x + 4, y + 4}}};
    if (i % 2 == 0) std::reverse(s.points.begin(), s.points.end());
    strokes.push_back(s);
  }
  std::stable_sort(strokes.begin(), strokes.end(),
                   [](const Stroke& a, const Stroke& b) { return a.pen < b.pen; });
  const double before = PenUpLength(strokes);
  std::vector<Stroke> ordered = strokes;
  OrderStrokes(ordered);
  const double after = PenUpLength(ordered);
  EXPECT_LT(after, before / 5);
  EXPECT_EQ(PenDownLength(ordered), PenDownLength(strokes));
  // The same strokes, some reversed, pen 0's before pen 1's.
  ASSERT_EQ(ordered.size(), strokes.size());
  EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end(),
                             [](const Stroke& a, const Stroke& b) { return a.pen < b.pen; }));
  std::multiset<std::vector<double>> want;
  std::multiset<std::vector<double>> got;
  const auto key = [](Stroke s) {
    if (s.points.back().x < s.points.front().x ||
        (s.points.back().x == s.points.front().x && s.points.back().y < s.points.front().y)) {
      std::reverse(s.points.begin(), s.points.end());
    }
    std::vector<double> k{static_cast<double>(s.pen)};
    for (const Vertex& v : s.points) k.insert(k.end(), {v.x, v.y});
    return k;
  };
  for (const Stroke& s : strokes) want.insert(key(s));
  for (const Stroke& s : ordered) got.insert(key(s));
  EXPECT_EQ(got, want);
  // The same strokes ordered again give the same order.
  std::vector<Stroke> again = strokes;
  OrderStrokes(again);
  for (std::size_t i = 0; i < again.size(); ++i) ASSERT_EQ(again[i].points, ordered[i].points);
}

}  // namespace
}  // namespace kresmar::plot
