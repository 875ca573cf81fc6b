// Slider: Change for every real change of the value, Scroll while dragging.
#include <gtest/gtest.h>

#include <QImage>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>
#include <vector>

#include "test_util.h"
#include "ui/controls/controls.h"

namespace kresmar {
namespace {

// The main window's zoom slider, with its thumb's place exposed.
class ZoomSlider : public Slider {
 public:
  // The tests' expected numbers rest on these settings: range -500 to 500, start 100, small step
  // 1, large step 5. The size is fixed because the mouse tests work in pixels, one of them
  // counting from the right edge.
  ZoomSlider() : Slider(-500, 500, 100, 1, 5) { resize(169, 20); }
  // Fills a style option from the slider's present state and asks the style in use where the thumb
  // lies. The answer holds only for the current value and style, so take it again after either
  // changes. A subclass is needed because initStyleOption is protected.
  QRect Handle() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  }
};

TEST(Slider, DesignSettings) {
  Slider slider(1, 100, 80, 1, 5);
  EXPECT_EQ(slider.orientation(), Qt::Horizontal);
  EXPECT_EQ(slider.minimum(), 1);
  EXPECT_EQ(slider.maximum(), 100);
  EXPECT_EQ(slider.Value(), 80);
  EXPECT_EQ(slider.singleStep(), 1);
  EXPECT_EQ(slider.pageStep(), 5);
}

TEST(Slider, SetValueNotifiesOnlyRealChangesAndStaysInRange) {
  ZoomSlider slider;
  QSignalSpy changes(&slider, &Slider::Change);
  QSignalSpy scrolls(&slider, &Slider::Scroll);
  // The constructor already put the slider at 100, so this is no change.
  slider.SetValue(100);
  EXPECT_EQ(changes.count(), 0);
  slider.SetValue(250);
  EXPECT_EQ(changes.count(), 1);
  slider.SetValue(1000);
  EXPECT_EQ(slider.Value(), 500);
  EXPECT_EQ(changes.count(), 2);
  // 501 is cut to 500, where the slider already stands. The comparison must therefore use the
  // value after limiting, not the argument.
  slider.SetValue(501);
  EXPECT_EQ(changes.count(), 2);
  // The smallest int, written as a sum because 2147483648 does not fit an int literal.
  slider.SetValue(-2147483647 - 1);
  EXPECT_EQ(slider.Value(), -500);
  EXPECT_EQ(changes.count(), 3);
  EXPECT_EQ(scrolls.count(), 0);
}

TEST(Slider, KeysMoveBySmallAndLargeStepsUpToTheEnds) {
  struct Case {
    int start;
    Qt::Key key;
    int expected;
  };
  // Near an end a large step is cut short: 498 + 5 stops at 500 and -497 - 5 at -500. A key
  // pressed at the end itself must leave both the value and the Change count alone.
  const Case cases[] = {
      {100, Qt::Key_Right, 101},   {100, Qt::Key_Left, 99},        {100, Qt::Key_PageUp, 105},
      {100, Qt::Key_PageDown, 95}, {498, Qt::Key_PageUp, 500},     {500, Qt::Key_Right, 500},
      {-500, Qt::Key_Left, -500},  {-497, Qt::Key_PageDown, -500},
  };
  for (const Case& c : cases) {
    ZoomSlider slider;
    slider.SetValue(c.start);
    // Attached after SetValue, so that only the key's own change is counted.
    QSignalSpy changes(&slider, &Slider::Change);
    QTest::keyClick(&slider, c.key);
    EXPECT_EQ(slider.Value(), c.expected) << c.start << " key " << c.key;
    EXPECT_EQ(changes.count(), c.expected != c.start ? 1 : 0) << c.start << " key " << c.key;
  }
}

TEST(Slider, DraggingScrollsWithTheValueAlreadyMoved) {
  ZoomSlider slider;
  std::vector<int> scrolled;
  std::vector<int> changed;
  // Both handlers read the value during the signal, which proves that it has moved before Scroll
  // and Change go out.
  QObject::connect(&slider, &Slider::Scroll, [&] { scrolled.push_back(slider.Value()); });
  QObject::connect(&slider, &Slider::Change, [&] { changed.push_back(slider.Value()); });
  const QPoint from = slider.Handle().center();
  QTest::mousePress(&slider, Qt::LeftButton, {}, from);
  // 1000 units share fewer than 169 pixels, so a pixel is worth more than 5 units and 20 pixels
  // are sure to change the value.
  QTest::mouseMove(&slider, from + QPoint(20, 0));
  QTest::mouseMove(&slider, from + QPoint(40, 0));
  const int dragged = slider.Value();
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, from + QPoint(40, 0));
  EXPECT_GT(dragged, 100);
  ASSERT_EQ(scrolled.size(), 2u);
  EXPECT_GT(scrolled[0], 100);
  EXPECT_EQ(scrolled[1], dragged);
  // Compared after the release: each move gave one Change and one Scroll, and letting go added
  // neither.
  EXPECT_EQ(changed, scrolled);
  EXPECT_EQ(slider.Value(), dragged);
}

// A style that moves the thumb to the clicked place with the left button.
class JumpingStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    // Only this hint differs; the others go on to the base style, so the thumb keeps its usual
    // geometry.
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

TEST(Slider, ClickOnTheTrackIsOneLargeStep) {
  // Declared before the loop because setStyle takes no ownership: the style has to outlive each
  // slider using it.
  JumpingStyle jumping;
  for (QStyle* style : {static_cast<QStyle*>(nullptr), static_cast<QStyle*>(&jumping)}) {
    ZoomSlider slider;
    if (style != nullptr) slider.setStyle(style);
    QSignalSpy changes(&slider, &Slider::Change);
    const QRect handle = slider.Handle();
    const int y = handle.center().y();
    // Right of the thumb the click adds one large step, 100 to 105; the one near the left edge
    // takes it back to 100. A jump to the clicked place would land near 500 or -500 instead.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 3, y));
    EXPECT_EQ(slider.Value(), 105) << (style ? "jumping" : "default") << " style";
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(2, y));
    EXPECT_EQ(slider.Value(), 100) << (style ? "jumping" : "default") << " style";
    EXPECT_EQ(changes.count(), 2);
    slider.setStyle(nullptr);
  }
}

// The focus shows however the slider got it (Tab or a click) and goes with
// it; the thumb stays where it was, so what changes is the focus frame.
TEST(Slider, ShowsTheFocusWhileItHasIt) {
  QWidget window;
  auto* before = new QPushButton("before", &window);
  auto* slider = new ZoomSlider;
  slider->setParent(&window);
  slider->move(0, 40);
  window.show();
  window.activateWindow();
  // Qt gives keyboard focus only within an active window, so the focus checks below would mean
  // nothing before this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(slider->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(slider->focusPolicy() & Qt::ClickFocus);

  before->setFocus();
  // The reference picture. It can be compared pixel by pixel later because the value, and so the
  // thumb, stays the same throughout.
  const QImage unfocused = slider->grab().toImage();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(slider->hasFocus());
  EXPECT_NE(slider->grab().toImage(), unfocused) << "after Tab";
  before->setFocus();
  EXPECT_EQ(slider->grab().toImage(), unfocused) << "after the focus left";
  // Pressing the thumb itself makes no step, so the value stays 100 and a differing picture can
  // come only from the focus.
  QTest::mouseClick(slider, Qt::LeftButton, {}, slider->Handle().center());
  ASSERT_TRUE(slider->hasFocus());
  EXPECT_EQ(slider->Value(), 100);
  EXPECT_NE(slider->grab().toImage(), unfocused) << "after a click";
}

}  // namespace
}  // namespace kresmar
