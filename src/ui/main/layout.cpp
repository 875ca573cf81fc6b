#include "ui/main/layout.h"

#include <cmath>
#include <cstdint>

#include "engine/numbers.h"

namespace kresmar {

WindowGeometry DesignGeometry() {
  WindowGeometry g;
  g.viewport = {8, 8, 489, 505};
  g.vscroll1 = {496, 8, 17, 505};
  g.hscroll1 = {8, 512, 489, 17};
  g.panel = {520, 0, 193, 569};
  g.vscroll2 = {720, 8, 17, 521};
  return g;
}

WindowGeometry LayoutElements(float innerWidth, float innerHeight, const WindowGeometry& current) {
  // Below these sizes (and for sizes that are not numbers) nothing moves,
  // which keeps every width and height set here positive.
  if (!(innerHeight > 100.0f && innerWidth > 250.0f)) return current;

  WindowGeometry g = current;
  g.panel.left = innerWidth - g.panel.width - 24.0f;
  g.vscroll1.left = g.panel.left - 20.0f;
  g.hscroll1.width = std::fabs(g.panel.left - 28.0f);
  g.vscroll1.height = innerHeight - 32.0f;
  g.hscroll1.top = innerHeight - g.hscroll1.height - 6.0f;
  g.viewport.width = g.hscroll1.width;
  g.viewport.height = g.vscroll1.height;
  g.vscroll2.left = g.panel.width + g.panel.left - 4.0f;
  g.vscroll2.height = g.hscroll1.height + g.vscroll1.height;
  return g;
}

ScrollLayout LayoutScrolling(const ScrollLayoutInput& input) {
  ScrollLayout out;
  // A scrolled canvas goes back to the viewport's top-left corner.
  out.canvasTop = input.canvasTop < 0.0f ? 0.0f : input.canvasTop;
  out.canvasLeft = input.canvasLeft < 0.0f ? 0.0f : input.canvasLeft;

  // Differences are taken in double, where the difference of two floats of
  // these sizes is exact, so the rounding sees the true value.
  out.hscroll1Max = ToInt16(static_cast<double>(input.canvasInnerWidth) - input.viewportInnerWidth);
  out.vscroll1Max =
      ToInt16(static_cast<double>(input.canvasInnerHeight) - input.viewportInnerHeight);
  out.vscroll1Enabled = input.canvasInnerHeight >= input.viewportInnerHeight;
  out.hscroll1Enabled = input.canvasInnerWidth >= input.viewportInnerWidth;

  out.vscroll2Enabled = input.panelHeight > input.vscroll2Height;
  const double half = (static_cast<double>(input.panelHeight) - input.vscroll2Height) / 2.0;
  out.vscroll2Max = ToInt16(std::floor(half));
  return out;
}

float CanvasOffsetForBar(int value) { return -static_cast<float>(value); }

std::int16_t PanelTopForBar(int value) {
  // 16 - 2 * value, saturated to the 16-bit range instead of wrapping: a bar
  // value far outside its range then still moves the panel the right way.
  const std::int64_t top = 16 - 2 * static_cast<std::int64_t>(value);
  if (top < INT16_MIN) return INT16_MIN;
  if (top > INT16_MAX) return INT16_MAX;
  return static_cast<std::int16_t>(top);
}

}  // namespace kresmar
