// The window's layout on resize, the scroll bars, and the two dialogs as the
// main window opens them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "canvas/canvas.h"
#include "main_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/dialogs/counter_dialog.h"
#include "ui/dialogs/picture_size_dialog.h"
#include "ui/main/main_window.h"

namespace kresmar {
namespace {

// Holds the shown window's scroll bars, option panel and viewport for the tests. They belong to
// the window, so the pointers are valid only until TearDown destroys it.
class LayoutTest : public test::MainWindowFixture {
 protected:
  void SetUp() override {
    // Must come first, as it creates the window that the lookups search.
    MainWindowFixture::SetUp();
    hscroll1_ = Find<ScrollBar>("HScroll1");
    vscroll1_ = Find<ScrollBar>("VScroll1");
    vscroll2_ = Find<ScrollBar>("VScroll2");
    panel_ = Find<QWidget>("Frame1");
    viewport_ = Find<QWidget>("Picture1");
  }

  // Gives the window's client area the size w x h.
  void ResizeClient(int w, int h) {
    QWidget* client = window_->centralWidget();
    // What the window has beyond its client area, such as the menu bar. Adding it to the wanted
    // size makes the client come out at exactly w x h.
    const QSize extra = window_->size() - client->size();
    window_->resize(QSize(w, h) + extra);
    // A resize may take effect only after the window system has answered, so events are processed
    // for up to 20 waits of 5 ms before the size is checked.
    for (int i = 0; i < 20 && client->size() != QSize(w, h); ++i) {
      QTest::qWait(5);
    }
    ASSERT_EQ(client->size(), QSize(w, h));
  }

  ScrollBar* hscroll1_ = nullptr;
  ScrollBar* vscroll1_ = nullptr;
  ScrollBar* vscroll2_ = nullptr;
  QWidget* panel_ = nullptr;
  QWidget* viewport_ = nullptr;
};

// The geometry that LayoutElements gives for 745 x 536, here read from the real widgets, which
// shows that the window lays itself out when it is first shown.
TEST_F(LayoutTest, FirstLayoutAtTheInitialSize) {
  EXPECT_EQ(panel_->geometry(), QRect(528, 0, 193, 569));
  EXPECT_EQ(viewport_->geometry(), QRect(8, 8, 500, 504));
  EXPECT_EQ(vscroll1_->geometry(), QRect(508, 8, 17, 504));
  EXPECT_EQ(hscroll1_->geometry(), QRect(8, 513, 500, 17));
  EXPECT_EQ(vscroll2_->geometry(), QRect(717, 8, 17, 521));
  EXPECT_EQ(hscroll1_->Max(), 140);
  EXPECT_TRUE(hscroll1_->isEnabled());
  EXPECT_EQ(vscroll1_->Max(), -24);
  EXPECT_FALSE(vscroll1_->isEnabled());
  EXPECT_EQ(vscroll2_->Max(), 24);
  EXPECT_TRUE(vscroll2_->isEnabled());
}

TEST_F(LayoutTest, TheBarsMoveTheCanvasAndThePanel) {
  Canvas* canvas = window_->DrawingCanvas();
  hscroll1_->SetValue(100);
  // Left() is the position the canvas reports and x() that of the widget. Both must follow the
  // bar.
  EXPECT_EQ(canvas->Left(), -100);
  EXPECT_EQ(canvas->x(), -100);
  // The arrow moves the canvas by the small step.
  hscroll1_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(hscroll1_->Value(), 102);
  EXPECT_EQ(canvas->Left(), -102);

  // The panel moves two pixels a step from 16: 16 - 2 * 24 = -32, and the value 8 brings it back
  // to 0.
  vscroll2_->SetValue(24);
  EXPECT_EQ(panel_->y(), -32);
  vscroll2_->SetValue(8);
  EXPECT_EQ(panel_->y(), 0);
}

TEST_F(LayoutTest, ResizingWhileScrolledReturnsTheCanvasToTheCorner) {
  Canvas* canvas = window_->DrawingCanvas();
  hscroll1_->SetValue(100);
  ASSERT_EQ(canvas->Left(), -100);

  // The value still fits the new range: the thumb stays, the canvas returns.
  ResizeClient(760, 536);
  // The viewport is now 760 - 245 = 515 wide, so 640 - 515 = 125 remains. Bar and canvas disagree,
  // 100 against 0, until the bar's value next changes.
  EXPECT_EQ(hscroll1_->Max(), 125);
  EXPECT_EQ(hscroll1_->Value(), 100);
  EXPECT_EQ(canvas->Left(), 0);
  hscroll1_->SetValue(90);
  EXPECT_EQ(canvas->Left(), -90);

  // The value no longer fits: it moves to the new maximum, and the canvas
  // with it.
  ResizeClient(800, 600);
  // 640 - (800 - 245) = 85 is less than the 90 set above. The value therefore changes, and that
  // change moves the canvas again after the layout had put it at the corner.
  EXPECT_EQ(hscroll1_->Max(), 85);
  EXPECT_EQ(hscroll1_->Value(), 85);
  EXPECT_EQ(canvas->Left(), -85);
}

TEST_F(LayoutTest, TheOptionPanelScrollsOnlyWhenTheWindowIsShort) {
  vscroll2_->SetValue(20);
  ASSERT_EQ(panel_->y(), -24);

  // 569 to 583: the panel fits, yet the bar stays enabled with a maximum
  // below its minimum.
  ResizeClient(745, 575);
  EXPECT_TRUE(vscroll2_->isEnabled());
  // The bar is 575 - 15 = 560 high, and (569 - 560) / 2 = 4.5 is floored to 4. The value stops at
  // the minimum 8 rather than at 4, and 8 is the panel's unscrolled position.
  EXPECT_EQ(vscroll2_->Max(), 4);
  EXPECT_EQ(vscroll2_->Value(), 8);
  EXPECT_EQ(panel_->y(), 0);

  // The bar is now 569 high, the same as the panel, which is the first height that disables it.
  ResizeClient(745, 584);
  EXPECT_FALSE(vscroll2_->isEnabled());
  EXPECT_EQ(vscroll2_->Max(), 0);
  EXPECT_EQ(panel_->y(), 0);
}

// In a small window, Tab and Shift+Tab through every control: each one in
// the option panel that takes the focus is scrolled into view whole, and
// the panel comes back up on the way back.
TEST_F(LayoutTest, TheFocusedControlOfThePanelIsScrolledIntoView) {
  window_->resize(420, 320);
  QWidget* client = window_->centralWidget();
  // Here the whole window gets the size, not the client area, so ResizeClient and its wait do not
  // apply.
  for (int i = 0; i < 20 && window_->size() != QSize(420, 320); ++i) QTest::qWait(5);
  ASSERT_TRUE(vscroll2_->isEnabled());
  window_->activateWindow();
  // Focus and key events go to the active window, so the walk with Tab cannot start before this
  // one is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  Find<QPushButton>("Command4")->setFocus(Qt::TabFocusReason);

  QSet<QWidget*> reached;
  for (const Qt::KeyboardModifier direction : {Qt::NoModifier, Qt::ShiftModifier}) {
    // Forty steps each way have to be enough to reach both START and Combo8, which is checked at
    // the end. A control added to the window may call for more.
    for (int i = 0; i < 40; ++i) {
      QWidget* focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr);
      QTest::keyClick(focused, Qt::Key_Tab, direction);
      // The key has moved the focus, so the widget is looked up again. Controls outside the panel
      // are passed over, as scrolling does not move them.
      focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr);
      if (!panel_->isAncestorOf(focused)) continue;
      reached.insert(focused);
      // Mapped into the client area, the rectangle includes the panel's scroll position. bottom()
      // is the last row inside it, hence the comparison with height() - 1.
      const QRect shown(focused->mapTo(client, QPoint(0, 0)), focused->size());
      EXPECT_GE(shown.top(), 0) << focused->objectName().toStdString();
      EXPECT_LE(shown.bottom(), client->height() - 1) << focused->objectName().toStdString();
    }
  }
  // The panel's boxes at its bottom were among them, and so was START.
  EXPECT_TRUE(reached.contains(Find<ComboBox>("Combo8")->lineEdit()) ||
              reached.contains(Find<ComboBox>("Combo8")));
  EXPECT_TRUE(reached.contains(Find<QPushButton>("Command1")));
}

// 240 x 90 is below both limits for moving elements, but the scroll layout runs all the same and
// brings the canvas from -50 back to 0.
TEST_F(LayoutTest, ATinyWindowMovesNothingButStillResetsTheCanvas) {
  hscroll1_->SetValue(50);
  const QRect panelBefore = panel_->geometry();
  ResizeClient(240, 90);
  EXPECT_EQ(panel_->geometry(), panelBefore);
  EXPECT_EQ(window_->DrawingCanvas()->Left(), 0);
}

TEST_F(LayoutTest, MinimizingAndRestoringLayTheWindowOut) {
  hscroll1_->SetValue(50);
  ASSERT_EQ(window_->DrawingCanvas()->Left(), -50);
  const QRect panelBefore = panel_->geometry();
  window_->showMinimized();
  // The change of state arrives as events, which are handled only while the test waits.
  QTest::qWait(20);
  EXPECT_EQ(window_->DrawingCanvas()->Left(), 0);  // bars and canvas only
  EXPECT_EQ(panel_->geometry(), panelBefore);
  // Scrolls the canvas away again, so that the 0 after restoring can only come from a new layout.
  hscroll1_->SetValue(70);
  window_->showNormal();
  QTest::qWait(20);
  EXPECT_EQ(window_->DrawingCanvas()->Left(), 0);
  EXPECT_EQ(panel_->geometry(), panelBefore);
  EXPECT_EQ(hscroll1_->Max(), 140);
}

TEST_F(LayoutTest, ANewPictureSizeKeepsTheBarsUntilTheNextResize) {
  window_->Params().PictureWidth = 1000;
  window_->Params().PictureHeight = 900;
  window_->Inicializace();
  // Still 640 - 500 from the old picture: Inicializace takes over the new size but leaves the
  // bars' ranges alone.
  EXPECT_EQ(hscroll1_->Max(), 140);
  EXPECT_FALSE(vscroll1_->isEnabled());
  // One pixel wider is enough to cause a layout, where the same size would cause no resize. The
  // new maxima are 1000 - 501 = 499 and 900 - 504 = 396.
  ResizeClient(746, 536);
  EXPECT_EQ(hscroll1_->Max(), 499);
  EXPECT_EQ(vscroll1_->Max(), 396);
  EXPECT_TRUE(vscroll1_->isEnabled());
}

TEST_F(LayoutTest, CountersOpensOneDialogAndReopensAfterClosing) {
  auto* counters = Find<QPushButton>("Command4");
  QTest::mouseClick(counters, Qt::LeftButton);
  // The second click must find the dialog already open and not add another.
  QTest::mouseClick(counters, Qt::LeftButton);
  QList<CounterDialog*> open = window_->findChildren<CounterDialog*>();
  ASSERT_EQ(open.size(), 1);
  EXPECT_TRUE(open[0]->isVisible());
  EXPECT_FALSE(open[0]->isModal());
  auto* list = open[0]->findChild<ComboBox*>(QStringLiteral("Combo1"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 9);

  open[0]->close();
  // Without a running event loop, deferred deletions are not carried out on their own. They are
  // delivered here so that a closed dialog is gone before the children are counted again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTest::mouseClick(counters, Qt::LeftButton);
  open = window_->findChildren<CounterDialog*>();
  ASSERT_EQ(open.size(), 1);
  EXPECT_TRUE(open[0]->isVisible());
}

// The click on START returns only when drawing has ended, so everything done during the run has to
// come from a timer set up before it. The zero-interval timer fires whenever the drawing loop
// handles events.
TEST_F(LayoutTest, TheCounterDialogChangesTheRunningFigure) {
  QTest::mouseClick(Find<QPushButton>("Command4"), Qt::LeftButton);
  CounterDialog* dialog = window_->findChild<CounterDialog*>();
  ASSERT_NE(dialog, nullptr);
  auto* slider = dialog->findChild<Slider*>(QStringLiteral("Slider1"));
  ASSERT_NE(slider, nullptr);
  auto* stop = Find<QPushButton>("Command2");

  QTimer watcher;
  watcher.setInterval(0);
  int dispatches = 0;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (++dispatches == 10) {
      slider->setFocus();
      QTest::keyClick(slider, Qt::Key_PageUp);  // multiplier 10 -> 15
      stop->click();
    }
  });
  watcher.start();
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_NEAR(window_->Params().Increment1, 0.015f, 1e-6);
  // The passes before the change added 0.01 each. After STOP one more pass is completed, and it
  // already uses the new 0.015: with 10 passes the sum is 0.015 + 9 * 0.01 = 0.105.
  EXPECT_NEAR(window_->State().C1, 0.015f * 1 + 0.01f * (window_->PassCount() - 1), 1e-4);
}

TEST_F(LayoutTest, ThePictureSizeDialogPausesTheFigure) {
  auto* stop = Find<QPushButton>("Command2");
  quint64 passesWhenOpened = 0;
  quint64 passesWhenClosing = 0;
  bool sawDialog = false;
  QTimer watcher;
  watcher.setInterval(0);
  int dispatches = 0;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // Tested for equality, so the dialog is opened once however often the timer fires.
    if (++dispatches != 20) return;
    // Has to be set before the click below, which does not return while the dialog is open. It
    // lets 100 ms go by and then reads the pass count before closing the dialog, so any pass made
    // meanwhile would show.
    QTimer::singleShot(100, [&] {
      auto* dialog = qobject_cast<PictureSizeDialog*>(QApplication::activeModalWidget());
      sawDialog = dialog != nullptr;
      passesWhenClosing = window_->PassCount();
      if (dialog != nullptr) dialog->reject();
    });
    passesWhenOpened = window_->PassCount();
    Find<QPushButton>("Command5")->click();  // modal: returns when closed
    stop->click();
  });
  watcher.start();
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(passesWhenClosing, passesWhenOpened);
  // STOP lets the pass under way finish, which is the one extra.
  EXPECT_EQ(window_->PassCount(), passesWhenOpened + 1);
}

TEST_F(LayoutTest, ANewPictureSizeFromTheDialogResizesTheCanvas) {
  // Queued before the dialog is opened, because trigger() below blocks in the modal dialog and
  // this function runs from the dialog's own event loop.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<PictureSizeDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* width = dialog->findChild<TextBox*>(QStringLiteral("Text1"));
    width->setFocus();
    // Selects the old width so that the typed digits replace it instead of being added to it.
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, QStringLiteral("800"));  // "4 : 3" derives 600
    QTest::keyClick(width, Qt::Key_Return);          // OK is the default
  });
  window_->findChild<QAction*>(QStringLiteral("MenuVelikostPicture"))->trigger();
  EXPECT_EQ(window_->Params().PictureWidth, 800);
  EXPECT_EQ(window_->Params().PictureHeight, 600);
  EXPECT_EQ(window_->DrawingCanvas()->InnerWidth(), 800);
  EXPECT_EQ(window_->DrawingCanvas()->InnerHeight(), 600);
  // The centre follows the new size: 800 / 2.
  EXPECT_EQ(window_->Params().CenterX, 400);
  EXPECT_EQ(Find<QLabel>("Label1")->text(), QStringLiteral("Velikost : 800 x 600"));
}

TEST_F(LayoutTest, APictureTooLargeToMakeIsRefusedWithAReason) {
  Canvas* canvas = window_->DrawingCanvas();
  // A mark on the old picture. Finding it again at the end shows that the refusal neither cleared
  // nor replaced the image.
  canvas->PlotPoint(5, 5, 0xFFFFFF);
  QString warning;
  bool stillOpen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<PictureSizeDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* width = dialog->findChild<TextBox*>(QStringLiteral("Text1"));
    width->setFocus();
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    // Beyond the float range: the refusal quotes it as typed.
    QTest::keyClicks(width, QStringLiteral("1e50"));
    // Must be queued before Return is pressed, since the key press blocks while the message box is
    // open. dialog is captured by value because the nested function may run after the variable's
    // scope has ended.
    QTimer::singleShot(0, [&, dialog] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      warning = box->text();
      box->accept();
      // Runs once the box has closed and control is back with the size dialog, which must still be
      // open for another try. Rejecting it then lets the click on Command5 return.
      QTimer::singleShot(0, [&, dialog] {
        stillOpen = dialog->isVisible();
        dialog->reject();
      });
    });
    QTest::keyClick(width, Qt::Key_Return);
  });
  Find<QPushButton>("Command5")->click();
  EXPECT_TRUE(warning.startsWith(QStringLiteral("Obrázek 1e50 × "))) << warning.toStdString();
  // Not the largest float that the width is held as.
  EXPECT_FALSE(warning.contains(QStringLiteral("402823E+38"))) << warning.toStdString();
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(window_->Params().PictureWidth, 640);
  EXPECT_EQ(canvas->InnerWidth(), 640);
  EXPECT_EQ(canvas->PersistentImage().pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(LayoutTest, ClosingTheWindowWhileDrawingEndsTheLoop) {
  QTimer watcher;
  watcher.setInterval(0);
  int dispatches = 0;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (++dispatches == 50) window_->close();
  });
  watcher.start();
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  // This state also makes the fixture's TearDown take the pending quit request, so that event
  // loops in later tests do not end at once.
  EXPECT_TRUE(window_->IsEnding());
  EXPECT_FALSE(window_->isVisible());
  // The timer's 50th call comes before the 50th pass. Closing drops that pass, whereas STOP would
  // still let it finish and leave 50.
  EXPECT_EQ(window_->PassCount(), 49u);
}

}  // namespace
}  // namespace kresmar
