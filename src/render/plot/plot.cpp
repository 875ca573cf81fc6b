/*
 * Turns coloured points into pen strokes and arranges them for a plotter. ChoosePens reduces the
 * colours to a pen list, MakeStrokes joins points into strokes that carry an index into that list,
 * and Simplify, GuardInk and OrderStrokes then rewrite the stroke vector in place. GuardInk lets
 * earlier strokes win, so its result depends on the order it is given, which OrderStrokes changes.
 * Ties are broken by fixed rules, so that equal input gives equal output. The functions share no
 * state between calls, and the long loops call `look`, which may throw.
 */
#include "render/plot.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace kresmar::plot {

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostLine = bg::model::linestring<BoostPoint>;

int Red(std::int32_t colour) { return colour & 0xFF; }
int Green(std::int32_t colour) { return (colour >> 8) & 0xFF; }
int Blue(std::int32_t colour) { return (colour >> 16) & 0xFF; }
// Channel 0 is red, in the lowest byte, then 1 green and 2 blue: 0x1E140A gives 10, 20 and 30.
int Channel(std::int32_t colour, int channel) { return (colour >> (8 * channel)) & 0xFF; }

// The look every so many steps of a long loop, at its step `i`.
void LookAt(const Look& look, std::size_t i) {
  constexpr std::size_t kSteps = 4096;
  // Step 0 counts too, so even a short loop looks once; after that come steps 4096, 8192 and so
  // on.
  if (look && i % kSteps == 0) look();
}

// Weighs the stored channel values directly, which is enough for putting pens in order: pure red
// gives about 54, pure green about 182, white 255.
double Luma(std::int32_t colour) {
  return 0.2126 * Red(colour) + 0.7152 * Green(colour) + 0.0722 * Blue(colour);
}

// Lengths on a page are far from where hypot guards against overflow.
double Distance(const Vertex& a, const Vertex& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

struct ColourCount {
  std::int32_t colour;
  std::uint64_t count;
};

// The colours of the points and how many points have each, by colour number.
std::vector<ColourCount> CountColours(const std::vector<Point>& points, const Look& look) {
  std::unordered_map<std::int32_t, std::uint64_t> counts;
  for (std::size_t i = 0; i < points.size(); ++i) {
    LookAt(look, i);
    // The mask drops what lies above the 24 colour bits; MakeStrokes masks the same way, so both
    // see the same colours.
    ++counts[points[i].colour & 0xFFFFFF];
  }
  std::vector<ColourCount> colours;
  colours.reserve(counts.size());
  for (const auto& [colour, count] : counts) colours.push_back({colour, count});
  // The hash map's order is not defined, so sorting makes the rest of the choice repeatable.
  std::sort(colours.begin(), colours.end(),
            [](const ColourCount& a, const ColourCount& b) { return a.colour < b.colour; });
  return colours;
}

// The widest channel of a box of colours and its width.
std::pair<int, int> WidestChannel(const std::vector<ColourCount>& box) {
  // Starting at -1 lets a box of a single colour return channel 0 with width 0. On equal widths
  // the earlier channel stays.
  int best = 0;
  int width = -1;
  for (int channel = 0; channel < 3; ++channel) {
    int low = 255;
    int high = 0;
    for (const ColourCount& c : box) {
      low = std::min(low, Channel(c.colour, channel));
      high = std::max(high, Channel(c.colour, channel));
    }
    if (high - low > width) {
      width = high - low;
      best = channel;
    }
  }
  return {best, width};
}

// The mean is weighted by points, not by distinct colours: red 10 on three points and 20 on one
// give 50 / 4 = 12.5, rounded to 13. The box must not be empty, since the sum is divided by its
// count.
std::int32_t MeanColour(const std::vector<ColourCount>& box) {
  double sums[3] = {0, 0, 0};
  double all = 0;
  for (const ColourCount& c : box) {
    for (int channel = 0; channel < 3; ++channel) {
      sums[channel] +=
          static_cast<double>(Channel(c.colour, channel)) * static_cast<double>(c.count);
    }
    all += static_cast<double>(c.count);
  }
  std::int32_t colour = 0;
  for (int channel = 0; channel < 3; ++channel) {
    colour |= static_cast<std::int32_t>(std::lround(sums[channel] / all)) << (8 * channel);
  }
  return colour;
}

}  // namespace

// Works on distinct colours with their counts, so the cost of cutting does not grow with the
// number of points. No points give no pens.
std::vector<std::int32_t> ChoosePens(const std::vector<Point>& points, int pens, const Look& look) {
  std::vector<ColourCount> colours = CountColours(points, look);
  std::vector<std::int32_t> result;
  if (colours.empty()) return result;
  if (colours.size() <= static_cast<std::size_t>(pens)) {
    for (const ColourCount& c : colours) result.push_back(c.colour);
  } else {
    std::vector<std::vector<ColourCount>> boxes{std::move(colours)};
    while (boxes.size() < static_cast<std::size_t>(pens)) {
      if (look) look();
      // The box with the widest channel is cut; the first of equals.
      std::size_t widest = 0;
      int widestWidth = -1;
      int widestChannel = 0;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto [channel, width] = WidestChannel(boxes[i]);
        // A box of one colour cannot be cut. The strict comparison keeps the first of equally wide
        // boxes.
        if (boxes[i].size() > 1 && width > widestWidth) {
          widest = i;
          widestWidth = width;
          widestChannel = channel;
        }
      }
      // Reached when no box has two colours left to separate.
      if (widestWidth < 0) break;
      std::vector<ColourCount>& box = boxes[widest];
      const int channel = widestChannel;
      // Colours with the same channel value are ordered by number, so that the cut falls in the
      // same place each time.
      std::sort(box.begin(), box.end(), [channel](const ColourCount& a, const ColourCount& b) {
        const int ca = Channel(a.colour, channel);
        const int cb = Channel(b.colour, channel);
        return ca != cb ? ca < cb : a.colour < b.colour;
      });
      std::uint64_t total = 0;
      for (const ColourCount& c : box) total += c.count;
      // The cut after the colour where half the points are reached, so
      // that both halves keep at least one colour.
      std::uint64_t running = 0;
      std::size_t cut = 1;
      // The last colour is left out of the loop, so the upper half gets at least one. Counts 5, 2,
      // 1 are cut after the first (5 * 2 >= 8); counts 1, 1, 6 do not reach half in the loop and
      // are cut after the second.
      for (std::size_t i = 0; i + 1 < box.size(); ++i) {
        running += box[i].count;
        cut = i + 1;
        if (running * 2 >= total) break;
      }
      std::vector<ColourCount> upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
      box.resize(cut);
      // Adding to `boxes` may move its elements, so `box` must not be used after this line.
      boxes.push_back(std::move(upper));
    }
    for (const auto& box : boxes) result.push_back(MeanColour(box));
  }
  std::sort(result.begin(), result.end(), [](std::int32_t a, std::int32_t b) {
    const double la = Luma(a);
    const double lb = Luma(b);
    return la != lb ? la > lb : a < b;
  });
  // Two boxes can round to the same mean, so there may be fewer pens than asked for. Equal colours
  // are neighbours after the sort, as unique needs.
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

// Returns an index, 0 also for an empty list. The largest distance, 3 * 255 * 255 = 195075, fits
// easily in a long.
int NearestPen(const std::vector<std::int32_t>& pens, std::int32_t colour) {
  int best = 0;
  long bestDistance = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < pens.size(); ++i) {
    long distance = 0;
    for (int channel = 0; channel < 3; ++channel) {
      const long d = Channel(pens[i], channel) - Channel(colour, channel);
      distance += d * d;
    }
    // Strictly smaller, so the earlier pen wins a tie; in a list from ChoosePens that is the
    // lighter one.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::vector<Stroke> MakeStrokes(const std::vector<Point>& points,
                                const std::vector<std::int32_t>& pens, double joinDistance,
                                bool dots, const Look& look) {
  std::vector<Stroke> strokes;
  // Remembers the pen of each colour met, so the pens are searched once per distinct colour and
  // not once per point.
  std::unordered_map<std::int32_t, int> penOf;
  for (std::size_t i = 0; i < points.size(); ++i) {
    LookAt(look, i);
    const Point& p = points[i];
    const std::int32_t colour = p.colour & 0xFFFFFF;
    auto found = penOf.find(colour);
    if (found == penOf.end()) found = penOf.emplace(colour, NearestPen(pens, colour)).first;
    const int pen = found->second;
    const Vertex v{p.x, p.y};
    // The distance is measured from the last point kept in the stroke. With a join distance of
    // 1.5, points at x = 0, 1, 2 and 4 give one stroke of the first three and a new one at 4.
    if (!dots && !strokes.empty() && strokes.back().pen == pen &&
        Distance(strokes.back().points.back(), v) <= joinDistance) {
      // The same place again adds nothing to the line.
      if (!(strokes.back().points.back() == v)) strokes.back().points.push_back(v);
      continue;
    }
    // A point that nothing joins stays a stroke of one vertex, which the later steps treat as a
    // dot.
    strokes.push_back(Stroke{pen, {v}});
  }
  return strokes;
}

void Simplify(std::vector<Stroke>& strokes, double tolerance, const Look& look) {
  // Written this way round so that NaN is turned away along with zero and negative values.
  if (!(tolerance > 0)) return;
  // Both lines are declared outside the loop so that their memory is reused from stroke to stroke.
  BoostLine line;
  BoostLine simple;
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    LookAt(look, i);
    Stroke& stroke = strokes[i];
    // A dot or a single segment has no inner point to drop; the ends of a stroke are kept in any
    // case.
    if (stroke.points.size() < 3) continue;
    line.clear();
    simple.clear();
    for (const Vertex& v : stroke.points) line.emplace_back(v.x, v.y);
    bg::simplify(line, simple, tolerance);
    stroke.points.clear();
    for (const BoostPoint& p : simple) stroke.points.push_back({p.x(), p.y()});
  }
}

namespace {

// The cells of the ink guard's grid that the segment from a to b passes
// through, in order, each with the part of the segment in it (t from t0 to
// t1 of a + t (b - a)).
template <typename Visit>
void CellsOf(const Vertex& a, const Vertex& b, Visit&& visit) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // floor, not a plain cast, so that -0.5 falls in cell -1 and does not share cell 0 with 0.5.
  std::int64_t ix = static_cast<std::int64_t>(std::floor(a.x / kInkCell));
  std::int64_t iy = static_cast<std::int64_t>(std::floor(a.y / kInkCell));
  const std::int64_t endX = static_cast<std::int64_t>(std::floor(b.x / kInkCell));
  const std::int64_t endY = static_cast<std::int64_t>(std::floor(b.y / kInkCell));
  const int stepX = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  const int stepY = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  constexpr double kNever = std::numeric_limits<double>::infinity();
  // The value of t at which the segment meets its first grid line in x. From x = 0.25 to 2.25 at
  // constant y, dx is 2, nextX is (1 - 0.25) / 2 = 0.375 and deltaX 0.5, so cells 0, 1 and 2 get t
  // from 0 to 0.375, to 0.875 and to 1. A direction without movement gets infinity and is not
  // stepped.
  double nextX = stepX == 0 ? kNever : ((ix + (stepX > 0)) * kInkCell - a.x) / dx;
  double nextY = stepY == 0 ? kNever : ((iy + (stepY > 0)) * kInkCell - a.y) / dy;
  const double deltaX = stepX == 0 ? kNever : kInkCell / std::fabs(dx);
  const double deltaY = stepY == 0 ? kNever : kInkCell / std::fabs(dy);
  double t = 0;
  // Never more cells than the segment's ends are apart, whatever rounding
  // does at a corner.
  std::int64_t left = (endX > ix ? endX - ix : ix - endX) + (endY > iy ? endY - iy : iy - endY);
  for (;;) {
    const double next = std::min({nextX, nextY, 1.0});
    visit(ix, iy, t, next);
    // Ends at the segment's end, or when the number of steps between the first and last cell is
    // used up.
    if (next >= 1.0 || left-- <= 0) return;
    t = next;
    // Whichever grid line comes first is crossed. At an exact corner y goes first, so the cell
    // beside the corner is visited with an empty part of the segment.
    if (nextX < nextY) {
      ix += stepX;
      nextX += deltaX;
    } else {
      iy += stepY;
      nextY += deltaY;
    }
  }
}

struct CellKey {
  std::int64_t x;
  std::int64_t y;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    // In unsigned arithmetic, which wraps: the cells of a huge page are far
    // apart. The same bits as before wherever no overflow came.
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(k.x) * 1000003u +
                                      static_cast<std::uint64_t>(k.y));
  }
};

}  // namespace

// Builds the result in `kept` and replaces `strokes` at the end, so a throw from `look` leaves
// them as they were. A limit of 0 or less turns the guard off.
void GuardInk(std::vector<Stroke>& strokes, int maxOverlap, const Look& look) {
  if (maxOverlap <= 0) return;
  // `last` is the stroke counted most recently in the cell, and the largest size_t means none yet.
  // Strokes are handled one after another, so this one number is enough to tell whether the
  // current stroke was counted already.
  struct Cell {
    int strokes = 0;
    std::size_t last = std::numeric_limits<std::size_t>::max();
  };
  std::unordered_map<CellKey, Cell, CellHash> cells;
  // Whether stroke `id` may draw in the cell, counting it if it may.
  const auto enter = [&](std::size_t id, std::int64_t x, std::int64_t y) {
    Cell& cell = cells[CellKey{x, y}];
    // Tested before the limit, so a stroke may return to a cell that it filled itself. With a
    // limit of 2, strokes 0 and 1 get in and stroke 2 is refused, while stroke 1 may still come
    // back.
    if (cell.last == id) return true;
    if (cell.strokes >= maxOverlap) return false;
    ++cell.strokes;
    cell.last = id;
    return true;
  };
  std::vector<Stroke> kept;
  kept.reserve(strokes.size());
  for (std::size_t id = 0; id < strokes.size(); ++id) {
    LookAt(look, id);
    const Stroke& stroke = strokes[id];
    if (stroke.points.size() == 1) {
      const Vertex& v = stroke.points[0];
      if (enter(id, static_cast<std::int64_t>(std::floor(v.x / kInkCell)),
                static_cast<std::int64_t>(std::floor(v.y / kInkCell)))) {
        kept.push_back(stroke);
      }
      continue;
    }
    // The stretch being drawn at the moment. While `drawing` is true it holds at least one vertex,
    // which the calls of back() below rely on.
    Stroke piece{stroke.pen, {}};
    bool drawing = false;
    const auto finish = [&] {
      // A stretch of a single vertex has no length and is dropped; true dots were dealt with
      // above.
      if (piece.points.size() >= 2) kept.push_back(piece);
      piece.points.clear();
      drawing = false;
    };
    for (std::size_t i = 0; i + 1 < stroke.points.size(); ++i) {
      const Vertex a = stroke.points[i];
      const Vertex b = stroke.points[i + 1];
      const auto at = [&](double t) {
        return Vertex{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
      };
      // Visits the cells in the direction of drawing. If cell 1 is full on a segment from x = 0.25
      // to 2.25, the first piece ends at t = 0.375, x = 1, and the next starts at t = 0.875, x =
      // 2.
      CellsOf(a, b, [&](std::int64_t x, std::int64_t y, double t0, double) {
        if (!enter(id, x, y)) {
          if (drawing) {
            const Vertex end = at(t0);
            if (!(piece.points.back() == end)) piece.points.push_back(end);
            finish();
          }
          return;
        }
        if (!drawing) {
          piece.points.push_back(at(t0));
          drawing = true;
        }
      });
      // Crossing from one open cell to the next adds no vertex; the segment's end is added once,
      // after its cells. The pen thus keeps the stroke's own vertices, plus the points where it
      // was lifted or set down.
      if (drawing && !(piece.points.back() == b)) piece.points.push_back(b);
    }
    finish();
  }
  strokes = std::move(kept);
}

namespace {

// One pen's strokes, nearest end first from (0, 0).
void NearestFirst(std::vector<Stroke>& strokes, std::vector<bool>& reversed, const Look& look) {
  using Entry = std::pair<BoostPoint, std::size_t>;  // end 2 i: start of i, 2 i + 1: its end
  // Each stroke stands in the tree twice, and the number tells which end was found: entry 7 is the
  // far end of stroke 3. The list is kept beside the tree because its exact entries are needed
  // again for removal.
  std::vector<Entry> ends;
  ends.reserve(strokes.size() * 2);
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    const Vertex& first = strokes[i].points.front();
    const Vertex& last = strokes[i].points.back();
    ends.push_back({BoostPoint(first.x, first.y), 2 * i});
    ends.push_back({BoostPoint(last.x, last.y), 2 * i + 1});
  }
  bgi::rtree<Entry, bgi::quadratic<16>> tree(ends.begin(), ends.end());
  std::vector<Stroke> ordered;
  ordered.reserve(strokes.size());
  reversed.assign(strokes.size(), false);
  std::vector<bool> flips;
  flips.reserve(strokes.size());
  BoostPoint here(0, 0);
  std::vector<Entry> found;
  while (!tree.empty()) {
    LookAt(look, ordered.size());
    found.clear();
    tree.query(bgi::nearest(here, 1), std::back_inserter(found));
    const std::size_t id = found[0].second / 2;
    const bool fromEnd = found[0].second % 2 == 1;
    // Both ends go, so a stroke is picked once and the loop ends after as many rounds as there are
    // strokes.
    tree.remove(ends[2 * id]);
    tree.remove(ends[2 * id + 1]);
    ordered.push_back(std::move(strokes[id]));
    flips.push_back(fromEnd);
    // Entered at its far end, a stroke is left at its first point. Here the direction is only
    // noted; OrderStrokes turns the points round.
    const Vertex& leave = fromEnd ? ordered.back().points.front() : ordered.back().points.back();
    here = BoostPoint(leave.x, leave.y);
  }
  strokes = std::move(ordered);
  reversed = std::move(flips);
}

// 2-opt over runs of at most kWindow strokes, until a round finds nothing
// to gain or after kRounds rounds.
void TwoOpt(const std::vector<Stroke>& strokes, std::vector<std::size_t>& order,
            std::vector<bool>& reversed, const Look& look) {
  // The window keeps a round's work in proportion to the number of strokes, at up to 48 runs tried
  // per start.
  constexpr std::size_t kWindow = 48;
  constexpr int kRounds = 8;
  const Vertex home{0, 0};
  const std::size_t n = order.size();
  // Where the pen goes down for the stroke at this place in the order, with its direction taken
  // into account; endOf is where it comes up.
  const auto startOf = [&](std::size_t at) {
    const Stroke& s = strokes[order[at]];
    return reversed[at] ? s.points.back() : s.points.front();
  };
  const auto endOf = [&](std::size_t at) {
    const Stroke& s = strokes[order[at]];
    return reversed[at] ? s.points.front() : s.points.back();
  };
  for (int round = 0; round < kRounds; ++round) {
    bool improved = false;
    for (std::size_t i = 0; i < n; ++i) {
      LookAt(look, i);
      const Vertex before = i == 0 ? home : endOf(i - 1);
      for (std::size_t j = i; j < n && j < i + kWindow; ++j) {
        const Vertex after = j + 1 == n ? home : startOf(j + 1);
        // Turning a run round keeps the lengths of the moves inside it, so comparing the two moves
        // at its edges is enough. From (0, 0), a stroke from (10, 0) to (2, 0) followed by one
        // starting at (11, 0) costs 10 + 9 = 19; turned round it costs 2 + 1 = 3.
        const double now = Distance(before, startOf(i)) + Distance(endOf(j), after);
        const double then = Distance(before, endOf(j)) + Distance(startOf(i), after);
        // The small margin keeps rounding errors from passing as gains and swapping the same run
        // back and forth.
        if (then < now - 1e-9) {
          std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                       order.begin() + static_cast<std::ptrdiff_t>(j) + 1);
          // The directions have to move along with their strokes before each one is flipped.
          std::reverse(reversed.begin() + static_cast<std::ptrdiff_t>(i),
                       reversed.begin() + static_cast<std::ptrdiff_t>(j) + 1);
          for (std::size_t k = i; k <= j; ++k) reversed[k] = !reversed[k];
          improved = true;
        }
      }
    }
    if (!improved) return;
  }
}

}  // namespace

void OrderStrokes(std::vector<Stroke>& strokes, const Look& look) {
  std::vector<Stroke> result;
  result.reserve(strokes.size());
  int pens = 0;
  for (const Stroke& s : strokes) pens = std::max(pens, s.pen + 1);
  for (int pen = 0; pen < pens; ++pen) {
    std::vector<Stroke> own;
    for (Stroke& s : strokes) {
      // Moving takes the points but leaves the pen number readable, so the later passes over
      // `strokes` still compare properly.
      if (s.pen == pen) own.push_back(std::move(s));
    }
    if (own.empty()) continue;
    std::vector<bool> reversed;
    NearestFirst(own, reversed, look);
    // TwoOpt shuffles indices and flags instead of the strokes themselves, which stay in place
    // until the order is settled.
    std::vector<std::size_t> order(own.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    TwoOpt(own, order, reversed, look);
    for (std::size_t i = 0; i < order.size(); ++i) {
      Stroke s = std::move(own[order[i]]);
      // Only now are the points reversed, so that those who read the result need no direction
      // flag.
      if (reversed[i]) std::reverse(s.points.begin(), s.points.end());
      result.push_back(std::move(s));
    }
  }
  strokes = std::move(result);
}

// A change of pen between neighbours counts as a trip home and out again, so the strokes of a pen
// should stand together. One pen drawing (0, 3) to (0, 5) and then (0, 8) to (4, 3) travels 3 + 3
// + 5 = 11 mm.
double PenUpLength(const std::vector<Stroke>& strokes) {
  const Vertex home{0, 0};
  double length = 0;
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    const bool penStarts = i == 0 || strokes[i - 1].pen != strokes[i].pen;
    const bool penEnds = i + 1 == strokes.size() || strokes[i + 1].pen != strokes[i].pen;
    length += Distance(penStarts ? home : strokes[i - 1].points.back(), strokes[i].points.front());
    if (penEnds) length += Distance(strokes[i].points.back(), home);
  }
  return length;
}

// A dot has no segment and adds nothing.
double PenDownLength(const std::vector<Stroke>& strokes) {
  double length = 0;
  for (const Stroke& s : strokes) {
    for (std::size_t i = 0; i + 1 < s.points.size(); ++i) {
      length += Distance(s.points[i], s.points[i + 1]);
    }
  }
  return length;
}

}  // namespace kresmar::plot
