// A figure for a pen plotter: the points of the passes, in their order,
// joined into strokes of a few pens, simplified, kept from piling ink on
// one place and ordered so that the pen travels little in the air. Plain
// C++ and Boost.Geometry; lengths are millimetres on the paper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kresmar::plot {

// A point on the paper and its colour number (red + 256 green + 65536 blue).
struct Point {
  double x = 0;
  double y = 0;
  std::int32_t colour = 0;
};

struct Vertex {
  double x = 0;
  double y = 0;
  bool operator==(const Vertex&) const = default;
};

// A line the pen draws without lifting, with the pen it is drawn with (an
// index into the pens).
struct Stroke {
  int pen = 0;
  std::vector<Vertex> points;  // at least one; a single point is a dot
};

inline constexpr double kDefaultJoinDistance = 1.5;  // mm
inline constexpr double kDefaultPenWidth = 0.3;      // mm
inline constexpr double kDefaultTolerance = 0.05;    // mm
inline constexpr double kDefaultPlotSpeed = 25;      // mm/s
inline constexpr double kInkCell = 1;                // mm, the side of a cell the ink guard counts
// With no --pens: the colours themselves when there are at most this many.
inline constexpr int kDefaultPens = 6;
inline constexpr int kMaxPens = 64;

// Told now and then, on the plot's own thread, while a long plot is made:
// it may throw to end the plot, and what it throws comes out of the call
// with nothing left behind.
using Look = std::function<void()>;

struct Settings {
  double joinDistance = kDefaultJoinDistance;
  int pens = 0;  // 0: the distinct colours when there are at most kDefaultPens, else as many
  double penWidth = kDefaultPenWidth;
  double tolerance = kDefaultTolerance;
  int maxOverlap = 0;  // 0: no ink guard
  bool dots = false;   // every point a dot of its own (a figure with scatter)
};

// The pens for these points' colours: each distinct colour when there are
// no more than `pens` of them, else `pens` colours chosen by cutting the
// colours' box at its median along its longest side until there are as
// many boxes, each box's pen the mean of its points' colours. Ordered light
// to dark (by luma, then by colour number). `pens` is 1 to kMaxPens.
std::vector<std::int32_t> ChoosePens(const std::vector<Point>& points, int pens,
                                     const Look& look = {});

// The pen nearest to a colour (squared distance in RGB, the first of equals).
int NearestPen(const std::vector<std::int32_t>& pens, std::int32_t colour);

// The points in their order as strokes: a stroke goes on while the next
// point is at most `joinDistance` away and takes the same pen, else a new
// one starts. With `dots`, every point is a stroke of its own.
std::vector<Stroke> MakeStrokes(const std::vector<Point>& points,
                                const std::vector<std::int32_t>& pens, double joinDistance,
                                bool dots, const Look& look = {});

// Each stroke simplified (Douglas-Peucker): no point of the stroke drawn is
// farther than `tolerance` from the stroke as it was, and back.
void Simplify(std::vector<Stroke>& strokes, double tolerance, const Look& look = {});

// The ink guard: a square cell of kInkCell mm that `maxOverlap` strokes
// have crossed (in the strokes' order) takes no more; a stroke that comes
// to it is lifted over it and goes on after it. A stroke counts once per
// cell, however often it comes back to it.
void GuardInk(std::vector<Stroke>& strokes, int maxOverlap, const Look& look = {});

// The strokes of each pen ordered to shorten the travel with the pen up,
// from the paper's corner (0, 0) and back there after each pen: nearest
// stroke end next (either end, the stroke reversed when it is its far end),
// then 2-opt (a run of strokes taken in the opposite order and each
// reversed, when that shortens the travel). Pens keep their order. The
// same strokes in the same order give the same result.
void OrderStrokes(std::vector<Stroke>& strokes, const Look& look = {});

// The travel in the air: from (0, 0) to each pen's first stroke, between
// its strokes and back to (0, 0) after its last.
double PenUpLength(const std::vector<Stroke>& strokes);
double PenDownLength(const std::vector<Stroke>& strokes);

}  // namespace kresmar::plot
