// Text box: Change for every real change of the text, by code or by typing.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "test_util.h"
#include "ui/controls/controls.h"

namespace kresmar {
namespace {

TEST(TextBox, SetTextNotifiesOnlyRealChanges) {
  TextBox box;
  QSignalSpy changes(&box, &TextBox::Change);
  box.SetText("320");
  EXPECT_EQ(changes.count(), 1);
  box.SetText("320");
  EXPECT_EQ(changes.count(), 1);
  box.SetText("");
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(box.Text(), "");
}

TEST(TextBox, DisabledBoxStillNotifiesTextFromCode) {
  TextBox box;
  box.setEnabled(false);
  QSignalSpy changes(&box, &TextBox::Change);
  box.SetText("240");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(box.Text(), "240");
}

TEST(TextBox, HandlerSeesTheNewTextAndCanRewriteIt) {
  // A Change handler that writes the box again (as the picture size dialog
  // does) nests once and comes to rest.
  TextBox box;
  int calls = 0;
  QObject::connect(&box, &TextBox::Change, [&] {
    ++calls;
    if (box.Text().isEmpty()) box.SetText("1");
  });
  box.SetText("5");
  EXPECT_EQ(calls, 1);
  box.SetText("");
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(box.Text(), "1");
}

TEST(TextBox, RewritingTheSameTextKeepsCursorAndSelection) {
  TextBox box;
  box.SetText("12345");
  box.setSelection(1, 2);
  box.SetText("12345");
  EXPECT_EQ(box.selectedText(), "23");
  box.setCursorPosition(2);
  box.SetText("12345");
  EXPECT_EQ(box.cursorPosition(), 2);
}

TEST(TextBox, EveryTypedKeyNotifies) {
  TextBox box;
  QSignalSpy changes(&box, &TextBox::Change);
  QTest::keyClicks(&box, "12");
  EXPECT_EQ(changes.count(), 2);
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(changes.count(), 3);
  EXPECT_EQ(box.Text(), "1");
}

TEST(TextBox, EnterAndEscTravelOnToTheWindow) {
  test::KeySink window;
  auto* box = new TextBox(&window);
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(window.enters, 2);
  EXPECT_EQ(window.escapes, 1);
}

}  // namespace
}  // namespace kresmar
