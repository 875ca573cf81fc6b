// Menu shortcuts against the editing keys of the text and combo boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "test_util.h"
#include "ui/controls/controls.h"

namespace kresmar {
namespace {

// A shown window with a menu item on Shift+Del, a text box and a combo box.
class ShortcutWindow : public ::testing::Test {
 protected:
  // An ASSERT that fails here keeps the test body from running. The window must be active because
  // Qt matches a window's shortcuts only while it is.
  void SetUp() override {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    text = new TextBox;
    combo = new ComboBox;
    layout->addWidget(text);
    layout->addWidget(combo);
    // From here the window owns the central widget and, through the layout, both boxes, so the
    // fixture's raw pointers need no delete.
    window.setCentralWidget(central);
    reset = window.menuBar()->addMenu("Soubor")->addAction("Reset");
    reset->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Gives `widget` the focus with its text "abcdef" all selected.
  void FocusWithSelection(QWidget* widget, QLineEdit* edit) {
    widget->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(widget->hasFocus());
    // Setting the text may itself notify, so tests create their Change spies after calling this
    // helper.
    edit->setText("abcdef");
    edit->selectAll();
  }

  QMainWindow window;
  TextBox* text = nullptr;
  ComboBox* combo = nullptr;
  QAction* reset = nullptr;
};

// With everything selected, a Shift+Del taken as Cut would empty the box and notify Change. The
// unchanged text and the zero count show that the menu item alone got the key.
TEST_F(ShortcutWindow, ShiftDelInTextBoxRunsTheMenuItemAndKeepsTheText) {
  FocusWithSelection(text, text);
  QSignalSpy triggered(reset, &QAction::triggered);
  QSignalSpy changes(text, &TextBox::Change);
  QTest::keyClick(text, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(triggered.count(), 1);
  EXPECT_EQ(text->Text(), "abcdef");
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(ShortcutWindow, ShiftDelInComboBoxRunsTheMenuItemAndKeepsTheText) {
  // The focus goes to the combo box, but the text and its selection live in its inner line edit,
  // so both are passed.
  FocusWithSelection(combo, combo->lineEdit());
  QSignalSpy triggered(reset, &QAction::triggered);
  QSignalSpy changes(combo, &ComboBox::Change);
  QTest::keyClick(combo, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(triggered.count(), 1);
  EXPECT_EQ(combo->Text(), "abcdef");
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(ShortcutWindow, OtherEditingKeysStillEdit) {
  FocusWithSelection(text, text);
  QSignalSpy triggered(reset, &QAction::triggered);
  QTest::keyClick(text, Qt::Key_Delete);
  EXPECT_EQ(text->Text(), "");
  FocusWithSelection(combo, combo->lineEdit());
  QTest::keyClick(combo, Qt::Key_Backspace);
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(triggered.count(), 0);
}

// A disabled action does not answer its shortcut, so the key goes on to the focused box as an
// ordinary press. Leaving the key to the window must therefore not swallow it: both boxes still
// cut.
TEST_F(ShortcutWindow, WithoutTheMenuItemShiftDelCutsAsUsual) {
  reset->setEnabled(false);
  FocusWithSelection(text, text);
  QTest::keyClick(text, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(text->Text(), "");
  FocusWithSelection(combo, combo->lineEdit());
  QTest::keyClick(combo, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(combo->Text(), "");
}

// The override itself, as the shortcut machinery asks it.
TEST(ShortcutOverride, OnlyShiftDelIsLeftToTheWindow) {
  TextBox text;
  ComboBox combo;
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool claimed;  // the box keeps the key for editing
  };
  // Neither Shift nor Delete alone decides: plain Delete and Shift+Home stay with the box. The
  // keypad flag makes no difference, so Shift+Del on the keypad is left to the window too.
  const Case cases[] = {
      {Qt::Key_Delete, Qt::ShiftModifier, false},
      {Qt::Key_Delete, Qt::ShiftModifier | Qt::KeypadModifier, false},
      {Qt::Key_Delete, Qt::NoModifier, true},
      {Qt::Key_Home, Qt::ShiftModifier, true},
      {Qt::Key_Backspace, Qt::NoModifier, true},
  };
  for (const Case& c : cases) {
    for (QWidget* widget : {static_cast<QWidget*>(&text), static_cast<QWidget*>(&combo)}) {
      QKeyEvent event(QEvent::ShortcutOverride, c.key, c.modifiers);
      // A new key event starts out accepted. Clearing that first means isAccepted() afterwards is
      // true only if the box claimed the key.
      event.ignore();
      QApplication::sendEvent(widget, &event);
      EXPECT_EQ(event.isAccepted(), c.claimed) << widget->metaObject()->className() << " key "
                                               << c.key << " modifiers " << c.modifiers.toInt();
    }
  }
}

}  // namespace
}  // namespace kresmar
