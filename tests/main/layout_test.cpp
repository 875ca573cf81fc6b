/*
 * Checks the arithmetic that places the window's elements and sets the ranges of its scroll bars,
 * without creating a window. LayoutElements turns an inner size and the previous geometry into a
 * new geometry, whose sizes ScrollFor hands on to LayoutScrolling for the bars' maxima, their
 * enabled states and the canvas position. PanelTopForBar and CanvasOffsetForBar then turn a bar's
 * value into a position. Results are compared exactly, which works because the sizes used are
 * whole or half numbers that a float holds without error.
 */
#include "ui/main/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kresmar {
namespace {

struct Field {
  const char* name;
  float actual;
  float expected;
};

// EXPECT rather than ASSERT, so one run reports every field that differs, each by its name.
void ExpectFields(std::initializer_list<Field> fields) {
  for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
}

// Walks the boxes through pointers to members. A box added to WindowGeometry is compared only once
// it is listed here.
void ExpectSameGeometry(const WindowGeometry& a, const WindowGeometry& b) {
  const Box WindowGeometry::*boxes[] = {&WindowGeometry::viewport, &WindowGeometry::vscroll1,
                                        &WindowGeometry::hscroll1, &WindowGeometry::panel,
                                        &WindowGeometry::vscroll2};
  for (auto box : boxes) {
    EXPECT_EQ((a.*box).left, (b.*box).left);
    EXPECT_EQ((a.*box).top, (b.*box).top);
    EXPECT_EQ((a.*box).width, (b.*box).width);
    EXPECT_EQ((a.*box).height, (b.*box).height);
  }
}

// Passes the sizes in g on as the window would have them. By default the canvas lies at the
// corner, that is, not scrolled.
ScrollLayout ScrollFor(const WindowGeometry& g, float canvasWidth, float canvasHeight,
                       float canvasLeft = 0, float canvasTop = 0) {
  ScrollLayoutInput in;
  in.canvasLeft = canvasLeft;
  in.canvasTop = canvasTop;
  in.canvasInnerWidth = canvasWidth;
  in.canvasInnerHeight = canvasHeight;
  in.viewportInnerWidth = g.viewport.width;
  in.viewportInnerHeight = g.viewport.height;
  in.panelHeight = g.panel.height;
  in.vscroll2Height = g.vscroll2.height;
  return LayoutScrolling(in);
}

// The window at its initial inner size with a 640 x 480 canvas.
TEST(LayoutTest, InitialWindowWithDefaultPicture) {
  // The fixed margins give the sizes below: 745 - 245 = 500 and 536 - 32 = 504 for the viewport,
  // 745 - 217 = 528 for the panel's left edge.
  const WindowGeometry g = LayoutElements(745, 536, DesignGeometry());
  ExpectFields({
      {"viewport.left", g.viewport.left, 8},     {"viewport.top", g.viewport.top, 8},
      {"viewport.width", g.viewport.width, 500}, {"viewport.height", g.viewport.height, 504},
      {"vscroll1.left", g.vscroll1.left, 508},   {"vscroll1.top", g.vscroll1.top, 8},
      {"vscroll1.width", g.vscroll1.width, 17},  {"vscroll1.height", g.vscroll1.height, 504},
      {"hscroll1.left", g.hscroll1.left, 8},     {"hscroll1.top", g.hscroll1.top, 513},
      {"hscroll1.width", g.hscroll1.width, 500}, {"hscroll1.height", g.hscroll1.height, 17},
      {"panel.left", g.panel.left, 528},         {"panel.top", g.panel.top, 0},
      {"panel.width", g.panel.width, 193},       {"panel.height", g.panel.height, 569},
      {"vscroll2.left", g.vscroll2.left, 717},   {"vscroll2.top", g.vscroll2.top, 8},
      {"vscroll2.width", g.vscroll2.width, 17},  {"vscroll2.height", g.vscroll2.height, 521},
  });

  const ScrollLayout s = ScrollFor(g, 640, 480);
  // 640 - 500 = 140 pixels are hidden. Vertically 480 - 504 = -24: the maximum goes negative and
  // the bar is disabled.
  EXPECT_EQ(s.hscroll1Max, 140);
  EXPECT_TRUE(s.hscroll1Enabled);
  EXPECT_EQ(s.vscroll1Max, -24);
  EXPECT_FALSE(s.vscroll1Enabled);
  EXPECT_TRUE(s.vscroll2Enabled);
  // Half of what the bar is short of the panel: (569 - 521) / 2 = 24. One step of this bar moves
  // the panel by two pixels.
  EXPECT_EQ(s.vscroll2Max, 24);
  // The panel's bar runs from its minimum 8 to 24: panel top 0 to -32.
  EXPECT_EQ(PanelTopForBar(8), 0);
  EXPECT_EQ(PanelTopForBar(24), -32);
}

// Elements move only if the width is above 250 and the height above 100, both at once. NaN fails
// either comparison, so it leaves the geometry as it was.
TEST(LayoutTest, ElementsMoveOnlyAboveTheMinimumSize) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float w, h;
    bool moves;
  } cases[] = {
      {745, 100, false}, {745, 101, true}, {250, 536, false}, {251, 536, true},
      {0, 0, false},     {251, 101, true}, {nan, 536, false}, {745, nan, false},
  };
  // Start from a geometry that no layout produces, so "unchanged" shows.
  WindowGeometry start = DesignGeometry();
  start.panel.left = 1234;
  start.viewport.height = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const WindowGeometry g = LayoutElements(c.w, c.h, start);
    if (!c.moves) {
      ExpectSameGeometry(g, start);
      continue;
    }
    EXPECT_EQ(g.panel.left, c.w - 217);
    EXPECT_EQ(g.vscroll1.left, c.w - 237);
    EXPECT_EQ(g.viewport.width, c.w - 245);
    EXPECT_EQ(g.hscroll1.width, c.w - 245);
    EXPECT_EQ(g.viewport.height, c.h - 32);
    EXPECT_EQ(g.hscroll1.top, c.h - 23);
    EXPECT_EQ(g.vscroll2.left, c.w - 28);
    EXPECT_EQ(g.vscroll2.height, c.h - 15);
    // At the smallest width that moves anything the viewport keeps 251 - 245 = 6 pixels, so it
    // never gets a zero or negative width.
    EXPECT_GE(g.viewport.width, 6);
    EXPECT_GE(g.viewport.height, 6);
  }
}

TEST(LayoutTest, ScrollingPutsCanvasBackToTheCorner) {
  const WindowGeometry g = LayoutElements(745, 536, DesignGeometry());
  // A canvas scrolled 30 to the right and 40 down. Negative offsets are set back to 0.
  ScrollLayout s = ScrollFor(g, 640, 480, -30, -40);
  EXPECT_EQ(s.canvasLeft, 0);
  EXPECT_EQ(s.canvasTop, 0);
  // A canvas placed at a positive offset stays there.
  s = ScrollFor(g, 640, 480, 5, 7);
  EXPECT_EQ(s.canvasLeft, 5);
  EXPECT_EQ(s.canvasTop, 7);
}

// A canvas exactly as large as the viewport still has its bars enabled, with maximum 0. One pixel
// less disables them and gives -1.
TEST(LayoutTest, CanvasBarsAtTheViewportSize) {
  const WindowGeometry g = LayoutElements(745, 536, DesignGeometry());  // 500 x 504
  ScrollLayout s = ScrollFor(g, 500, 504);
  EXPECT_TRUE(s.hscroll1Enabled);
  EXPECT_EQ(s.hscroll1Max, 0);
  EXPECT_TRUE(s.vscroll1Enabled);
  EXPECT_EQ(s.vscroll1Max, 0);

  s = ScrollFor(g, 499, 503);
  EXPECT_FALSE(s.hscroll1Enabled);
  EXPECT_EQ(s.hscroll1Max, -1);
  EXPECT_FALSE(s.vscroll1Enabled);
  EXPECT_EQ(s.vscroll1Max, -1);
}

// The difference is rounded to the nearest whole number, a half to the even one, and then limited
// to 16 bits: 32767 + 1000 = 33767 becomes 32767, and 1 - 40000 = -39999 becomes -32768.
TEST(LayoutTest, CanvasBarMaximaRoundHalfEvenAndSaturate) {
  struct Case {
    float canvas, viewport;
    int max;
  } cases[] = {
      {640, 499.5f, 140},     // 140.5
      {640, 498.5f, 142},     // 141.5
      {500, 500.5f, 0},       // -0.5
      {500, 501.5f, -2},      // -1.5
      {32767, -1000, 32767},  // beyond the 16-bit range
      {1, 40000, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.canvas << " in " << c.viewport);
    ScrollLayoutInput in;
    in.canvasInnerWidth = c.canvas;
    in.viewportInnerWidth = c.viewport;
    in.canvasInnerHeight = c.canvas;
    in.viewportInnerHeight = c.viewport;
    const ScrollLayout s = LayoutScrolling(in);
    EXPECT_EQ(s.hscroll1Max, c.max);
    EXPECT_EQ(s.vscroll1Max, c.max);
  }
}

TEST(LayoutTest, PanelBarAcrossWindowHeights) {
  for (int h = 569; h <= 590; ++h) {
    SCOPED_TRACE(h);
    const WindowGeometry g = LayoutElements(745, static_cast<float>(h), DesignGeometry());
    ASSERT_EQ(g.vscroll2.height, h - 15);
    const ScrollLayout s = ScrollFor(g, 640, 480);
    // At 584 the bar is 569 high, as high as the panel, and is already disabled. The canvas bars
    // differ: they stay enabled when the sizes are equal.
    EXPECT_EQ(s.vscroll2Enabled, h < 584);
    // floor((569 - (h - 15)) / 2): 7 at 569 down to 0 at 583 and 584, then
    // negative.
    EXPECT_EQ(s.vscroll2Max, static_cast<int>(std::floor((584 - h) / 2.0)));
  }
  EXPECT_EQ(ScrollFor(LayoutElements(745, 569, DesignGeometry()), 1, 1).vscroll2Max, 7);
  EXPECT_EQ(ScrollFor(LayoutElements(745, 583, DesignGeometry()), 1, 1).vscroll2Max, 0);
  // (569 - 570) / 2 = -0.5 must give -1. Truncation or rounding half to even would give 0, so this
  // height tells floor from both. The canvas size has no part in this maximum.
  EXPECT_EQ(ScrollFor(LayoutElements(745, 585, DesignGeometry()), 1, 1).vscroll2Max, -1);
}

TEST(LayoutTest, PanelBarMaximumSaturates) {
  ScrollLayoutInput in;
  in.panelHeight = 569;
  in.vscroll2Height = -70000;  // half the difference is 35284
  EXPECT_EQ(LayoutScrolling(in).vscroll2Max, 32767);
  // Half of 569 - 80000 is -39715.5, below the 16-bit range.
  in.vscroll2Height = 80000;
  EXPECT_EQ(LayoutScrolling(in).vscroll2Max, -32768);
}

// The canvas moves against its bar by the same amount. The panel's top is 16 - 2 * value, so 7
// gives 2 and -1 gives 18, limited to 16 bits at both ends.
TEST(LayoutTest, BarActions) {
  EXPECT_EQ(CanvasOffsetForBar(140), -140);
  EXPECT_EQ(CanvasOffsetForBar(0), 0);
  EXPECT_EQ(CanvasOffsetForBar(-24), 24);
  struct Case {
    int value, top;
  } cases[] = {
      {8, 0},          {0, 16},         {7, 2},
      {24, -32},       {-1, 18},        {16400, -32768},  // 16 - 32800 saturates
      {-16400, 32767},                                    // 16 + 32800 saturates
      {32767, -32768}, {-32768, 32767},
  };
  for (const Case& c : cases) EXPECT_EQ(PanelTopForBar(c.value), c.top) << c.value;
}

}  // namespace
}  // namespace kresmar
