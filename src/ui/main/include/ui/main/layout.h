// The arithmetic that lays the main window out when its size changes.
// Pure functions: no widgets, so any window size can be tried.
#pragma once

#include <cstdint>

namespace kresmar {

struct Box {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

// The elements the layout moves and sizes, in window pixels.
struct WindowGeometry {
  Box viewport;  // Picture1
  Box vscroll1;  // right of the viewport
  Box hscroll1;  // below the viewport
  Box panel;     // Frame1, the option panel
  Box vscroll2;  // the panel's bar
};

// The design geometry, before the first layout.
WindowGeometry DesignGeometry();

// The first half of the resize handler: places and sizes the elements for
// the window's inner size. Runs only when innerHeight > 100 and
// innerWidth > 250 (both strict); otherwise returns `current` unchanged.
WindowGeometry LayoutElements(float innerWidth, float innerHeight, const WindowGeometry& current);

// The second half of the resize handler, run for every size: the canvas
// back at the viewport's corner, the three bars' ranges and enabled states.
// The maxima are rounded to the nearest integer (halves to even) and
// saturated to the 16-bit range.
struct ScrollLayoutInput {
  float canvasLeft = 0;
  float canvasTop = 0;
  float canvasInnerWidth = 0;
  float canvasInnerHeight = 0;
  float viewportInnerWidth = 0;
  float viewportInnerHeight = 0;
  float panelHeight = 0;
  float vscroll2Height = 0;
};
struct ScrollLayout {
  float canvasLeft = 0;  // after steps 10 and 11
  float canvasTop = 0;
  std::int16_t hscroll1Max = 0;
  std::int16_t vscroll1Max = 0;
  bool vscroll1Enabled = false;
  bool hscroll1Enabled = false;
  bool vscroll2Enabled = false;
  std::int16_t vscroll2Max = 0;
};
ScrollLayout LayoutScrolling(const ScrollLayoutInput& input);

// The scroll bars' actions: canvas left (top) = -value; panel top =
// 16 - 2 * value in 16-bit integers, saturated rather than wrapped.
float CanvasOffsetForBar(int value);
std::int16_t PanelTopForBar(int value);

}  // namespace kresmar
