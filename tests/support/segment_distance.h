// The distance of a point on the paper from a line segment, for checking
// that strokes pass near the points they draw.
#pragma once

#include <algorithm>
#include <cmath>

#include "render/plot.h"

namespace kresmar::test {

inline double SegmentDistance(const plot::Vertex& p, const plot::Vertex& a, const plot::Vertex& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  double t = length == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

}  // namespace kresmar::test
