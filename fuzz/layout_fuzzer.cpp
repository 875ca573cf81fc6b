// libFuzzer target: the window layout arithmetic on any window and canvas
// size, driven as the main window drives it: resizes (whole pixels, as the
// window's sizes come, and any finite float besides), minimizing, new
// picture sizes that the canvas takes, and moves of the three scroll bars,
// whose values the bars hold within their ranges. Aborts when a value is
// not finite or does not fit the widgets' whole pixels, when a size laid out
// for a window above 250 x 100 is below 6 pixels, or when a bar's range and
// its enabled state disagree.
//
// Input: actions, each a byte followed by its operands (short ones padded
// with zero bytes); the byte's value modulo 4 is
//   0 resize: two 32-bit integers, the window's inner width and height
//     (taken within 0 to 16777215, the largest widget size), then the same
//     eight bytes as two floats for a layout of its own
//   1 picture size: two floats; a size the canvas takes becomes the canvas
//   2 move a bar: one byte (which bar) and a 32-bit integer value
//   3 minimize and restore
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas/pixel_rules.h"
#include "engine/numbers.h"
#include "fuzz_support.h"
#include "ui/main/layout.h"

namespace kresmar::fuzz {
const char* const kTargetName = "layout_fuzzer";
}  // namespace kresmar::fuzz

namespace {

using namespace kresmar;
using fuzz::Check;
using fuzz::Fail;

constexpr int kLargestWidget = 16777215;

void CheckBox(const Box& box, bool inPixels) {
  for (const float v : {box.left, box.top, box.width, box.height}) {
    Check(std::isfinite(v), "a laid out value is not finite", v);
    // Widgets take whole pixels in int.
    if (inPixels) Check(std::fabs(v) < 2147483647.0f, "a laid out value does not fit int", v);
  }
}

void CheckGeometry(const WindowGeometry& g, bool inPixels) {
  for (const Box* box : {&g.viewport, &g.vscroll1, &g.hscroll1, &g.panel, &g.vscroll2}) {
    CheckBox(*box, inPixels);
  }
}

// A value in whole pixels, as a widget keeps it.
float Pixels(float value) { return static_cast<float>(ToInt32(value)); }

Box InPixels(const Box& box) {
  return {Pixels(box.left), Pixels(box.top), Pixels(box.width), Pixels(box.height)};
}

// A scroll bar holding its value between its minimum and its maximum, in
// whichever order they stand.
struct Bar {
  int min;
  int max;
  int value;
  bool enabled = true;
  // Returns whether the value moved (the bar then reports a change).
  bool SetMax(int maximum) {
    max = maximum;
    return SetValue(value);
  }
  bool SetValue(int v) {
    const int held = std::clamp(v, std::min(min, max), std::max(min, max));
    const bool moved = held != value;
    value = held;
    return moved;
  }
};

struct Window {
  WindowGeometry geometry = DesignGeometry();
  float canvasLeft = 0;
  float canvasTop = 0;
  float canvasWidth = 640;  // inner sizes of the canvas, whole pixels
  float canvasHeight = 480;
  float panelTop = 0;
  Bar hscroll1{0, 10, 0};
  Bar vscroll1{0, 10, 0};
  Bar vscroll2{8, 200, 8};

  // A canvas coordinate as the canvas moves to it.
  static float CanvasCoordinate(float value) {
    return static_cast<float>(std::clamp(ToInt32(value), -kLargestWidget, kLargestWidget));
  }

  void CanvasBarMoved(const Bar& bar) {
    const float offset = CanvasCoordinate(CanvasOffsetForBar(bar.value));
    Check(std::isfinite(offset), "canvas offset not finite", offset);
    if (&bar == &hscroll1) {
      canvasLeft = offset;
    } else {
      canvasTop = offset;
    }
  }

  void PanelBarMoved() { panelTop = PanelTopForBar(vscroll2.value); }

  void Move(int which, int value) {
    Bar& bar = which == 0 ? hscroll1 : which == 1 ? vscroll1 : vscroll2;
    if (!bar.SetValue(value)) return;
    if (&bar == &vscroll2) {
      PanelBarMoved();
    } else {
      CanvasBarMoved(bar);
    }
  }

  void Layout(int innerWidth, int innerHeight) {
    const WindowGeometry laid =
        LayoutElements(static_cast<float>(innerWidth), static_cast<float>(innerHeight), geometry);
    CheckGeometry(laid, true);
    if (innerHeight > 100 && innerWidth > 250) {
      for (const Box* box : {&laid.viewport, &laid.vscroll1, &laid.hscroll1, &laid.vscroll2}) {
        Check(box->width >= 6 && box->height >= 6, "a laid out size below 6 pixels",
              std::min(box->width, box->height));
      }
    }
    geometry = {InPixels(laid.viewport), InPixels(laid.vscroll1), InPixels(laid.hscroll1),
                InPixels(laid.panel), InPixels(laid.vscroll2)};

    ScrollLayoutInput input;
    input.canvasLeft = canvasLeft;
    input.canvasTop = canvasTop;
    input.canvasInnerWidth = canvasWidth;
    input.canvasInnerHeight = canvasHeight;
    input.viewportInnerWidth = geometry.viewport.width;
    input.viewportInnerHeight = geometry.viewport.height;
    input.panelHeight = geometry.panel.height;
    input.vscroll2Height = geometry.vscroll2.height;
    const ScrollLayout scroll = LayoutScrolling(input);
    Check(std::isfinite(scroll.canvasLeft) && scroll.canvasLeft >= 0, "canvas left",
          scroll.canvasLeft);
    Check(std::isfinite(scroll.canvasTop) && scroll.canvasTop >= 0, "canvas top", scroll.canvasTop);
    // A bar is enabled exactly when the canvas (the panel) does not fit, and
    // then its range reaches to 0 or beyond.
    Check(scroll.hscroll1Enabled == (scroll.hscroll1Max >= 0),
          "HScroll1's range and enabled state disagree", scroll.hscroll1Max);
    Check(scroll.vscroll1Enabled == (scroll.vscroll1Max >= 0),
          "VScroll1's range and enabled state disagree", scroll.vscroll1Max);
    Check(scroll.vscroll2Enabled ? scroll.vscroll2Max >= 0 : scroll.vscroll2Max <= 0,
          "VScroll2's range and enabled state disagree", scroll.vscroll2Max);

    if (canvasTop != scroll.canvasTop) canvasTop = CanvasCoordinate(scroll.canvasTop);
    if (canvasLeft != scroll.canvasLeft) canvasLeft = CanvasCoordinate(scroll.canvasLeft);
    if (hscroll1.SetMax(scroll.hscroll1Max)) CanvasBarMoved(hscroll1);
    if (vscroll1.SetMax(scroll.vscroll1Max)) CanvasBarMoved(vscroll1);
    hscroll1.enabled = scroll.hscroll1Enabled;
    vscroll1.enabled = scroll.vscroll1Enabled;
    vscroll2.enabled = scroll.vscroll2Enabled;
    if (vscroll2.SetMax(scroll.vscroll2Max)) PanelBarMoved();
  }
};

template <typename T>
T Read(const std::uint8_t* data, std::size_t size, std::size_t& pos) {
  std::uint8_t bytes[sizeof(T)] = {};
  const std::size_t n = pos < size ? std::min(sizeof(T), size - pos) : 0;
  std::memcpy(bytes, data + pos, n);
  pos += sizeof(T);
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Window window;
  window.Layout(745, 536);  // the first resize, at the design size
  std::size_t pos = 0;
  while (pos < size) {
    const int action = data[pos++] % 4;
    if (action == 0) {
      const std::size_t start = pos;
      const std::int32_t w = Read<std::int32_t>(data, size, pos);
      const std::int32_t h = Read<std::int32_t>(data, size, pos);
      window.Layout(std::clamp(w, 0, kLargestWidget), std::clamp(h, 0, kLargestWidget));
      // Any finite float size, laid out from the design geometry.
      std::size_t again = start;
      const float fw = Read<float>(data, size, again);
      const float fh = Read<float>(data, size, again);
      if (std::isfinite(fw) && std::isfinite(fh)) {
        CheckGeometry(LayoutElements(fw, fh, DesignGeometry()), false);
        CheckGeometry(LayoutElements(fw, fh, window.geometry), false);
      }
    } else if (action == 1) {
      const float w = Read<float>(data, size, pos);
      const float h = Read<float>(data, size, pos);
      if (CanvasSizeWithinLimits(w, h)) {
        // A new picture size does not lay the window out again.
        window.canvasWidth = static_cast<float>(CanvasAreaSide(w));
        window.canvasHeight = static_cast<float>(CanvasAreaSide(h));
      }
    } else if (action == 2) {
      const int which = Read<std::uint8_t>(data, size, pos) % 3;
      const std::int32_t value = Read<std::int32_t>(data, size, pos);
      window.Move(which, value);
    } else {
      window.Layout(0, 0);
      window.Layout(745, 536);
    }
  }
  return 0;
}
