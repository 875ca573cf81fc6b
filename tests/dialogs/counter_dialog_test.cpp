/*
 * Drives the dialog that sets two counters, where each increment is a step from a combo box times
 * a slider position, and checks that the results reach the shared DrawingParams at once, without
 * an OK. The tests fill the params, open the dialog, send key and mouse events to its named
 * children and then compare controls, labels and params. Choosing a list entry writes the step
 * text and the increment, and moving a slider writes the multiplier and the increment, while typed
 * text waits for the next slider move. The dialog deletes itself on closing, so the fixture tracks
 * it with a QPointer and runs the posted deletion itself.
 */
#include "ui/dialogs/counter_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <cfloat>
#include <limits>

#include "engine/drawing_params.h"
#include "engine/numbers.h"
#include "ui/controls/controls.h"

namespace kresmar {
namespace {

// The dialog writes into params for as long as it lives, so TearDown closes it before the members
// are destroyed.
class CounterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Labels are formatted with the default locale. Fixing it here and again in TearDown keeps the
    // expected "0.01" independent of the machine and of the test that switches to Czech.
    QLocale::setDefault(QLocale::c());
    // The values the program starts with.
    params.Counter1Multiplier = 10;
    params.Counter2Multiplier = 80;
    params.Counter1StepText = "0.001";
    params.Counter2StepText = "0.01";
    // These literals differ in the last bit from what the dialog computes, which lets a test see
    // that loading replaced them.
    params.Increment1 = 0.01f;
    params.Increment2 = 0.8f;
  }
  void TearDown() override {
    CloseDialog();
    QLocale::setDefault(QLocale::c());
  }

  // Closes a dialog that is still open first, so a second call shows just what survives in params,
  // not what the old controls held.
  CounterDialog* Open() {
    CloseDialog();
    dialog = new CounterDialog(params);
    dialog->show();
    return dialog;
  }
  void CloseDialog() {
    // close() only posts the deletion, and no event loop runs here to carry it out. Sending the
    // DeferredDelete events at once destroys the dialog and sets the QPointer to null.
    if (dialog) dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  template <typename T>
  T* Child(const char* name) const {
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return void.
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  Slider* Slider1() const { return Child<Slider>("Slider1"); }
  Slider* Slider2() const { return Child<Slider>("Slider2"); }
  ComboBox* Combo1() const { return Child<ComboBox>("Combo1"); }
  ComboBox* Combo2() const { return Child<ComboBox>("Combo2"); }
  QString Label1() const { return Child<QLabel>("Label1")->text(); }
  QString Label2() const { return Child<QLabel>("Label2")->text(); }

  // Replaces the text of a step box by typing, as a user does.
  static void TypeInto(ComboBox* combo, const QString& text) {
    // The keys go to the combo box's inner line edit, not to the combo box, where they could
    // choose list entries. With an empty text the box is simply left empty.
    QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(combo->lineEdit(), text);
  }

  static QStringList Entries(const ComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i) list << combo->itemText(i);
    return list;
  }

  DrawingParams params;
  QPointer<CounterDialog> dialog;
};

// 0.001 x 10 and 0.01 x 80, each factor and the product rounded to float.
const float kLoaded1 = ToSingle(static_cast<double>(0.001f) * 10);
const float kLoaded2 = ToSingle(static_cast<double>(0.01f) * 80);

// In list order, which the keyboard test relies on when it walks down from "0.001" at index 2.
const QStringList kSteps = {"0.00001", "0.0001", "0.001", "0.01", "0.1", "1", "10", "100", "1000"};

TEST_F(CounterDialogTest, FirstOpeningShowsTheStartValues) {
  Open();
  EXPECT_EQ(Slider1()->Value(), 10);
  EXPECT_EQ(Slider2()->Value(), 80);
  EXPECT_EQ(Combo1()->Text(), "0.001");
  EXPECT_EQ(Combo2()->Text(), "0.01");
  EXPECT_EQ(Label1(), QStringLiteral("Přírustek : 0.01"));
  EXPECT_EQ(Label2(), QStringLiteral("Přírustek : 0.8"));
  // Step rounded to float times the position, rounded to float: one float
  // step away from the literals 0.01 and 0.8.
  EXPECT_EQ(params.Increment1, kLoaded1);
  EXPECT_EQ(params.Increment2, kLoaded2);
  EXPECT_FLOAT_EQ(params.Increment1, 0.01f);
  EXPECT_FLOAT_EQ(params.Increment2, 0.8f);
  // Loading recomputes the increments but leaves the multipliers and step texts as they were
  // stored.
  EXPECT_EQ(params.Counter1Multiplier, 10.0f);
  EXPECT_EQ(params.Counter2Multiplier, 80.0f);
  EXPECT_EQ(params.Counter1StepText, "0.001");
  EXPECT_EQ(params.Counter2StepText, "0.01");
  EXPECT_EQ(Entries(Combo1()), kSteps);
  EXPECT_EQ(Entries(Combo2()), kSteps);
  EXPECT_EQ(Slider1()->minimum(), 1);
  EXPECT_EQ(Slider1()->maximum(), 100);
  EXPECT_EQ(Slider2()->minimum(), 1);
  EXPECT_EQ(Slider2()->maximum(), 100);
  EXPECT_EQ(Slider1()->singleStep(), 1);
  EXPECT_EQ(Slider1()->pageStep(), 5);
}

TEST_F(CounterDialogTest, LoadRecomputesTheIncrementsFromTheStoredFields) {
  params.Counter1Multiplier = 37;
  params.Counter1StepText = "0.1";
  params.Counter2Multiplier = 100;
  params.Counter2StepText = "1000";
  // Deliberately wrong values: they must be overwritten on opening, not shown or kept.
  params.Increment1 = params.Increment2 = 123;
  Open();
  EXPECT_EQ(Slider1()->Value(), 37);
  EXPECT_EQ(Combo2()->Text(), "1000");
  EXPECT_EQ(params.Increment1, ToSingle(static_cast<double>(0.1f) * 37));
  EXPECT_EQ(params.Increment2, 100000.0f);
  EXPECT_EQ(Label2(), QStringLiteral("Přírustek : 100000"));
}

TEST_F(CounterDialogTest, UnusableStoredFieldsGiveDefinedPositions) {
  // Fields never set (all 0, empty texts) and multipliers out of range.
  struct Case {
    float multiplier;
    int position;
  };
  // Positions are limited to 1 to 100 and NaN goes to 1. Fractions are rounded to the nearest
  // position, a half going to the even one.
  const Case cases[] = {{0, 1},       {-5, 1},
                        {1e30f, 100}, {std::numeric_limits<float>::quiet_NaN(), 1},
                        {2.5f, 2},  // halves to the even neighbour
                        {3.5f, 4}};
  for (const Case& c : cases) {
    params.Counter1Multiplier = c.multiplier;
    // An empty step reads as 0, so the increment is 0 at whatever position the multiplier leads
    // to.
    params.Counter1StepText = "";
    Open();
    EXPECT_EQ(Slider1()->Value(), c.position) << c.multiplier;
    EXPECT_EQ(params.Increment1, 0.0f);
    EXPECT_EQ(Label1(), QStringLiteral("Přírustek : 0"));
  }
}

TEST_F(CounterDialogTest, WindowIsAFixedModelessChildWithoutMaximize) {
  QWidget owner;
  dialog = new CounterDialog(params, &owner);
  dialog->show();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Nastavení čítačů"));
  EXPECT_EQ(dialog->size(), QSize(312, 185));
  // Equal smallest and largest sizes are what makes the window fixed.
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
  EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
  const Qt::WindowFlags flags = dialog->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(dialog->parentWidget(), &owner);
  EXPECT_TRUE(dialog->isWindow());

  // focusWidget() names the child that would get the focus, so this holds even if the window never
  // becomes active.
  EXPECT_EQ(dialog->focusWidget(), Slider1());
  // Focus order through the focusable controls.
  const QStringList order = {"Slider1", "Slider2", "Combo1", "Combo2", "Command1"};
  QStringList seen;
  QWidget* w = Slider1();
  // The focus chain is a ring that also passes through widgets not listed, such as labels. The
  // loop therefore notes just the first sight of each listed name, and the limit of 200 ends it if
  // one is missing.
  for (int i = 0; i < 200 && seen.size() < order.size(); ++i) {
    if (order.contains(w->objectName()) && !seen.contains(w->objectName())) {
      seen << w->objectName();
    }
    w = w->nextInFocusChain();
  }
  EXPECT_EQ(seen, order);

  // Places and captions.
  EXPECT_EQ(Child<QWidget>("Frame1")->geometry(), QRect(8, 8, 297, 65));
  EXPECT_EQ(Child<QWidget>("Frame2")->geometry(), QRect(8, 80, 297, 65));
  EXPECT_EQ(Slider2()->geometry(), QRect(8, 16, 281, 17));
  EXPECT_EQ(Combo2()->geometry(), QRect(72, 40, 81, 21));
  EXPECT_EQ(Child<QLabel>("Label4")->text(), QStringLiteral("Násobitel : "));
  EXPECT_EQ(Child<QPushButton>("Command1")->text(), QStringLiteral("< Původní hodnoty"));
  EXPECT_EQ(Child<QPushButton>("Command1")->geometry(), QRect(8, 152, 113, 25));
  EXPECT_TRUE(Child<QLabel>("Label1")->alignment() & Qt::AlignRight);
  dialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
}

TEST_F(CounterDialogTest, EscapeDoesNotCloseButTheCloseButtonDoes) {
  Open();
  // Escape is sent to the dialog and to two of its children, since a key that a child does not use
  // travels up to the dialog.
  QTest::keyClick(dialog, Qt::Key_Escape);
  QTest::keyClick(Slider1(), Qt::Key_Escape);
  QTest::keyClick(Combo1()->lineEdit(), Qt::Key_Escape);
  // Runs any deletion a wrong close would have posted; without it the pointer check below could
  // pass too early.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  const float increment = params.Increment1;
  dialog->close();  // what the close button does
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(params.Increment1, increment);  // nothing written on closing
}

TEST_F(CounterDialogTest, ChoosingAStepByKeyboardWritesIncrementAndStepText) {
  Open();
  QTest::keyClick(Slider1(), Qt::Key_End);  // the user moves it to 100
  ASSERT_EQ(Slider1()->Value(), 100);
  EXPECT_EQ(params.Counter1Multiplier, 100.0f);
  EXPECT_EQ(params.Increment1, ToSingle(static_cast<double>(0.001f) * 100));
  EXPECT_EQ(params.Counter1StepText, "0.001");  // moving never writes it

  // Down arrow from the step shown ("0.001") to the last entry, "1000".
  for (const QString& step : kSteps.mid(3)) {
    QTest::keyClick(Combo1(), Qt::Key_Down);
    ASSERT_EQ(Combo1()->Text(), step);
    EXPECT_EQ(QString::fromStdString(params.Counter1StepText), step);
  }
  QTest::keyClick(Combo1(), Qt::Key_Down);  // already the last: no choice
  ASSERT_EQ(Combo1()->Text(), "1000");
  EXPECT_EQ(params.Increment1, 100000.0f);
  EXPECT_EQ(params.Counter1StepText, "1000");
  EXPECT_EQ(Label1(), QStringLiteral("Přírustek : 100000"));
  EXPECT_EQ(params.Counter1Multiplier, 100.0f);

  // Back to the first entry at the lowest position: the smallest increment.
  QTest::keyClick(Slider1(), Qt::Key_Home);
  // The list has nine entries, so eight moves lead from the last to the first even at one entry
  // each. The slider went to 1 before, so the increment ends as the bare step.
  for (int i = 0; i < 8; ++i) QTest::keyClick(Combo1(), Qt::Key_PageUp);
  ASSERT_EQ(Combo1()->Text(), "0.00001");
  EXPECT_EQ(params.Increment1, ToSingle(static_cast<double>(0.00001f) * 1));
  EXPECT_EQ(params.Counter1StepText, "0.00001");
  // Counter 2 untouched throughout.
  EXPECT_EQ(params.Increment2, kLoaded2);
  EXPECT_EQ(params.Counter2StepText, "0.01");
  EXPECT_EQ(Entries(Combo1()), kSteps);
}

TEST_F(CounterDialogTest, TypedStepCountsOnlyAtTheNextSliderMove) {
  Open();
  // Typing alters only the text in the box. Neither it nor Enter counts as choosing an entry, so
  // params and label keep their loaded values.
  TypeInto(Combo1(), "0.5");
  QTest::keyClick(Combo1()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(Combo1()->Text(), "0.5");
  EXPECT_EQ(params.Increment1, kLoaded1);
  EXPECT_EQ(Label1(), QStringLiteral("Přírustek : 0.01"));
  EXPECT_EQ(params.Counter1StepText, "0.001");
  EXPECT_EQ(Entries(Combo1()), kSteps);  // Enter adds nothing to the list

  QTest::keyClick(Slider1(), Qt::Key_Right);
  ASSERT_EQ(Slider1()->Value(), 11);
  // The move reads the box as it stands: 0.5 x 11 = 5.5, exact in float. The step text still names
  // the last chosen entry, which is why reopening brings back "0.001" and drops the typed 0.5.
  EXPECT_EQ(params.Increment1, 5.5f);
  EXPECT_EQ(Label1(), QStringLiteral("Přírustek : 5.5"));
  EXPECT_EQ(params.Counter1Multiplier, 11.0f);
  EXPECT_EQ(params.Counter1StepText, "0.001");

  // Reopened: the last chosen entry and the stored multiplier.
  Open();
  EXPECT_EQ(Combo1()->Text(), "0.001");
  EXPECT_EQ(Slider1()->Value(), 11);
  EXPECT_EQ(params.Increment1, ToSingle(static_cast<double>(0.001f) * 11));
}

TEST_F(CounterDialogTest, TypedStepsOfEveryKindGiveDefinedIncrements) {
  struct Case {
    const char* typed;
    float increment;  // with Slider2 moved from 80 to 79
    const char* label;
  };
  // Text that is no number gives step 0, and -2 x 79 = -158. Too large results stop at the largest
  // float instead of becoming infinite: 1e38 x 79 is 7.9e39, above about 3.4e38.
  const Case cases[] = {
      {"abc", 0, "0"},
      {"", 0, "0"},
      {"0,5", 0, "0"},  // a decimal comma ends the number
      {"-2", -158, "-158"},
      {"1e38", FLT_MAX, "3.402823E+38"},      // the product saturates
      {"-1e300", -FLT_MAX, "-3.402823E+38"},  // the step itself saturates
  };
  for (const Case& c : cases) {
    Open();
    TypeInto(Combo2(), QString::fromLatin1(c.typed));
    // Typing alone has not touched the increment yet; the slider move after it does.
    EXPECT_EQ(params.Increment2, kLoaded2) << c.typed;
    QTest::keyClick(Slider2(), Qt::Key_Left);
    ASSERT_EQ(Slider2()->Value(), 79);
    EXPECT_EQ(params.Increment2, c.increment) << c.typed;
    EXPECT_EQ(Label2(), QStringLiteral("Přírustek : ") + QString::fromLatin1(c.label));
    EXPECT_EQ(params.Counter2StepText, "0.01");
    // The move stored 79. Without putting 80 back, the next round would open at 79 and Left would
    // lead to 78.
    params.Counter2Multiplier = 80;
  }
}

TEST_F(CounterDialogTest, RestoreResetsControlsIncrementsAndStoredFields) {
  Open();
  // Moves everything away from the start values: slider 1 goes from 10 to 15 and its step to
  // "0.01". Slider 2 goes to 1, then to 2 with "abc" as its step, which makes increment 2 zero.
  QTest::keyClick(Slider1(), Qt::Key_PageUp);
  QTest::keyClick(Combo1(), Qt::Key_Down);
  QTest::keyClick(Slider2(), Qt::Key_Home);
  TypeInto(Combo2(), "abc");
  QTest::keyClick(Slider2(), Qt::Key_Right);
  ASSERT_EQ(params.Counter1StepText, "0.01");
  ASSERT_EQ(params.Increment2, 0.0f);

  QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_EQ(Slider1()->Value(), 10);
  EXPECT_EQ(Slider2()->Value(), 80);
  EXPECT_EQ(Combo1()->Text(), "0.001");
  EXPECT_EQ(Combo2()->Text(), "0.01");
  // Restoring computes the increments just as loading does, so they equal the rounded products and
  // not the literals set in SetUp.
  EXPECT_EQ(params.Increment1, kLoaded1);
  EXPECT_EQ(params.Increment2, kLoaded2);
  EXPECT_EQ(Label1(), QStringLiteral("Přírustek : 0.01"));
  EXPECT_EQ(Label2(), QStringLiteral("Přírustek : 0.8"));
  EXPECT_EQ(params.Counter1Multiplier, 10.0f);
  EXPECT_EQ(params.Counter2Multiplier, 80.0f);
  EXPECT_EQ(params.Counter1StepText, "0.001");
  EXPECT_EQ(params.Counter2StepText, "0.01");
  EXPECT_EQ(Entries(Combo1()), kSteps);
  EXPECT_TRUE(dialog->isVisible());

  // A new dialog knows only params, so this shows that the restored values were stored and not
  // merely displayed.
  Open();
  EXPECT_EQ(Slider1()->Value(), 10);
  EXPECT_EQ(Combo1()->Text(), "0.001");
  EXPECT_EQ(params.Increment1, kLoaded1);
  EXPECT_EQ(params.Increment2, kLoaded2);
  // The list's current entry follows the restored text: Down goes on from
  // "0.001".
  QTest::keyClick(Combo1(), Qt::Key_Down);
  EXPECT_EQ(Combo1()->Text(), "0.01");
}

TEST_F(CounterDialogTest, LabelsUseTheUsersDecimalSeparator) {
  // Has to come before Open, because the labels are written while the dialog loads. Only the
  // display changes: the stored step "0.01" is still read with a point, so the increment is the
  // same.
  QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  Open();
  EXPECT_EQ(Label1(), QStringLiteral("Přírustek : 0,01"));
  EXPECT_EQ(Label2(), QStringLiteral("Přírustek : 0,8"));
  EXPECT_EQ(params.Increment2, kLoaded2);
}

}  // namespace
}  // namespace kresmar
