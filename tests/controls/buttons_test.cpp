// Check boxes and option buttons: Click follows the state, from code too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <utility>
#include <vector>

#include "test_util.h"
#include "ui/controls/controls.h"

namespace kresmar {
namespace {

TEST(CheckBox, ClickFollowsEveryRealChangeOfState) {
  CheckBox box("Auto redraw");
  QSignalSpy clicks(&box, &CheckBox::Click);
  EXPECT_EQ(box.Value(), 0);
  box.SetValue(0);
  EXPECT_EQ(clicks.count(), 0);
  box.SetValue(1);
  EXPECT_EQ(box.Value(), 1);
  EXPECT_EQ(clicks.count(), 1);
  box.SetValue(1);
  EXPECT_EQ(clicks.count(), 1);
  box.SetValue(0);
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(box.Value(), 0);
}

TEST(CheckBox, UserClickIsOneClickWithTheNewValue) {
  CheckBox box("APE");
  box.resize(80, 20);
  std::vector<int> seen;
  QObject::connect(&box, &CheckBox::Click, [&] { seen.push_back(box.Value()); });
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, 10));
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
}

TEST(CheckBox, HandlerMayUndoTheChange) {
  // The "Auto redraw" warning answered No ticks the box again from Click.
  CheckBox box("Auto redraw");
  box.SetValue(1);
  int clicks = 0;
  QObject::connect(&box, &CheckBox::Click, [&] {
    ++clicks;
    if (box.Value() == 0) box.SetValue(1);
  });
  box.SetValue(0);
  EXPECT_EQ(box.Value(), 1);
  EXPECT_EQ(clicks, 2);
}

// Two option buttons of one group, each Click recorded with the values of
// both buttons at that moment.
struct Group {
  Group() : a(new OptionButton("Automaticky", &frame)), b(new OptionButton("Manuálně", &frame)) {
    a->setGeometry(0, 0, 100, 20);
    b->setGeometry(0, 24, 100, 20);
    a->Select();
    QObject::connect(a, &OptionButton::Click, [this] {
      log.push_back({'a', {a->Value(), b->Value()}});
    });
    QObject::connect(b, &OptionButton::Click, [this] {
      log.push_back({'b', {a->Value(), b->Value()}});
    });
  }
  using Entry = std::pair<char, std::pair<bool, bool>>;
  QWidget frame;
  OptionButton* a;
  OptionButton* b;
  std::vector<Entry> log;
};

TEST(OptionButton, SelectFromCodeClicksTheNewOneOnlyAndDeselectsTheOther) {
  Group g;
  g.b->Select();
  // The old button is already deselected when the new one's Click runs.
  EXPECT_EQ(g.log, (std::vector<Group::Entry>{{'b', {false, true}}}));
  g.b->Select();
  EXPECT_EQ(g.log.size(), 1u);
  g.a->Select();
  EXPECT_EQ(g.log.size(), 2u);
  EXPECT_EQ(g.log.back(), (Group::Entry{'a', {true, false}}));
}

TEST(OptionButton, UserClickSelects) {
  Group g;
  QTest::mouseClick(g.b, Qt::LeftButton, {}, QPoint(6, 10));
  QTest::mouseClick(g.b, Qt::LeftButton, {}, QPoint(6, 10));  // stays selected
  EXPECT_EQ(g.log, (std::vector<Group::Entry>{{'b', {false, true}}}));
}

TEST(OptionButton, GroupsInDifferentParentsAreIndependent) {
  Group first;
  Group second;
  second.b->Select();
  EXPECT_TRUE(first.a->Value());
  EXPECT_TRUE(second.b->Value());
  EXPECT_FALSE(second.a->Value());
  EXPECT_TRUE(first.log.empty());
}

}  // namespace
}  // namespace kresmar

namespace kresmar {
namespace {

// Tab and Shift+Tab into a group of option buttons land on the selected one,
// whichever it is, and the next Tab leaves the group.
TEST(OptionButton, TabIntoTheGroupLandsOnTheSelectedButton) {
  QWidget window;
  auto* before = new QPushButton("before", &window);
  auto* group = new QWidget(&window);
  group->move(0, 30);
  OptionButton* options[3];
  for (int i = 0; i < 3; ++i) {
    options[i] = new OptionButton(QStringLiteral("option %1").arg(i), group);
    options[i]->move(0, 20 * i);
  }
  auto* after = new QPushButton("after", &window);
  after->move(0, 100);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  for (int selected : {0, 1, 2}) {
    SCOPED_TRACE(selected);
    options[selected]->Select();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), options[selected]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), options[selected]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), before);
  }
  // A click still focuses the button clicked.
  options[0]->Select();
  QTest::mouseClick(options[2], Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_EQ(QApplication::focusWidget(), options[2]);
}

}  // namespace
}  // namespace kresmar
