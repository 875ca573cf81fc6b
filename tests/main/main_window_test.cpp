// The main window's start-up state, "Reset", and the centre, zoom and
// colour-mode controls, driven through the real widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <functional>

#include "canvas/canvas.h"
#include "engine/formulas.h"
#include "main_window_fixture.h"
#include "support/qt_test_support.h"
#include "ui/controls/controls.h"
#include "ui/main/main_window.h"
#include "ui/main/qt_texts.h"

namespace kresmar {
namespace {

// Adds lookups and input helpers to the shared fixture, which supplies the window and finds
// widgets by object name. The tests below change the window through key presses, mouse clicks,
// menu actions or a control's own setter, then read the result back from two sides: the widgets
// and the DrawingParams behind them.
class MainWindowTest : public test::MainWindowFixture {
 protected:
  QString LabelText(const char* name) const { return Find<QLabel>(name)->text(); }
  QAction* Action(const char* name) const { return Find<QAction>(name); }
  // A caption as shown: the mnemonic marks taken out.
  static QString Visible(QString caption) {
    // The doubled mark stands for a real ampersand, so it is parked as \x01 before the single
    // marks go; removing first would lose both. "A && &B" becomes "A \x01 &B", then "A \x01 B",
    // then "A & B".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    return caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  }

  // Types into a box as a user does: select all, then the keys.
  static void Type(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string sends no key at all, so the selected old text would stay; Delete is
    // what empties the box.
    if (text.isEmpty()) {
      QTest::keyClick(box, Qt::Key_Delete);
    } else {
      // The characters arrive as separate key events, so the window sees the intermediate texts
      // too: "100" passes through "1" and "10".
      QTest::keyClicks(box, text);
    }
  }

  static void ClickPicture(const char* name, QWidget* root) {
    auto* picture = root->findChild<PictureButton*>(QLatin1String(name));
    // A fatal assertion leaves just this helper, not the test that called it; it is here to keep
    // the null pointer away from mouseClick.
    ASSERT_NE(picture, nullptr) << name;
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(3, 3));
  }
};

TEST_F(MainWindowTest, StartsInItsDefaultState) {
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Kresmar"));
  // The size is that of the central widget, so the menu bar's height does not enter into it.
  EXPECT_EQ(window_->centralWidget()->size(), QSize(745, 536));

  EXPECT_EQ(Combo(1)->Text(),
            QStringLiteral("7 - ((Sin(C1) * ((Výška / 4) - (Sin(C2) * 60)))) / 100"));
  EXPECT_EQ(Combo(2)->Text(),
            QStringLiteral("7 - ((Cos(C1) * ((Výška / 4) - (Sin(C2) * 60)))) / 100"));
  // The comparison is exact, so the space before the comma and the closing quotation mark belong
  // to the expected text.
  EXPECT_EQ(Combo(3)->Text(), QStringLiteral("3 - R=Int(Abs(Sin(X)*250)), G=Int(Abs(Sin(Y)*250)) , "
                                             "B=Int(Abs(Sin(X)*250))\""));
  for (int i : {4, 5, 6}) EXPECT_EQ(Combo(i)->Text(), QStringLiteral("3 - 255"));
  for (int i : {7, 8}) EXPECT_EQ(Combo(i)->Text(), QStringLiteral("0"));

  // Index 0 is a filler that lets the box number serve as the index. Boxes 7 and 8 expect 101
  // entries because they run from "0" to "100" inclusive.
  const int listSizes[] = {0, 7, 7, 4, 7, 7, 7, 101, 101};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(Combo(i)->count(), listSizes[i]) << i;
  EXPECT_EQ(Combo(7)->itemText(0), QStringLiteral("0"));
  EXPECT_EQ(Combo(7)->itemText(100), QStringLiteral("100"));
  EXPECT_EQ(Combo(3)->itemText(0), QStringLiteral("1 - RGB(255,255,255) bílá"));

  EXPECT_EQ(LabelText("Label1"), QStringLiteral("Velikost : 640 x 480"));
  EXPECT_EQ(LabelText("Label8"), QStringLiteral("Bod X = 0   Bod Y = 0"));
  EXPECT_EQ(LabelText("Label10"), QStringLiteral("Zvětšení 100x"));
  EXPECT_EQ(LabelText("Label12"), QStringLiteral("Zvětšení 100x"));
  EXPECT_EQ(Find<TextBox>("Text1")->Text(), QStringLiteral("320"));
  EXPECT_EQ(Find<TextBox>("Text2")->Text(), QStringLiteral("240"));
  // The centre boxes are disabled because Option1, the automatic centre, is selected at the start.
  EXPECT_FALSE(Find<TextBox>("Text1")->isEnabled());
  EXPECT_FALSE(Find<TextBox>("Text2")->isEnabled());
  EXPECT_TRUE(Find<OptionButton>("Option1")->Value());
  EXPECT_EQ(Find<Slider>("Slider1")->Value(), 100);
  EXPECT_EQ(Find<Slider>("Slider2")->Value(), 100);
  EXPECT_EQ(Find<CheckBox>("Check2")->Value(), 1);
  EXPECT_EQ(Find<CheckBox>("Check1")->Value(), 0);
  EXPECT_EQ(Find<CheckBox>("Check3")->Value(), 0);
  // Check1 decides which colour boxes can be used: at 0 it is the scheme in box 3, at 1 the three
  // separate boxes 4 to 6.
  EXPECT_TRUE(Combo(3)->isEnabled());
  for (int i : {4, 5, 6}) EXPECT_FALSE(Combo(i)->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("Command1")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("Command2")->isEnabled());

  const DrawingParams& p = window_->Params();
  EXPECT_EQ(p.PictureWidth, 640);
  EXPECT_EQ(p.PictureHeight, 480);
  // The centre is half the picture size: 640 / 2 = 320 and 480 / 2 = 240. In automatic mode it
  // equals the automatic centre checked next.
  EXPECT_EQ(p.CenterX, 320);
  EXPECT_EQ(p.CenterY, 240);
  EXPECT_EQ(p.AutoCenterX, 320);
  EXPECT_EQ(p.AutoCenterY, 240);
  EXPECT_EQ(p.ZoomX, 100);
  EXPECT_EQ(p.ZoomY, 100);
  // The f suffix matters: the comparison is exact, and 0.01 as a double is not the same number as
  // 0.01f.
  EXPECT_EQ(p.Increment1, 0.01f);
  EXPECT_EQ(p.Increment2, 0.8f);
  // The counter steps are compared as text, so an equal number written differently, such as
  // "0.0010", would not pass.
  EXPECT_EQ(p.Counter1StepText, "0.001");
  EXPECT_EQ(p.Counter2StepText, "0.01");

  Canvas* canvas = window_->DrawingCanvas();
  EXPECT_EQ(canvas->OuterWidth(), 640);
  EXPECT_EQ(canvas->OuterHeight(), 480);
  EXPECT_TRUE(canvas->PersistentMode());
  EXPECT_EQ(canvas->objectName(), QStringLiteral("Picture2"));
}

TEST_F(MainWindowTest, MenusHoldEveryItemWithItsShortcut) {
  // One expected menu entry; the mnemonic is the bare letter, and Alt is added where it is
  // compared.
  struct Item {
    const char* name;
    const char* caption;
    QKeySequence shortcut;
    bool enabled;
    Qt::Key mnemonic;
  };
  const Item items[] = {
      {"MenuNew", "Nový", QKeySequence(Qt::CTRL | Qt::Key_N), false, Qt::Key_N},
      {"MenuReset", "Reset", QKeySequence(Qt::SHIFT | Qt::Key_Delete), true, Qt::Key_R},
      {"MenuOpen", "Otevřít", QKeySequence(Qt::CTRL | Qt::Key_O), false, Qt::Key_O},
      {"MenuSave", "Uložit", QKeySequence(Qt::CTRL | Qt::Key_S), false, Qt::Key_U},
      {"MenuKonec", "Konec", QKeySequence(Qt::CTRL | Qt::Key_Q), true, Qt::Key_K},
      {"MenuSavePicture", "Uložit Obrázek", QKeySequence(Qt::CTRL | Qt::Key_P), true, Qt::Key_U},
      {"MenubarvaPozadi", "Barva pozadí", QKeySequence(), true, Qt::Key_B},
      {"MenuVelikostPicture", "Velikost obrázku", QKeySequence(), true, Qt::Key_V},
  };
  for (const Item& item : items) {
    QAction* action = Action(item.name);
    // Fatal, because the checks that follow dereference the action.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(Visible(action->text()), QString::fromUtf8(item.caption)) << item.name;
    // QKeySequence::mnemonic turns the marked letter of a caption into Alt plus that letter, so a
    // caption such as "&Reset" gives Alt+R. This reads the mark that Visible has to strip for the
    // caption check.
    EXPECT_EQ(QKeySequence::mnemonic(action->text()), QKeySequence(Qt::ALT | item.mnemonic))
        << item.name;
    EXPECT_EQ(action->shortcut(), item.shortcut) << item.name;
    EXPECT_EQ(action->isEnabled(), item.enabled) << item.name;
  }
  const QList<QAction*> menus = window_->menuBar()->actions();
  // Fatal, because the next lines index both menus.
  ASSERT_EQ(menus.size(), 2);
  EXPECT_EQ(Visible(menus[0]->text()), QStringLiteral("Soubor"));
  EXPECT_EQ(Visible(menus[1]->text()), QStringLiteral("Obrázek"));
  EXPECT_EQ(QKeySequence::mnemonic(menus[0]->text()), QKeySequence(Qt::ALT | Qt::Key_S));
  EXPECT_EQ(QKeySequence::mnemonic(menus[1]->text()), QKeySequence(Qt::ALT | Qt::Key_O));
}

// Every menu command from the keyboard: Alt and the menu's letter open the
// menu, the item's letter runs the command. A letter used twice in a menu
// would only move the highlight, and a missing one would do nothing.
TEST_F(MainWindowTest, EveryMenuCommandIsReachedFromTheKeyboard) {
  // One keyboard path: the letter that opens the menu with Alt, the letter that picks the item,
  // and whether the command stops in a modal dialog.
  struct Item {
    Qt::Key menu;
    Qt::Key item;
    const char* name;
    bool opensDialog;
  };
  const Item items[] = {
      {Qt::Key_S, Qt::Key_R, "MenuReset", false},
      {Qt::Key_O, Qt::Key_U, "MenuSavePicture", true},
      {Qt::Key_O, Qt::Key_B, "MenubarvaPozadi", true},
      {Qt::Key_O, Qt::Key_V, "MenuVelikostPicture", true},
      {Qt::Key_S, Qt::Key_K, "MenuKonec", false},  // last: it ends the program
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.name);
    // A closed dialog hands the activation back to the main window.
    window_->activateWindow();
    // Activation is granted by the window system some time after the request, so the keys have to
    // wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // A new spy for each round starts counting at zero, so the count of 1 below belongs to this
    // item alone.
    QSignalSpy triggered(Action(item.name), &QAction::triggered);
    QString dialogTitle;
    if (item.opensDialog) {
      // Arranged before the keys are sent: a modal dialog holds up the key click that opens it, so
      // code placed after that click could not close it.
      test::WhenModal([&dialogTitle](QWidget* dialog) {
        dialogTitle = dialog->windowTitle();
        qobject_cast<QDialog*>(dialog)->reject();
      });
    }
    QTest::keyClick(window_.get(), item.menu, Qt::AltModifier);
    // The item's letter must go to the open menu, not to the window. A null popup here means that
    // Alt and the menu's letter opened nothing.
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, item.item);
    if (item.opensDialog) {
      // The title is filled in by the callback alone, so a text here proves that the dialog really
      // came up.
      EXPECT_FALSE(dialogTitle.isEmpty());
    }
    EXPECT_EQ(triggered.count(), 1);
    // A menu or dialog left open would catch the keys meant for the next item.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  EXPECT_TRUE(window_->IsEnding());
  EXPECT_FALSE(window_->isVisible());
}

// Shift+Delete is the usual "cut" key of a line edit and also the shortcut of "Reset", so the two
// compete while a box has the focus.
TEST_F(MainWindowTest, ShiftDeleteInABoxResetsInsteadOfCutting) {
  ComboBox* formula = Combo(1);
  Type(formula, QStringLiteral("2 - Cos(C1)"));
  // Sent to the inner line edit, the widget that would do the cutting. Nothing is selected after
  // typing, so a cut would leave "2 - Cos(C1)" in place, and the default text can come back
  // through Reset alone.
  QTest::keyClick(formula->lineEdit(), Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(formula->Text(), QString::fromUtf8(DefaultXText().data()));
}

// The entry number of a long formula stays readable: after Tab out of the
// box, and after "Reset" from the box itself or from the menu, also where
// Reset leaves the text as it was.
TEST_F(MainWindowTest, FormulaBoxesShowTheirBeginningAfterTabAndReset) {
  window_->activateWindow();
  // Tab can move the application's focus widget only while the window is the active one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  const QString longFormula =
      QStringLiteral("7 - Sin(C1) * Cos(C2) + Sin(C2) * Cos(C1) + Tan(C1) * Tan(C2)");
  ComboBox* formula = Combo(1);
  Type(formula, longFormula);
  // Makes sure the cursor starts at the far end; otherwise finding it at 0 after Tab would prove
  // nothing.
  ASSERT_EQ(formula->lineEdit()->cursorPosition(), longFormula.size());
  QTest::keyClick(formula, Qt::Key_Tab);
  EXPECT_EQ(formula->lineEdit()->cursorPosition(), 0);
  EXPECT_EQ(formula->Text(), longFormula);

  // Typing again puts the cursor back at the end, since the Tab above has already left it at 0.
  Type(formula, longFormula);
  QTest::keyClick(formula->lineEdit(), Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(formula->lineEdit()->cursorPosition(), 0);

  ComboBox* scheme = Combo(3);  // its default text is longer than the box
  // Moves the cursor to the end without selecting, so that Reset has something to undo even though
  // the text itself stays the same.
  scheme->lineEdit()->end(false);
  Action("MenuReset")->trigger();
  EXPECT_EQ(scheme->lineEdit()->cursorPosition(), 0);
}

TEST_F(MainWindowTest, ResetRestoresTheDefaultsAndRefillsTheLists) {
  // The manual option comes first because Text1 is disabled in automatic mode and a disabled box
  // takes no keys.
  Find<OptionButton>("Option2")->Select();
  Type(Find<TextBox>("Text1"), QStringLiteral("17"));
  Find<CheckBox>("Check1")->SetValue(1);
  Find<CheckBox>("Check3")->SetValue(1);
  Find<Slider>("Slider1")->SetValue(-40);
  Type(Combo(7), QStringLiteral("12"));
  Type(Combo(1), QStringLiteral("3 - Tan(C1)"));
  // Written straight into the parameters, to show that Reset restores values there as well as in
  // the controls.
  window_->Params().Increment1 = 5;

  Action("MenuReset")->trigger();
  // The second run shows that the lists are refilled rather than added to: appending would leave
  // 202 entries in box 7 instead of 101.
  Action("MenuReset")->trigger();

  EXPECT_TRUE(Find<OptionButton>("Option1")->Value());
  EXPECT_FALSE(Find<TextBox>("Text1")->isEnabled());
  EXPECT_EQ(Find<TextBox>("Text1")->Text(), QStringLiteral("320"));
  EXPECT_EQ(window_->Params().CenterX, 320);
  EXPECT_EQ(window_->Params().CenterY, 240);
  EXPECT_EQ(Find<CheckBox>("Check1")->Value(), 0);
  EXPECT_TRUE(Combo(3)->isEnabled());
  EXPECT_FALSE(Combo(4)->isEnabled());
  EXPECT_EQ(Find<CheckBox>("Check3")->Value(), 0);
  EXPECT_EQ(Find<Slider>("Slider1")->Value(), 100);
  EXPECT_EQ(Find<Slider>("Slider2")->Value(), 100);
  EXPECT_EQ(window_->Params().ZoomX, 100);
  EXPECT_EQ(LabelText("Label10"), QStringLiteral("Zvětšení 100x"));
  EXPECT_EQ(Combo(7)->Text(), QStringLiteral("0"));
  EXPECT_EQ(Combo(7)->count(), 101);
  EXPECT_EQ(Combo(8)->count(), 101);
  EXPECT_EQ(Combo(1)->count(), 7);
  EXPECT_EQ(Combo(1)->Text(), QString::fromUtf8(DefaultXText().data()));
  EXPECT_EQ(window_->Params().Increment1, 0.01f);
}

TEST_F(MainWindowTest, ResetTicksAutoRedrawWithoutClearingTheCanvas) {
  Canvas* canvas = window_->DrawingCanvas();
  // The background and the single point are marks that must outlive Reset; both are checked at the
  // end.
  canvas->SetBackgroundColor(0x0000FF);
  canvas->PlotPoint(10, 10, 0x00FF00);
  // Unticking the box brings up a question that blocks the click, so the answer is arranged
  // beforehand.
  test::WhenModal([](QWidget* box) {
    QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
    // Alt+Y works only where the button's text has Y as its letter; with "&Ano" it does not. If
    // the box is still open, its Yes button is pressed directly.
    if (QApplication::activeModalWidget() == box) {
      auto* yes = qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes);
      yes->click();
    }
  });
  QTest::mouseClick(Find<CheckBox>("Check2"), Qt::LeftButton);
  // Without the mode really being off, the tick restored by Reset would prove nothing.
  ASSERT_FALSE(canvas->PersistentMode());
  Action("MenuReset")->trigger();
  EXPECT_EQ(Find<CheckBox>("Check2")->Value(), 1);
  EXPECT_TRUE(canvas->PersistentMode());
  EXPECT_EQ(canvas->BackgroundColor(), 0x0000FF);
  // The point was plotted before the mode was switched off, so it is looked for in the persistent
  // layer.
  EXPECT_EQ(canvas->PersistentImage().pixel(10, 10), qRgb(0, 255, 0));
}

TEST_F(MainWindowTest, ManualCentreFollowsTheBoxesAndTheNudges) {
  DrawingParams& p = window_->Params();
  // In automatic mode the pictures change nothing.
  for (const char* name : {"Image1", "Image2", "Image4", "Image5"}) {
    ClickPicture(name, window_.get());
  }
  EXPECT_EQ(p.CenterX, 320);
  EXPECT_EQ(p.CenterY, 240);
  EXPECT_EQ(Find<TextBox>("Text1")->Text(), QStringLiteral("320"));

  // Manual mode starts from the automatic centre 320, 240, which the nudges below count from.
  QTest::mouseClick(Find<OptionButton>("Option2"), Qt::LeftButton);
  ASSERT_TRUE(Find<OptionButton>("Option2")->Value());
  EXPECT_TRUE(Find<TextBox>("Text1")->isEnabled());

  ClickPicture("Image1", window_.get());
  ClickPicture("Image1", window_.get());
  ClickPicture("Image5", window_.get());
  // Two clicks on Image1 add 1 each to X, 320 + 2 = 322, and one click on Image5 takes 1 from Y,
  // 240 - 1 = 239. The boxes must show the same numbers.
  EXPECT_EQ(p.CenterX, 322);
  EXPECT_EQ(p.CenterY, 239);
  EXPECT_EQ(Find<TextBox>("Text1")->Text(), QStringLiteral("322"));
  EXPECT_EQ(Find<TextBox>("Text2")->Text(), QStringLiteral("239"));

  Type(Find<TextBox>("Text1"), QStringLiteral("100"));
  EXPECT_EQ(p.CenterX, 100);
  Type(Find<TextBox>("Text2"), QString());
  // An empty box counts as 0; it does not keep the previous centre.
  EXPECT_EQ(p.CenterY, 0);
  Type(Find<TextBox>("Text2"), QStringLiteral("55"));

  // Automatic keeps the manual numbers greyed; manual brings them back.
  QTest::mouseClick(Find<OptionButton>("Option1"), Qt::LeftButton);
  EXPECT_EQ(p.CenterX, 320);
  EXPECT_EQ(p.CenterY, 240);
  EXPECT_FALSE(Find<TextBox>("Text1")->isEnabled());
  EXPECT_EQ(Find<TextBox>("Text1")->Text(), QStringLiteral("100"));
  QTest::mouseClick(Find<OptionButton>("Option2"), Qt::LeftButton);
  EXPECT_EQ(p.CenterX, 100);
  EXPECT_EQ(p.CenterY, 55);
}

// Tab from "Auto redraw" and Shift+Tab from the first formula box enter the
// centre group on the selected option, in either mode and after Reset.
TEST_F(MainWindowTest, TabIntoTheCentreGroupLandsOnTheSelectedOption) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  auto* option1 = Find<OptionButton>("Option1");
  auto* option2 = Find<OptionButton>("Option2");
  auto* check2 = Find<CheckBox>("Check2");
  // One way of reaching a mode, the option it must leave selected, and the widget that follows the
  // centre group in the Tab order in that mode.
  struct Step {
    const char* what;
    std::function<void()> select;
    OptionButton* selected;
    QWidget* backtabFrom;  // manual mode enables the centre boxes
  };
  // The steps share one window and build on each other: each begins in the mode the previous one
  // left, so their order matters.
  const Step steps[] = {
      {"start-up", [] {}, option1, Combo(1)},
      {"manual by click", [&] { QTest::mouseClick(option2, Qt::LeftButton); }, option2,
       Find<TextBox>("Text1")},
      {"automatic by click", [&] { QTest::mouseClick(option1, Qt::LeftButton); }, option1,
       Combo(1)},
      {"manual by program", [&] { option2->Select(); }, option2, Find<TextBox>("Text1")},
      {"Reset", [&] { Action("MenuReset")->trigger(); }, option1, Combo(1)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.select();
    ASSERT_TRUE(step.selected->Value());
    check2->setFocus();
    QTest::keyClick(check2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), step.selected);
    step.backtabFrom->setFocus();
    // The key goes to the widget that actually holds the focus, because setFocus may pass it on to
    // a focus proxy.
    QWidget* from = QApplication::focusWidget();
    QTest::keyClick(from, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), step.selected);
  }
}

TEST_F(MainWindowTest, NewPictureSizeInManualModeCentresTheFigure) {
  QTest::mouseClick(Find<OptionButton>("Option2"), Qt::LeftButton);
  Type(Find<TextBox>("Text1"), QStringLiteral("17"));
  // Odd sizes show how the centre is rounded: 641 / 2 gives 320 and 481 / 2 gives 240, with the
  // half dropped.
  window_->Params().PictureWidth = 641;
  window_->Params().PictureHeight = 481;
  // Takes up the size written into the parameters above. The typed 17 gives way to the new centre,
  // while the manual option stays selected.
  window_->Inicializace();
  EXPECT_TRUE(Find<OptionButton>("Option2")->Value());
  EXPECT_EQ(window_->Params().CenterX, 320);
  EXPECT_EQ(window_->Params().CenterY, 240);
  EXPECT_EQ(Find<TextBox>("Text1")->Text(), QStringLiteral("320"));
  EXPECT_EQ(LabelText("Label1"), QStringLiteral("Velikost : 641 x 481"));
}

TEST_F(MainWindowTest, CentreTextsBeyondTheFloatRangeSaturate) {
  QTest::mouseClick(Find<OptionButton>("Option2"), Qt::LeftButton);
  Type(Find<TextBox>("Text1"), QStringLiteral("1E+300"));
  // 1E+300 lies far beyond the largest float, about 3.4E+38, and must end at that limit, not at
  // infinity.
  EXPECT_EQ(window_->Params().CenterX, std::numeric_limits<float>::max());
  Type(Find<TextBox>("Text1"), QStringLiteral("-1E+300"));
  // The lower limit is the negated max(); numeric_limits<float>::min() is the smallest positive
  // normal value.
  EXPECT_EQ(window_->Params().CenterX, -std::numeric_limits<float>::max());
}

TEST_F(MainWindowTest, ZoomSlidersMoveAloneOrLinked) {
  auto* slider1 = Find<Slider>("Slider1");
  auto* slider2 = Find<Slider>("Slider2");
  DrawingParams& p = window_->Params();

  slider1->setFocus();
  // One arrow key moves the slider by one, from 100 to 99, and the other zoom stays because the
  // sliders are not yet linked.
  QTest::keyClick(slider1, Qt::Key_Left);
  EXPECT_EQ(p.ZoomX, 99);
  EXPECT_EQ(p.ZoomY, 100);
  slider1->SetValue(-100);
  EXPECT_EQ(LabelText("Label10"), QStringLiteral("Zvětšení -100x"));
  EXPECT_EQ(slider2->Value(), 100);

  // Ticking "APE" changes nothing until a slider moves.
  QTest::mouseClick(Find<CheckBox>("Check3"), Qt::LeftButton);
  ASSERT_EQ(Find<CheckBox>("Check3")->Value(), 1);
  EXPECT_EQ(slider2->Value(), 100);
  // Checked before any slider moves again: the two zooms may differ, here -100 and 100, while the
  // link is already on.
  EXPECT_EQ(p.ZoomX, -100);

  slider1->SetValue(250);
  EXPECT_EQ(slider2->Value(), 250);
  EXPECT_EQ(p.ZoomX, 250);
  EXPECT_EQ(p.ZoomY, 250);
  EXPECT_EQ(LabelText("Label12"), QStringLiteral("Zvětšení 250x"));

  slider2->setFocus();
  // Moves the second slider this time, to show that the link works in both directions.
  QTest::keyClick(slider2, Qt::Key_PageUp);
  EXPECT_EQ(slider1->Value(), slider2->Value());
  EXPECT_EQ(p.ZoomX, p.ZoomY);
  // The two equalities above would also hold if the key had done nothing, so the value must have
  // left 250. How far it moved is left open.
  EXPECT_NE(slider2->Value(), 250);

  slider1->SetValue(10000);
  // The slider stops at its upper end of 500, and the linked zoom follows that limited value
  // rather than the 10000 asked for.
  EXPECT_EQ(slider1->Value(), 500);
  EXPECT_EQ(p.ZoomY, 500);
}

TEST_F(MainWindowTest, CustomColoursSwitchTheEnabledBoxes) {
  auto* check1 = Find<CheckBox>("Check1");
  QTest::mouseClick(check1, Qt::LeftButton);
  ASSERT_EQ(check1->Value(), 1);
  EXPECT_FALSE(Combo(3)->isEnabled());
  for (int i : {4, 5, 6}) EXPECT_TRUE(Combo(i)->isEnabled());
  // A second click unticks the box, and the enabled boxes must change back completely.
  QTest::mouseClick(check1, Qt::LeftButton);
  EXPECT_TRUE(Combo(3)->isEnabled());
  for (int i : {4, 5, 6}) EXPECT_FALSE(Combo(i)->isEnabled());
}

TEST_F(MainWindowTest, EscapeWhileIdleAndDisabledShortcutsDoNothing) {
  const std::string before = window_->Params().Counter1StepText;
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  // The actions for Ctrl+N, Ctrl+O and Ctrl+S are disabled at the start, so their shortcuts must
  // neither open a dialog nor close the window.
  QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
  // Command1 enabled with Command2 disabled is the idle state found at start-up.
  EXPECT_TRUE(Find<QPushButton>("Command1")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("Command2")->isEnabled());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Qt's standard buttons in Czech whatever the locale, and in Qt's English
// when the translations are missing.
TEST(QtTextsTest, AreCzechWhateverTheLocaleAndEnglishWithoutTheTranslations) {
  // A default-constructed QLocale holds the current default. That setting is shared by the whole
  // process, so it is put back at the end for the tests that follow.
  const QLocale before;
  // With the C locale as default, Czech texts cannot come from the system's language setting.
  QLocale::setDefault(QLocale::c());
  // Builds a new message box at each call, because a standard button gets its text when it is
  // created and would not show a translator installed later.
  const auto yesText = [] {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
  };
  {
    QTranslator translator;
    ASSERT_TRUE(InstallCzechQtTexts(translator))
        << "Qt's Czech translations (qt6-translations-l10n) are not installed";
    EXPECT_EQ(yesText(), QStringLiteral("&Ano"));
    // A translator acts on the whole application, so it is taken out before the English case
    // begins.
    QCoreApplication::removeTranslator(&translator);
  }
  {
    QTranslator translator;
    // A new temporary directory is empty, so the search for translations there finds nothing. The
    // call must report that, and the button keeps Qt's own "&Yes".
    const QTemporaryDir none;
    EXPECT_FALSE(InstallCzechQtTexts(translator, none.path()));
    EXPECT_EQ(yesText(), QStringLiteral("&Yes"));
  }
  QLocale::setDefault(before);
}

}  // namespace
}  // namespace kresmar
