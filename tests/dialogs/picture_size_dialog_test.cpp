/*
 * Drives the modal dialog that asks for the picture's width and height, with a choice between free
 * sides and three fixed ratios and a small preview of the shape. Typing in the width box derives
 * the height when a ratio is fixed, and each change redraws the preview. OK passes the entered
 * size to a check supplied by the caller; only if that agrees are the params written and the
 * second callback run. The fixture supplies both callbacks, records their calls and can make the
 * check refuse. The tests compare box texts, entered numbers, preview and params separately,
 * because a box may show "0" while the entered value is 1.
 */
#include "ui/dialogs/picture_size_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/drawing_params.h"
#include "support/qt_test_support.h"
#include "ui/controls/controls.h"

namespace kresmar {
namespace {

class PictureSizeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale::c()); }
  void TearDown() override {
    // The dialog goes first, since it uses params and callbacks that point back into this fixture.
    dialog.reset();
    QLocale::setDefault(QLocale::c());
  }

  // Stores the size, then builds a new dialog from it, so the size alone decides which ratio
  // starts selected. The recorded calls are not cleared and add up when a test opens the dialog
  // repeatedly.
  PictureSizeDialog* Open(float width, float height) {
    params.PictureWidth = width;
    params.PictureHeight = height;
    dialog.reset();
    dialog = std::make_unique<PictureSizeDialog>(
        params,
        [this](float w, float h, const QString& widthName,
               const QString& heightName) -> Result<void, QString> {
          // Recorded before the answer is chosen, so refused sizes are listed too. The answer
          // follows problem at the time of the call, which lets a test change it while the dialog
          // is open.
          asked.emplace_back(w, h);
          names.emplace_back(widthName, heightName);
          if (problem.isEmpty()) return {};
          return Unexpected(problem);
        },
        [this] { ++inicializaceCalls; });
    dialog->show();
    return dialog.get();
  }

  template <typename T>
  T* Child(const char* name) const {
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  TextBox* Text1() const { return Child<TextBox>("Text1"); }
  TextBox* Text2() const { return Child<TextBox>("Text2"); }
  QRadioButton* Option(int n) const {
    const QByteArray name = "Option" + QByteArray::number(n);
    return Child<QRadioButton>(name.constData());
  }
  QRect Shape() const { return Child<QWidget>("Shape1")->geometry(); }

  // Replaces a box's text keystroke by keystroke, as a user does: select
  // all, then type (the first key replaces the selection).
  static void Retype(TextBox* box, const QString& text) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // An empty text has no first key to replace the selection, so Backspace has to delete it.
    if (text.isEmpty()) {
      QTest::keyClick(box, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(box, text);
    }
  }

  // Shape() is the widget as drawn, cut to the client area, while Preview() holds the uncut
  // numbers. Those may be far larger than the dialog but must stay finite. The right edge is taken
  // as left plus width because QRect::right() is one less.
  void ExpectPreviewInsideDialog() const {
    const QRect drawn = Shape();
    EXPECT_GE(drawn.left(), 0);
    EXPECT_LE(drawn.left() + drawn.width(), PictureSizeDialog::kClientWidth);
    EXPECT_EQ(drawn.top(), 128);
    EXPECT_EQ(drawn.height(), 25);
    EXPECT_TRUE(std::isfinite(dialog->Preview().width));
    EXPECT_TRUE(std::isfinite(dialog->Preview().left));
  }

  // Checks the callback count as well, so it fits only tests in which no OK has gone through yet.
  void ExpectNothingStored(float width, float height) const {
    EXPECT_EQ(params.PictureWidth, width);
    EXPECT_EQ(params.PictureHeight, height);
    EXPECT_EQ(inicializaceCalls, 0);
  }

  DrawingParams params;
  QString problem;  // why the size check refuses, empty: it does not
  std::vector<std::pair<float, float>> asked;
  std::vector<std::pair<QString, QString>> names;  // the sides as typed
  int inicializaceCalls = 0;
  std::unique_ptr<PictureSizeDialog> dialog;
};

TEST_F(PictureSizeDialogTest, OpeningSelectsTheRatioOfTheStoredSize) {
  struct Case {
    float width, height;
    int option;
    QString text1, text2;
    float previewWidth;
    QRect drawn;
  };
  // The preview is 25 high and centred in 273: for 4 : 3 it is 33 wide with its left edge at (273
  // - 33) / 2 = 120. Fixed ratios use whole widths, while free sides keep the fraction, so 1366 x
  // 768 gives about 44.47. That size is close to 16 : 9 but not equal to it, so option 1 is
  // selected.
  const Case cases[] = {
      {640, 480, 3, "640", "480", 33, QRect(120, 128, 33, 25)},
      {800, 600, 3, "800", "600", 33, QRect(120, 128, 33, 25)},  // texts as built
      {500, 500, 2, "500", "500", 25, QRect(124, 128, 25, 25)},
      {1920, 1080, 4, "1920", "1080", 44, QRect(114, 128, 44, 25)},
      {1280, 720, 4, "1280", "720", 44, QRect(114, 128, 44, 25)},
      {1366, 768, 1, "1366", "768", 1366.0f / 768.0f * 25.0f, QRect(114, 128, 44, 25)},
      // Far wider than the dialog: drawn cut to the client area.
      {4000, 1, 1, "4000", "1", 100000, QRect(0, 128, 273, 25)},
  };
  for (const Case& c : cases) {
    Open(c.width, c.height);
    for (int n = 1; n <= 4; ++n) {
      EXPECT_EQ(Option(n)->isChecked(), n == c.option) << c.width << " option " << n;
    }
    EXPECT_EQ(Text1()->Text(), c.text1);
    EXPECT_EQ(Text2()->Text(), c.text2);
    // The height can be typed only with free sides; otherwise it follows the width.
    EXPECT_EQ(Text2()->isEnabled(), c.option == 1) << c.width;
    EXPECT_EQ(Child<QLabel>("Label4")->text(),
              QStringLiteral("Aktuální velikost : ") + c.text1 + " x " + c.text2);
    EXPECT_FLOAT_EQ(dialog->Preview().width, c.previewWidth) << c.width;
    EXPECT_EQ(Shape(), c.drawn) << c.width;
    EXPECT_EQ(dialog->EnteredWidth(), c.width);
    EXPECT_EQ(dialog->EnteredHeight(), c.height);
    ExpectPreviewInsideDialog();
  }
  // Opening and showing sizes never asks the check; that waits for OK.
  EXPECT_TRUE(asked.empty());
  ExpectNothingStored(4000, 1);
}

TEST_F(PictureSizeDialogTest, WindowIsAFixedModalToolWindow) {
  Open(640, 480);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Velikost Obrázku"));
  EXPECT_EQ(dialog->size(), QSize(273, 193));
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(dialog->windowType(), Qt::Tool);
  EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
  auto* ok = Child<QPushButton>("Command1");
  // The default button is what lets Enter in a text box confirm the dialog.
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(Child<QPushButton>("Command2")->text(), "Storno");
  EXPECT_EQ(Option(1)->geometry(), QRect(16, 16, 65, 13));
  EXPECT_EQ(Option(4)->text(), "16 : 9");
  EXPECT_EQ(Child<QWidget>("Frame1")->geometry(), QRect(8, 32, 89, 89));
  EXPECT_EQ(Text1()->geometry(), QRect(184, 40, 73, 19));
  EXPECT_EQ(Text2()->geometry(), QRect(184, 72, 73, 19));
  EXPECT_TRUE(Text1()->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(Child<QLabel>("Label2")->text(), QStringLiteral("Rozměr X :"));
  EXPECT_TRUE(Child<QLabel>("Label1")->font().bold());
  EXPECT_EQ(Child<QLabel>("Label5")->text(),
            QStringLiteral("N á h l e d   p o m ě r u   s t r a n   p l o c h y"));
}

TEST_F(PictureSizeDialogTest, PreviewIsWhiteWithALightGreyBorderCutAtTheDialog) {
  const QColor grey(192, 192, 192);
  Open(640, 480);
  QImage image = Child<QWidget>("Shape1")->grab().toImage();
  // The grabbed image has the size of the drawn widget, so (0, 0) and (32, 24) are opposite
  // corners of the border.
  ASSERT_EQ(image.size(), QSize(33, 25));
  EXPECT_EQ(image.pixelColor(0, 0), grey);
  EXPECT_EQ(image.pixelColor(32, 24), grey);
  EXPECT_EQ(image.pixelColor(0, 12), grey);
  EXPECT_EQ(image.pixelColor(32, 12), grey);
  EXPECT_EQ(image.pixelColor(16, 12), QColor(Qt::white));

  // 100000 pixels wide: the part inside the dialog, without side borders.
  Open(4000, 1);
  image = Child<QWidget>("Shape1")->grab().toImage();
  ASSERT_EQ(image.size(), QSize(273, 25));
  EXPECT_EQ(image.pixelColor(136, 0), grey);
  EXPECT_EQ(image.pixelColor(136, 24), grey);
  // The uncut shape reaches almost 50000 pixels past either side, so its side borders are out of
  // sight. The outermost columns show the white inside, while the top and bottom borders remain.
  EXPECT_EQ(image.pixelColor(0, 12), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(272, 12), QColor(Qt::white));
}

TEST_F(PictureSizeDialogTest, TypedWidthDerivesTheHeightDigitByDigit) {
  struct Case {
    float width, height;  // stored size: selects the ratio
    QString typed;
    QStringList heights;  // texts the height box goes through
  };
  // Derived heights are cut to whole numbers, not rounded. For 4 : 3 the keys of "1024" give 0.75,
  // 7.5, 76.5 and 768, shown as 0, 7, 76 and 768. For 16 : 9, 12 gives 6.75 and shows 6.
  const Case cases[] = {
      {640, 480, "1024", {"0", "7", "76", "768"}},
      {1920, 1080, "1280", {"0", "6", "72", "720"}},
      {500, 500, "300", {"3", "30", "300"}},
  };
  for (const Case& c : cases) {
    Open(c.width, c.height);
    QStringList seen;
    // Connected after Open, so the list holds just the changes caused by typing. The height passes
    // through a text for each digit of the width.
    QObject::connect(Text2(), &TextBox::Change, [&] { seen << Text2()->Text(); });
    Retype(Text1(), c.typed);
    EXPECT_EQ(Text1()->Text(), c.typed);
    EXPECT_EQ(seen, c.heights);
    EXPECT_EQ(dialog->EnteredWidth(), c.typed.toFloat());
    EXPECT_EQ(dialog->EnteredHeight(), c.heights.last().toFloat());
    // OK stores the derived height.
    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(params.PictureWidth, c.typed.toFloat());
    EXPECT_EQ(params.PictureHeight, c.heights.last().toFloat());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
  }
  // One call per case, counted over all three dialogs.
  EXPECT_EQ(inicializaceCalls, 3);
}

TEST_F(PictureSizeDialogTest, SwitchingToOffEnablesTheHeightAndKeepsIt) {
  Open(640, 480);
  QTest::mouseClick(Option(1), Qt::LeftButton);
  ASSERT_TRUE(Option(1)->isChecked());
  EXPECT_TRUE(Text2()->isEnabled());
  EXPECT_EQ(Text2()->Text(), "480");
  // With free sides the preview is computed from the boxes, 33.33 wide instead of the 33 of the
  // fixed ratio, yet it is drawn at the same place.
  EXPECT_FLOAT_EQ(dialog->Preview().width, 640.0f / 480.0f * 25.0f);
  EXPECT_EQ(Shape(), QRect(120, 128, 33, 25));

  Retype(Text1(), "3");
  Retype(Text2(), "4");
  // 3 / 4 x 25 = 18.75. Centring gives (273 - 18.75) / 2 = 127.125, rounded to 127, and the drawn
  // width is rounded to 19.
  EXPECT_FLOAT_EQ(dialog->Preview().width, 18.75f);
  EXPECT_EQ(dialog->Preview().left, 127.0f);
  EXPECT_EQ(Shape(), QRect(127, 128, 19, 25));

  // Back to a fixed ratio: the height follows the width again.
  QTest::mouseClick(Option(2), Qt::LeftButton);
  // Choosing 1 : 1 locks the height box and overwrites the typed 4 with the width, 3.
  EXPECT_FALSE(Text2()->isEnabled());
  EXPECT_EQ(Text2()->Text(), "3");
  EXPECT_EQ(Shape(), QRect(124, 128, 25, 25));
}

TEST_F(PictureSizeDialogTest, UnusableHeightCountsAsOneAndKeepsTheWidth) {
  for (const QString& height : {QString(), QStringLiteral("0"), QStringLiteral("-")}) {
    // This size matches no fixed ratio, so the height box is open for typing.
    Open(1366, 768);
    Retype(Text2(), height);
    EXPECT_EQ(Text1()->Text(), "1366") << height.toStdString();
    // The box keeps what was typed and only the number used becomes 1. Rewriting it would get in
    // the way of a user who has just emptied the box to type a new height.
    EXPECT_EQ(Text2()->Text(), height);
    EXPECT_EQ(dialog->EnteredWidth(), 1366.0f);
    EXPECT_EQ(dialog->EnteredHeight(), 1.0f);
    // 1366 / 1 x 25 = 34150 pixels, far wider than the dialog, so the drawn part is cut.
    EXPECT_FLOAT_EQ(dialog->Preview().width, 1366.0f * 25.0f);
    ExpectPreviewInsideDialog();
    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(params.PictureWidth, 1366.0f);
    EXPECT_EQ(params.PictureHeight, 1.0f);
  }
}

TEST_F(PictureSizeDialogTest, UnusableWidthBecomesOneAtOnce) {
  struct Case {
    float width, height;
    QString typed;
    QString height2;  // height box afterwards
  };
  // Unlike the height, a bad width is replaced by "1" in the box itself. With free sides the
  // height stays 768; with a fixed ratio it follows that 1, giving 0.75 or 0.5625, shown as "0",
  // and "1" for 1 : 1.
  const Case cases[] = {
      {1366, 768, "x", "768"}, {1366, 768, "0", "768"}, {1366, 768, "-", "768"},
      {1366, 768, "", "768"},  {640, 480, "x", "0"},    {640, 480, "", "0"},
      {1920, 1080, "0", "0"},  {500, 500, "-", "1"},
  };
  for (const Case& c : cases) {
    Open(c.width, c.height);
    Retype(Text1(), c.typed);
    EXPECT_EQ(Text1()->Text(), "1") << c.typed.toStdString();
    EXPECT_EQ(Text2()->Text(), c.height2) << c.typed.toStdString();
    EXPECT_EQ(dialog->EnteredWidth(), 1.0f);
    // Holds even where the height box shows "0", since a height below 1 counts as 1.
    EXPECT_GE(dialog->EnteredHeight(), 1.0f);
  }
}

TEST_F(PictureSizeDialogTest, WidthOneWithAFixedRatioComesToRestAndStoresOneByOne) {
  for (const auto& [w, h] : {std::pair{640.0f, 480.0f}, std::pair{1920.0f, 1080.0f}}) {
    Open(w, h);
    int updates = 0;
    QObject::connect(Text2(), &TextBox::Change, [&] { ++updates; });
    Retype(Text1(), "1");
    EXPECT_EQ(Text1()->Text(), "1");
    EXPECT_EQ(Text2()->Text(), "0");
    // A single update shows that the "0" in the height box does not feed back into the width and
    // start a chain of changes.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(dialog->EnteredWidth(), 1.0f);
    EXPECT_EQ(dialog->EnteredHeight(), 1.0f);
    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(params.PictureWidth, 1.0f);
    EXPECT_EQ(params.PictureHeight, 1.0f);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), std::pair(1.0f, 1.0f));
  }
}

TEST_F(PictureSizeDialogTest, StornoEscapeAndCloseStoreNothing) {
  for (int way = 0; way < 3; ++way) {
    Open(640, 480);
    Retype(Text1(), "1024");
    switch (way) {
      case 0:
        QTest::mouseClick(Child<QPushButton>("Command2"), Qt::LeftButton);
        break;
      case 1:
        QTest::keyClick(Text1(), Qt::Key_Escape);
        break;
      case 2:
        dialog->close();
        break;
    }
    // The dialog can still be questioned after closing because the fixture owns it and closing
    // does not delete it.
    EXPECT_FALSE(dialog->isVisible()) << way;
    EXPECT_EQ(dialog->result(), QDialog::Rejected) << way;
    ExpectNothingStored(640, 480);
    EXPECT_TRUE(asked.empty());
  }
}

TEST_F(PictureSizeDialogTest, OkWithoutChangeReappliesTheSize) {
  Open(640, 480);
  // OK does not compare the size with the stored one, so the callback runs even though nothing
  // changed.
  QTest::keyClick(Text1(), Qt::Key_Return);  // Enter presses the default button
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(params.PictureWidth, 640.0f);
  EXPECT_EQ(params.PictureHeight, 480.0f);
  EXPECT_EQ(inicializaceCalls, 1);
}

TEST_F(PictureSizeDialogTest, RefusedSizeWarnsAndKeepsTheDialogOpen) {
  Open(1366, 768);
  Retype(Text1(), "50000");
  // Set only now because the check is asked on OK and not while typing.
  problem = QStringLiteral("Obrázek je příliš velký.");
  QString title, text;
  // Has to be arranged before the click: the warning is modal, so the click returns only once the
  // box has been closed. The handler fills title and text in the meantime.
  test::WhenModal([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      title = box->windowTitle();
      text = box->text();
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
    }
    modal->close();  // whatever it is, so that the test cannot hang
  });
  QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_EQ(title, QStringLiteral("Velikost Obrázku"));
  EXPECT_EQ(text, problem);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::pair(50000.0f, 768.0f));
  // The check also gets both sides as the boxes show them, beside the numbers.
  EXPECT_EQ(names[0], std::pair(QStringLiteral("50000"), QStringLiteral("768")));
  EXPECT_TRUE(dialog->isVisible());
  // A refusal leaves params and the callback count untouched, and the typed width stays in the box
  // to be corrected.
  ExpectNothingStored(1366, 768);
  EXPECT_EQ(Text1()->Text(), "50000");

  // A usable size then goes through.
  problem.clear();
  Retype(Text1(), "2000");
  QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(params.PictureWidth, 2000.0f);
  EXPECT_EQ(params.PictureHeight, 768.0f);
  EXPECT_EQ(inicializaceCalls, 1);
}

TEST_F(PictureSizeDialogTest, HugeWidthsStayFiniteAndDrawnInsideTheDialog) {
  struct Case {
    float width, height;  // stored size: selects the ratio
    QString typed;
  };
  // 1e39 is above the largest float, about 3.4e38, and 1e400 is above the largest double as well.
  // Each must end as a finite number that reaches the check, not as infinity.
  const Case cases[] = {
      {1366, 768, "1E+30"}, {1366, 768, "1e39"}, {1366, 768, "-1e39"}, {640, 480, "1E+30"},
      {640, 480, "1e400"},  {500, 500, "1e39"},  {1920, 1080, "1e39"},
  };
  for (const Case& c : cases) {
    Open(c.width, c.height);
    Retype(Text1(), c.typed);
    ExpectPreviewInsideDialog();
    EXPECT_TRUE(std::isfinite(dialog->EnteredWidth())) << c.typed.toStdString();
    EXPECT_TRUE(std::isfinite(dialog->EnteredHeight())) << c.typed.toStdString();
    EXPECT_GE(dialog->EnteredWidth(), 1.0f);
    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    // The list grows over the cases, so the newest request is the last one.
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(std::isfinite(asked.back().first));
    EXPECT_TRUE(std::isfinite(asked.back().second));
    EXPECT_GE(asked.back().second, 1.0f);
  }
  // Off with 1E+30 x 768: a preview of about 3.3E+28 pixels.
  Open(1366, 768);
  Retype(Text1(), "1E+30");
  EXPECT_FLOAT_EQ(dialog->Preview().width, 1e30f / 768.0f * 25.0f);
  EXPECT_EQ(Shape(), QRect(0, 128, 273, 25));
  // A tiny height with the largest width: the quotient saturates.
  Retype(Text1(), "1e39");
  Retype(Text2(), "1e-45");
  EXPECT_EQ(dialog->Preview().width, FLT_MAX);
  ExpectPreviewInsideDialog();
  // The dialog still takes input afterwards.
  Retype(Text1(), "4");
  Retype(Text2(), "3");
  EXPECT_EQ(Shape(), QRect(120, 128, 33, 25));
}

TEST_F(PictureSizeDialogTest, ExecRunsModallyUntilOk) {
  params.PictureWidth = 640;
  params.PictureHeight = 480;
  // Built here and not by Open, because exec() shows the dialog itself and blocks until it closes.
  // The check always agrees.
  PictureSizeDialog modal(
      params, [](float, float, const QString&, const QString&) { return Result<void, QString>(); },
      [this] { ++inicializaceCalls; });
  bool sawDialog = false;
  // Arranged before exec(), which runs its own event loop; the typing has to happen inside that
  // loop.
  test::WhenModal([&](QWidget* w) {
    sawDialog = w == &modal;
    auto* width = modal.findChild<TextBox*>("Text1");
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    // The stored 640 x 480 selects 4 : 3, so typing 800 derives the height 600 without touching
    // its box.
    QTest::keyClicks(width, "800");
    QTest::keyClick(width, Qt::Key_Return);
  });
  EXPECT_EQ(modal.exec(), QDialog::Accepted);
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(params.PictureWidth, 800.0f);
  EXPECT_EQ(params.PictureHeight, 600.0f);
  EXPECT_EQ(inicializaceCalls, 1);
}

TEST_F(PictureSizeDialogTest, CommaLocaleShowsCommasAndReadsTheIntegerPart) {
  // Set before Open, since the boxes are filled in the default locale while the dialog is built.
  QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  Open(640.5f, 480);
  EXPECT_EQ(Text1()->Text(), "640,5");
  EXPECT_EQ(Child<QLabel>("Label4")->text(), QStringLiteral("Aktuální velikost : 640,5 x 480"));
  // 640.5 / 480 is none of the fixed ratios, so the sides start out free.
  EXPECT_TRUE(Option(1)->isChecked());
  QTest::mouseClick(Option(2), Qt::LeftButton);
  // Reading stops at the comma, so "640,5" counts as 640. The 1 : 1 height becomes 640, and OK
  // stores 640 for both sides, without the half.
  EXPECT_EQ(Text2()->Text(), "640");
  QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
  EXPECT_EQ(params.PictureWidth, 640.0f);
  EXPECT_EQ(params.PictureHeight, 640.0f);
}

}  // namespace
}  // namespace kresmar
