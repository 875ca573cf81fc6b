// Combo box: Change for the text, Click for a user's choice from the list,
// a list that never changes the text.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <utility>

#include "test_util.h"
#include "ui/controls/controls.h"

namespace kresmar {
namespace {

// A combo box with the notifications counted.
struct Spied {
  Spied() : changes(&box, &ComboBox::Change), clicks(&box, &ComboBox::Click) {}
  ComboBox box;
  QSignalSpy changes;
  QSignalSpy clicks;
};

TEST(ComboBox, IsEditableAndNeverInsertsOrCompletes) {
  ComboBox box;
  EXPECT_TRUE(box.isEditable());
  box.AddItem("1 - Sin(C1)");
  box.AddItem("2 - Cos(C1)");
  box.SetText("");
  box.show();
  box.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  box.setFocus();
  QTest::keyClicks(&box, "1");
  EXPECT_EQ(box.Text(), "1");
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(box.count(), 2);
  EXPECT_EQ(box.Text(), "1");
  // Typed text after a choice from the list is not completed either.
  QTest::keyClick(&box, Qt::Key_Down);
  box.lineEdit()->selectAll();
  QTest::keyClicks(&box, "2");
  EXPECT_EQ(box.Text(), "2");
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(box.count(), 2);
}

TEST(ComboBox, AddItemKeepsTheTextWithoutNotifying) {
  struct Case {
    QString text;
    QStringList items;
  };
  const Case cases[] = {
      {"0", {"0", "1", "2"}},            // the text is the first entry
      {"7.5", {"0", "1"}},               // a text not in the list
      {"", {"x"}},                       // empty text, first entry not
      {"1 - Sin(C1)", {"2 - Cos(C1)"}},  // one entry only
  };
  for (const Case& c : cases) {
    Spied s;
    s.box.SetText(c.text);
    s.changes.clear();
    for (const QString& item : c.items) s.box.AddItem(item);
    EXPECT_EQ(s.box.Text(), c.text);
    EXPECT_EQ(s.box.lineEdit()->text(), c.text);
    EXPECT_EQ(s.box.count(), c.items.size());
    EXPECT_EQ(s.box.currentIndex(), -1) << c.text.toStdString();
    EXPECT_EQ(s.changes.count(), 0) << c.text.toStdString();
    EXPECT_EQ(s.clicks.count(), 0);
  }
}

TEST(ComboBox, AddItemKeepsAChosenEntry) {
  Spied s;
  s.box.AddItem("a");
  s.box.AddItem("b");
  s.box.setCurrentIndex(1);
  s.changes.clear();
  s.box.AddItem("c");
  EXPECT_EQ(s.box.currentIndex(), 1);
  EXPECT_EQ(s.box.Text(), "b");
  EXPECT_EQ(s.changes.count(), 0);
}

TEST(ComboBox, ClearListKeepsTheText) {
  Spied s;
  for (const char* item : {"0", "1", "2"}) s.box.AddItem(item);
  s.box.setCurrentIndex(2);
  s.changes.clear();
  s.box.ClearList();
  EXPECT_EQ(s.box.count(), 0);
  EXPECT_EQ(s.box.Text(), "2");
  EXPECT_EQ(s.changes.count(), 0);
  // And the list can be filled again, the text still kept.
  s.box.AddItem("9");
  EXPECT_EQ(s.box.Text(), "2");
  EXPECT_EQ(s.changes.count(), 0);
  EXPECT_EQ(s.clicks.count(), 0);
}

TEST(ComboBox, ProgramChangesNotifyChangeButNeverClick) {
  Spied s;
  s.box.AddItem("0.001");
  s.box.AddItem("0.01");
  s.box.SetText("0.01");
  EXPECT_EQ(s.changes.count(), 1);
  s.box.SetText("0.01");
  EXPECT_EQ(s.changes.count(), 1);
  s.box.setCurrentIndex(0);
  EXPECT_EQ(s.box.Text(), "0.001");
  EXPECT_EQ(s.changes.count(), 2);
  s.box.setCurrentIndex(1);  // the text was "0.01" already
  s.box.SetText("0.001");
  EXPECT_EQ(s.changes.count(), 4);
  EXPECT_EQ(s.clicks.count(), 0);
}

TEST(ComboBox, DisabledBoxStillNotifiesTextFromCode) {
  Spied s;
  s.box.setEnabled(false);
  s.box.SetText("3 - 255");
  EXPECT_EQ(s.changes.count(), 1);
}

TEST(ComboBox, ArrowKeysAndWheelAreClicks) {
  Spied s;
  for (const char* item : {"0", "1", "2"}) s.box.AddItem(item);
  s.box.SetText("0");
  s.changes.clear();

  // Down from the typed "0" (no entry chosen yet) chooses the entry "0":
  // the text stays, yet it is a choice.
  QTest::keyClick(&s.box, Qt::Key_Down);
  EXPECT_EQ(s.box.currentIndex(), 0);
  EXPECT_EQ(s.clicks.count(), 1);
  EXPECT_EQ(s.changes.count(), 0);

  QTest::keyClick(&s.box, Qt::Key_Down);
  EXPECT_EQ(s.box.Text(), "1");
  EXPECT_EQ(s.clicks.count(), 2);
  EXPECT_EQ(s.changes.count(), 1);

  QTest::keyClick(&s.box, Qt::Key_Up);
  EXPECT_EQ(s.box.Text(), "0");
  EXPECT_EQ(s.clicks.count(), 3);

  // Up at the first entry moves nothing and is no choice.
  QTest::keyClick(&s.box, Qt::Key_Up);
  EXPECT_EQ(s.clicks.count(), 3);

  const QPointF centre(s.box.width() / 2.0, s.box.height() / 2.0);
  QWheelEvent wheel(centre, s.box.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&s.box, &wheel);
  EXPECT_EQ(s.box.Text(), "1");
  EXPECT_EQ(s.clicks.count(), 4);
}

// Chooses entry `row` in the open drop-down list with the mouse.
void ChooseWithMouse(ComboBox& box, int row) {
  box.showPopup();
  QAbstractItemView* view = box.view();
  ASSERT_TRUE(view->isVisible());
  const QRect item = view->visualRect(view->model()->index(row, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
}

TEST(ComboBox, ChoosingFromTheListIsAClickEvenForTheSameText) {
  Spied s;
  s.box.show();
  for (const char* item : {"0.001", "0.01", "0.1"}) s.box.AddItem(item);
  s.box.setCurrentIndex(1);
  s.changes.clear();

  ChooseWithMouse(s.box, 2);
  EXPECT_EQ(s.box.Text(), "0.1");
  EXPECT_EQ(s.clicks.count(), 1);
  EXPECT_EQ(s.changes.count(), 1);

  ChooseWithMouse(s.box, 2);  // the entry already shown
  EXPECT_EQ(s.box.Text(), "0.1");
  EXPECT_EQ(s.clicks.count(), 2);
  EXPECT_EQ(s.changes.count(), 1);

  // A typed text equal to an entry, then that entry chosen.
  s.box.SetText("0.001");
  ChooseWithMouse(s.box, 0);
  EXPECT_EQ(s.clicks.count(), 3);
  EXPECT_EQ(s.box.Text(), "0.001");
}

TEST(ComboBox, TypingAnEntryAndPressingEnterOrLeavingIsNoClick) {
  QWidget window;
  auto* box = new ComboBox(&window);
  auto* other = new TextBox(&window);
  QSignalSpy clicks(box, &ComboBox::Click);
  for (const char* item : {"0.001", "1000"}) box->AddItem(item);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  box->setFocus();
  box->SetText("");
  QTest::keyClicks(box, "1000");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(box->Text(), "1000");
  box->SetText("0.001");
  other->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(other->hasFocus());
  EXPECT_EQ(box->Text(), "0.001");
  EXPECT_EQ(clicks.count(), 0);
}

// A text longer than the box, left by the user or set by the program,
// shows from its first character: its text looks as in a box that was
// never edited. Each way of leaving the box is a case.
TEST(ComboBox, ALongTextShowsFromItsBeginningOnceLeftOrSet) {
  const QString text = QStringLiteral("7 - Sin(C1) * Cos(C2) + Sin(C2) * Cos(C1) - Tan(C1)");
  QWidget window;
  auto* box = new ComboBox(&window);
  auto* reference = new ComboBox(&window);
  auto* other = new TextBox(&window);
  box->setGeometry(0, 0, 120, 22);
  reference->setGeometry(0, 30, 120, 22);
  other->move(0, 60);
  reference->SetText(text);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QImage start = reference->lineEdit()->grab().toImage();

  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Tab", [&] { QTest::keyClick(box, Qt::Key_Tab); }},
      {"click elsewhere", [&] { QTest::mouseClick(other, Qt::LeftButton); }},
      {"focus moved by the program", [&] { other->setFocus(); }},
  };
  for (const auto& [what, leave] : ways) {
    SCOPED_TRACE(what);
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, text);
    ASSERT_EQ(box->lineEdit()->cursorPosition(), text.size());
    ASSERT_NE(box->lineEdit()->grab().toImage(), start);
    QSignalSpy changes(box, &ComboBox::Change);
    leave();
    ASSERT_FALSE(box->hasFocus());
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(box->lineEdit()->grab().toImage(), start);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(box->Text(), text);
  }

  // Tab into the box selects all of it and still shows its beginning; the
  // first key typed replaces the whole text.
  other->setFocus();
  QTest::keyClick(other, Qt::Key_Tab);  // round to the first control
  ASSERT_TRUE(box->hasFocus());
  EXPECT_EQ(box->lineEdit()->selectedText(), text);
  EXPECT_EQ(box->lineEdit()->cursorPosition(), 0);
  QTest::keyClicks(box, "2");
  EXPECT_EQ(box->Text(), "2");
  box->SetText(text);

  // Set by the program while the user is at its end, unchanged or not.
  for (const QString& set : {text, QStringLiteral("x") + text}) {
    box->setFocus();
    box->lineEdit()->end(false);
    QSignalSpy changes(box, &ComboBox::Change);
    box->SetText(set);
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0) << set.toStdString();
    EXPECT_EQ(changes.count(), set == text ? 0 : 1);
  }
  box->SetText(text);
  other->setFocus();
  EXPECT_EQ(box->lineEdit()->grab().toImage(), start);
}

TEST(ComboBox, EnterAndEscTravelOnToTheWindow) {
  test::KeySink window;
  auto* box = new ComboBox(&window);
  box->AddItem("0");
  box->SetText("0");
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(window.enters, 2);
  EXPECT_EQ(window.escapes, 1);
}

}  // namespace
}  // namespace kresmar
