// Scroll bar: a fixed minimum, a maximum that may lie below it, the value
// held between the two, and one Change per change of the value.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <climits>
#include <vector>

#include "test_util.h"
#include "ui/controls/controls.h"

namespace kresmar {
namespace {

// A vertical bar with the places of its parts exposed.
class Bar : public ScrollBar {
 public:
  Bar(int minimum, int maximum, int value, int smallStep = 1, int largeStep = 1)
      : ScrollBar(Qt::Vertical, minimum, maximum, value, smallStep, largeStep) {
    resize(17, 300);
  }
  QRect Part(QStyle::SubControl part) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
  }
  // Qt's own bar underneath: positions from 0 at the minimum's end.
  const QAbstractSlider& Underlying() const { return *this; }
};

// The underlying bar covers the distance between minimum and maximum and
// its position is the distance of the value from the minimum.
void ExpectUnderlyingMatches(const Bar& bar) {
  EXPECT_EQ(bar.Underlying().minimum(), 0);
  EXPECT_EQ(bar.Underlying().maximum(), std::abs(bar.Max() - bar.Min()));
  EXPECT_EQ(bar.Underlying().value(), std::abs(bar.Value() - bar.Min()));
}

TEST(ScrollBar, SetMaxHoldsTheValueInTheNewRange) {
  struct Case {
    int min, max, value, newMax;
    int expected;
  };
  const Case cases[] = {
      {8, 24, 20, 7, 8},                        // the panel bar when the window grows tall
      {8, 24, 20, -5, 8},                       // nearer end is the minimum
      {0, 10, 0, -24, 0},                       // the canvas bar of a small canvas
      {0, 140, 100, 50, 50},                    // nearer end is the maximum
      {0, 140, 30, 50, 30},                     // still fits
      {8, 24, 24, 200, 24},  {8, 7, 8, 24, 8},  // back above the minimum
      {8, 0, 3, 5, 5},                          // both below the minimum
      {8, 0, 3, -10, 3},     {0, -24, -20, -10, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "min " << c.min << " max " << c.max << " value " << c.value
                                    << " new max " << c.newMax);
    Bar bar(c.min, c.max, c.value);
    ASSERT_EQ(bar.Value(), c.value);
    QSignalSpy changes(&bar, &ScrollBar::Change);
    QSignalSpy scrolls(&bar, &ScrollBar::Scroll);
    bar.SetMax(c.newMax);
    EXPECT_EQ(bar.Min(), c.min);
    EXPECT_EQ(bar.Max(), c.newMax);
    EXPECT_EQ(bar.Value(), c.expected);
    EXPECT_EQ(changes.count(), c.expected != c.value ? 1 : 0);
    EXPECT_EQ(scrolls.count(), 0);
    ExpectUnderlyingMatches(bar);
  }
}

TEST(ScrollBar, ChangeFromSetMaxComesWithTheNewRangeInPlace) {
  Bar bar(0, 140, 100);
  int seenMax = 0;
  int seenQtMax = 0;
  QObject::connect(&bar, &ScrollBar::Change, [&] {
    seenMax = bar.Max();
    seenQtMax = bar.Underlying().maximum();
  });
  bar.SetMax(60);
  EXPECT_EQ(seenMax, 60);
  EXPECT_EQ(seenQtMax, 60);
}

TEST(ScrollBar, SetValueIsHeldBetweenMinimumAndMaximum) {
  struct Case {
    int min, max, start, set, expected;
  };
  const Case cases[] = {
      {8, 0, 8, 5, 5},    {8, 0, 8, 20, 8},      {8, 0, 5, -3, 0},        {0, 140, 0, 70, 70},
      {0, 140, 0, -1, 0}, {0, 140, 0, 141, 140}, {0, 140, 0, INT_MIN, 0}, {0, 140, 0, INT_MAX, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "min " << c.min << " max " << c.max << " set " << c.set);
    Bar bar(c.min, c.max, c.start);
    QSignalSpy changes(&bar, &ScrollBar::Change);
    bar.SetValue(c.set);
    EXPECT_EQ(bar.Value(), c.expected);
    EXPECT_EQ(changes.count(), c.expected != c.start ? 1 : 0);
    bar.SetValue(c.set);
    EXPECT_EQ(changes.count(), c.expected != c.start ? 1 : 0);
    ExpectUnderlyingMatches(bar);
  }
}

TEST(ScrollBar, ConstructionHoldsTheValueAndCutsHugeRanges) {
  Bar inside(8, 0, 20);
  EXPECT_EQ(inside.Value(), 8);
  ExpectUnderlyingMatches(inside);
  // A range wider than an int: the maximum comes no further than INT_MAX
  // from the minimum.
  Bar wide(INT_MIN, INT_MAX, 0);
  EXPECT_EQ(wide.Max(), -1);
  EXPECT_EQ(wide.Value(), -1);
  ExpectUnderlyingMatches(wide);
  wide.SetMax(INT_MIN);
  EXPECT_EQ(wide.Value(), INT_MIN);
  Bar down(INT_MAX, INT_MIN, INT_MAX);
  EXPECT_EQ(down.Max(), 0);
  down.SetValue(INT_MIN);
  EXPECT_EQ(down.Value(), 0);
  ExpectUnderlyingMatches(down);
}

TEST(ScrollBar, KeysStepInLogicalUnitsTowardsTheMaximum) {
  struct Case {
    int min, max, start, small, large;
    Qt::Key key;
    int expected;
  };
  const Case cases[] = {
      // The canvas bars: small step 2, page step 1.
      {0, 140, 0, 2, 1, Qt::Key_Down, 2},
      {0, 140, 0, 2, 1, Qt::Key_PageDown, 1},
      {0, 140, 139, 2, 1, Qt::Key_Down, 140},
      {0, 140, 0, 2, 1, Qt::Key_Up, 0},
      // A maximum below the minimum: down runs from 8 towards 0.
      {8, 0, 8, 1, 1, Qt::Key_Down, 7},
      {8, 0, 8, 1, 1, Qt::Key_PageDown, 7},
      {8, 0, 8, 1, 1, Qt::Key_End, 0},
      {8, 0, 0, 1, 1, Qt::Key_Down, 0},
      {8, 0, 0, 1, 1, Qt::Key_Up, 1},
      {8, 0, 8, 1, 1, Qt::Key_Up, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "min " << c.min << " max " << c.max << " start " << c.start
                                    << " key " << c.key);
    Bar bar(c.min, c.max, c.start, c.small, c.large);
    QSignalSpy changes(&bar, &ScrollBar::Change);
    QTest::keyClick(&bar, c.key);
    EXPECT_EQ(bar.Value(), c.expected);
    EXPECT_EQ(changes.count(), c.expected != c.start ? 1 : 0);
  }
}

TEST(ScrollBar, ArrowAndTroughClicksChangeOnce) {
  Bar bar(8, 0, 8);  // the panel bar in a tall window
  QSignalSpy changes(&bar, &ScrollBar::Change);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.Part(QStyle::SC_ScrollBarAddLine).center());
  EXPECT_EQ(bar.Value(), 7);
  EXPECT_EQ(changes.count(), 1);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.Part(QStyle::SC_ScrollBarSubLine).center());
  EXPECT_EQ(bar.Value(), 8);
  EXPECT_EQ(changes.count(), 2);
  const QRect trough = bar.Part(QStyle::SC_ScrollBarAddPage);
  ASSERT_FALSE(trough.isEmpty());
  QTest::mouseClick(&bar, Qt::LeftButton, {}, trough.center());
  EXPECT_EQ(bar.Value(), 7);
  EXPECT_EQ(changes.count(), 3);
}

// Drags the thumb down by each of `moves` pixels from where it was taken,
// in turn, and lets it go at the last one.
void Drag(Bar& bar, const std::vector<int>& moves) {
  const QPoint from = bar.Part(QStyle::SC_ScrollBarSlider).center();
  QTest::mousePress(&bar, Qt::LeftButton, {}, from);
  for (int dy : moves) QTest::mouseMove(&bar, from + QPoint(0, dy));
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, from + QPoint(0, moves.empty() ? 0 : moves.back()));
}

TEST(ScrollBar, DraggingScrollsLiveAndChangesOnceWhenLetGo) {
  for (const int max : {140, -140}) {
    SCOPED_TRACE(testing::Message() << "max " << max);
    Bar bar(0, max, 0, 2, 1);
    std::vector<int> scrolled;
    int changes = 0;
    int changedTo = 0;
    QObject::connect(&bar, &ScrollBar::Scroll, [&] {
      scrolled.push_back(bar.Value());
      EXPECT_EQ(changes, 0);
    });
    QObject::connect(&bar, &ScrollBar::Change, [&] {
      ++changes;
      changedTo = bar.Value();
    });
    Drag(bar, {30, 60});
    ASSERT_EQ(scrolled.size(), 2u);
    EXPECT_NE(scrolled[0], 0);
    EXPECT_NE(scrolled[1], scrolled[0]);
    EXPECT_EQ(bar.Value(), scrolled[1]);
    // Down the bar is towards the maximum, whichever side of 0 it lies.
    EXPECT_GT(scrolled[1] * max, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changedTo, scrolled[1]);
    ExpectUnderlyingMatches(bar);
  }
}

TEST(ScrollBar, DragBackToTheStartIsNoChange) {
  Bar bar(0, 140, 20);
  QSignalSpy changes(&bar, &ScrollBar::Change);
  QSignalSpy scrolls(&bar, &ScrollBar::Scroll);
  Drag(bar, {40, 0});
  EXPECT_EQ(scrolls.count(), 2);
  EXPECT_EQ(bar.Value(), 20);
  EXPECT_EQ(changes.count(), 0);
}

}  // namespace
}  // namespace kresmar
