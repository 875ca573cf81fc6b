// The render loop and the canvas commands, driven through the real main
// window: START, STOP, changes while drawing, ERASE, "Auto redraw",
// "Barva pozadí" and "Uložit Obrázek".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#if defined(__linux__)
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#endif

#include <cmath>
#include <functional>

#include "canvas/canvas.h"
#include "canvas/picture_file.h"
#include "engine/formulas.h"
#include "engine/numbers.h"
#include "engine/recipe.h"
#include "engine/render_pass.h"
#include "main_window_fixture.h"
#include "support/first_pass.h"
#include "support/formula_evaluate.h"
#include "support/qt_test_support.h"
#include "support/sanitizers.h"
#include "ui/controls/controls.h"
#include "ui/dialogs/counter_dialog.h"
#include "ui/main/main_window.h"

namespace kresmar {
namespace {

using test::WhenModal;

class RenderLoopTest : public test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    window_->RandomSequence().Seed(12345);
    start_ = Find<QPushButton>("Command1");
    stop_ = Find<QPushButton>("Command2");
  }

  // Presses START and runs `during(pass)` inside the loop's event dispatch
  // before every pass (pass 1 is the first of this run) until it returns
  // false; the loop then goes on until a stop is requested.
  void Draw(std::function<bool(quint64 pass)> during) {
    const quint64 first = window_->PassCount();
    QTimer watcher;
    watcher.setInterval(0);
    bool active = true;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (active) active = during(window_->PassCount() - first + 1);
    });
    watcher.start();
    start_->click();  // returns when the loop has ended
  }

  // Draws `passes` passes: STOP is pressed before the last one.
  void DrawPasses(quint64 passes) {
    Draw([this, passes](quint64 pass) {
      if (pass < passes) return true;
      stop_->click();
      return false;
    });
  }

  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
};

TEST_F(RenderLoopTest, FirstPassFromStartUp) {
  DrawPasses(1);
  const RenderState& s = window_->State();
  const DrawingParams& p = window_->Params();
  namespace first = test::first_pass;
  EXPECT_EQ(window_->PassCount(), 1u);
  // The window's pass is the engine's: the same values, checked as closely.
  first::ExpectFirstPass(p, s);
  EXPECT_EQ(Find<QLabel>("Label8")->text(), QString::fromUtf8(first::kStatus));
  EXPECT_EQ(window_->DrawingCanvas()->PersistentImage().pixel(321, 316),
            qRgb(first::kRed, first::kGreen, first::kBlue));
  EXPECT_TRUE(start_->isEnabled());
  EXPECT_FALSE(stop_->isEnabled());
}

TEST_F(RenderLoopTest, StopDrawsExactlyOneMorePointAndStartContinues) {
  quint64 passesAtStop = 0;
  QObject::connect(stop_, &QPushButton::clicked, [&] { passesAtStop = window_->PassCount(); });
  Draw([this](quint64 pass) {
    if (pass < 500) return true;
    EXPECT_FALSE(start_->isEnabled());
    EXPECT_TRUE(stop_->isEnabled());
    stop_->click();
    return false;
  });
  EXPECT_EQ(window_->PassCount(), passesAtStop + 1);
  EXPECT_EQ(window_->PassCount(), 500u);

  // START again: the counters go on from where they stopped.
  const float c1 = window_->State().C1;
  const float c2 = window_->State().C2;
  DrawPasses(1);
  EXPECT_EQ(window_->State().C1, AdvanceCounter(c1, 0.01f));
  EXPECT_EQ(window_->State().C2, AdvanceCounter(c2, 0.8f));
}

TEST_F(RenderLoopTest, EnterStartsAndEscapeStops) {
  QTimer::singleShot(0, window_.get(), [this] {
    QTest::keyClick(window_.get(), Qt::Key_Return);  // START is disabled: nothing
    QTest::keyClick(window_.get(), Qt::Key_Escape);
  });
  QTest::keyClick(window_.get(), Qt::Key_Return);
  EXPECT_EQ(window_->PassCount(), 1u);
  EXPECT_TRUE(start_->isEnabled());

  // Enter typed in a formula box or on another button starts the figure too.
  for (QWidget* focus :
       {static_cast<QWidget*>(Combo(1)), static_cast<QWidget*>(Find<QPushButton>("Command3"))}) {
    const quint64 before = window_->PassCount();
    focus->setFocus();
    QTimer::singleShot(0, window_.get(),
                       [this] { QTest::keyClick(window_.get(), Qt::Key_Escape); });
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(window_->PassCount(), before + 1) << focus->objectName().toStdString();
  }
}

// Space on the focused START draws; the focus goes to STOP, so Space again
// stops, and the focus is back on START. The figure is never erased.
TEST_F(RenderLoopTest, SpaceOnStartThenSpaceAgainStopsTheFigure) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    start_->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(start_->hasFocus());
    const quint64 first = window_->PassCount();
    QWidget* focusWhileDrawing = nullptr;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      const quint64 drawn = window_->PassCount() - first;
      if (drawn >= 10 && focusWhileDrawing == nullptr) {
        focusWhileDrawing = QApplication::focusWidget();
        QTest::keyClick(focusWhileDrawing, Qt::Key_Space);
      } else if (drawn >= 5000 && stop_->isEnabled()) {
        stop_->click();  // the Space went elsewhere: end the test's loop
      }
    });
    watcher.start();
    QTest::keyClick(start_, Qt::Key_Space);  // returns when the loop has ended
    EXPECT_EQ(focusWhileDrawing, stop_);
    EXPECT_EQ(QApplication::focusWidget(), start_);
    EXPECT_LT(window_->PassCount() - first, 5000u);
    EXPECT_EQ(window_->PictureRecipe().passes, window_->PassCount());  // never erased
  }
}

TEST_F(RenderLoopTest, StopAndStartInOneDispatchKeepOneLoop) {
  int stops = 0;
  QObject::connect(stop_, &QPushButton::clicked, [&] { ++stops; });
  quint64 passesAtLastStop = 0;
  Draw([&](quint64 pass) {
    if (pass == 10) {
      stop_->click();
      start_->click();  // handled before the loop looks at the stop again
      EXPECT_FALSE(start_->isEnabled());
      return true;
    }
    if (pass < 20) return true;
    passesAtLastStop = window_->PassCount();
    stop_->click();
    return false;
  });
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(window_->PassCount(), passesAtLastStop + 1);
  EXPECT_EQ(window_->PassCount(), 20u);
  EXPECT_TRUE(start_->isEnabled());
}

TEST_F(RenderLoopTest, ChangesApplyFromTheNextPoint) {
  // Formula, colour and zoom changed in the dispatch before the last pass.
  Draw([this](quint64 pass) {
    if (pass < 50) return true;
    Combo(1)->SetText(QStringLiteral("1 - Sin(C1)"));
    Combo(3)->SetText(QStringLiteral("1 - RGB(255,255,255) bílá"));
    Find<Slider>("Slider2")->SetValue(0);
    stop_->click();
    return false;
  });
  const RenderState& s = window_->State();
  const DrawingParams& p = window_->Params();
  EXPECT_FLOAT_EQ(p.ValueX, static_cast<float>(std::sin(static_cast<double>(s.C1))));
  EXPECT_EQ(p.PointColor, 16777215.0f);
  EXPECT_EQ(s.PointY, 240.0f);  // zoom 0 and no scatter: on the centre line

  // A text that selects nothing freezes its value.
  const float valueY = p.ValueY;
  Combo(2)->SetText(QStringLiteral("9 - nothing"));
  DrawPasses(20);
  EXPECT_EQ(p.ValueY, valueY);

  // Custom colours with typed values.
  Find<CheckBox>("Check1")->SetValue(1);
  Combo(4)->SetText(QStringLiteral("300"));
  Combo(5)->SetText(QStringLiteral("2.5"));
  Combo(6)->SetText(QStringLiteral("1 - 0"));
  DrawPasses(1);
  EXPECT_EQ(p.PointColor, 255.0f + 256.0f * 2.0f);
}

TEST_F(RenderLoopTest, ScatterMovesPointsByUpToTheDeviation) {
  Combo(7)->SetText(QStringLiteral("10"));
  Combo(8)->SetText(QStringLiteral("abc"));  // not a number: no scatter
  double largest = 0;
  Draw([&](quint64 pass) {
    if (pass > 1) {
      const DrawingParams& p = window_->Params();
      const double unscattered = p.ZoomX * p.ValueX + p.CenterX;
      largest = std::max(largest, std::abs(window_->State().PointX - unscattered));
      EXPECT_NEAR(window_->State().PointY, p.ZoomY * p.ValueY + p.CenterY, 1e-3);
    }
    if (pass < 300) return true;
    stop_->click();
    return false;
  });
  EXPECT_LE(largest, 10.001);
  EXPECT_GT(largest, 5.0);
}

TEST_F(RenderLoopTest, ResetWhileDrawingKeepsTheCountersAndUsesTheDefaults) {
  Combo(1)->SetText(QStringLiteral("2 - Cos(C1)"));
  Find<Slider>("Slider1")->SetValue(40);
  Draw([this](quint64 pass) {
    if (pass < 30) return true;
    window_->findChild<QAction*>(QStringLiteral("MenuReset"))->trigger();
    stop_->click();
    return false;
  });
  const RenderState& s = window_->State();
  const DrawingParams& p = window_->Params();
  EXPECT_NEAR(s.C1, 0.30f, 1e-5);  // 30 passes, not restarted by the reset
  EXPECT_EQ(p.ZoomX, 100);
  EXPECT_FLOAT_EQ(p.ValueX, test::EvaluateX(7, s.C1, s.C2, 640));
}

TEST_F(RenderLoopTest, CounterIncrementsChangeTheRunningFigure) {
  Draw([this](quint64 pass) {
    if (pass < 10) return true;
    window_->Params().Increment1 = 7;
    stop_->click();
    return false;
  });
  EXPECT_NEAR(window_->State().C1, 0.09f + 7.0f, 1e-4);
}

TEST_F(RenderLoopTest, EraseEmptiesBothLayersInEitherMode) {
  Canvas* canvas = window_->DrawingCanvas();
  DrawPasses(2000);
  ASSERT_NE(canvas->PersistentImage().pixel(321, 316), qRgb(0, 0, 0));
  QTest::mouseClick(Find<QPushButton>("Command3"), Qt::LeftButton);
  QImage black(canvas->PersistentImage().size(), QImage::Format_RGB32);
  black.fill(qRgb(0, 0, 0));
  EXPECT_EQ(canvas->PersistentImage(), black);
  EXPECT_TRUE(canvas->PersistentMode());

  // Mode off: a figure on the screen layer only, then ERASE.
  WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  QTest::mouseClick(Find<CheckBox>("Check2"), Qt::LeftButton);
  ASSERT_FALSE(canvas->PersistentMode());
  DrawPasses(2000);
  ASSERT_NE(canvas->ScreenImage(), black);
  QTest::mouseClick(Find<QPushButton>("Command3"), Qt::LeftButton);
  EXPECT_FALSE(canvas->PersistentMode());
  EXPECT_EQ(Find<CheckBox>("Check2")->Value(), 0);
  EXPECT_EQ(canvas->PersistentImage(), black);
  EXPECT_EQ(canvas->ScreenImage(), black);
}

TEST_F(RenderLoopTest, AutoRedrawWarnsBeforeItGoesOff) {
  Canvas* canvas = window_->DrawingCanvas();
  auto* check2 = Find<CheckBox>("Check2");
  DrawPasses(100);
  const QImage before = canvas->PersistentImage();

  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QAbstractButton* defaultButton = nullptr;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    defaultButton = box->defaultButton();
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    QTest::keyClick(box, Qt::Key_Return);  // the default answers No
  });
  QTest::mouseClick(check2, Qt::LeftButton);
  EXPECT_EQ(title, QStringLiteral("Varování"));
  EXPECT_EQ(text,
            QStringLiteral("Pokud vypnete funkci Auto redraw NESMÍ být vykreslovací plocha ničím "
                           "překryta, jinak bude obsah okna přemazán.\r\n"
                           "Obrázek redrovaný s vyplou funkcí Auto redraw NELZE uložit!\r\n"
                           "Opravdu si přejete funkci Auto redraw vypnout?"));
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_NE(defaultButton, nullptr);
  EXPECT_EQ(check2->Value(), 1);
  EXPECT_TRUE(canvas->PersistentMode());
  EXPECT_EQ(canvas->PersistentImage(), before);

  WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  QTest::mouseClick(check2, Qt::LeftButton);
  EXPECT_EQ(check2->Value(), 0);
  EXPECT_FALSE(canvas->PersistentMode());
  // Points drawn now reach the screen only.
  DrawPasses(100);
  EXPECT_EQ(canvas->PersistentImage(), before);
  EXPECT_NE(canvas->ScreenImage(), before);

  // Ticking it again asks nothing; the screen-only points vanish.
  QTest::mouseClick(check2, Qt::LeftButton);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(canvas->PersistentMode());
  EXPECT_EQ(canvas->ScreenImage(), before);
}

TEST_F(RenderLoopTest, BackgroundColourRecoloursTheCanvasWhileDrawing) {
  Canvas* canvas = window_->DrawingCanvas();
  QAction* menu = window_->findChild<QAction*>(QStringLiteral("MenubarvaPozadi"));
  bool opened = false;
  Draw([&](quint64 pass) {
    if (pass < 100) return true;
    WhenModal<QColorDialog>([&](QColorDialog* dialog) {
      opened = true;
      dialog->setCurrentColor(QColor(10, 20, 30));
      dialog->accept();
    });
    menu->trigger();
    stop_->click();
    return false;
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(canvas->BackgroundColor(), 10 + 256 * 20 + 65536 * 30);
  // Erased to the new colour; the one pass after the dialog drew one point.
  int others = 0;
  const QImage& image = canvas->PersistentImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != qRgb(10, 20, 30)) ++others;
    }
  }
  EXPECT_LE(others, 1);

  // Cancel changes nothing.
  DrawPasses(10);
  const QImage before = canvas->PersistentImage();
  WhenModal<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
  menu->trigger();
  EXPECT_EQ(canvas->PersistentImage(), before);
  EXPECT_EQ(canvas->BackgroundColor(), 10 + 256 * 20 + 65536 * 30);
}

// A modal window opened from the running loop: while it is up, the screen
// shows the persistent image and the status text the last point.
TEST_F(RenderLoopTest, TheScreenIsCurrentWhileAModalWindowIsUp) {
  // The display timer is kept from firing, so only the catching up before
  // the dispatch waits can bring the screen up to date.
  Find<QTimer>("RefreshTimer")->setInterval(60 * 60 * 1000);
  Combo(3)->SetText(QStringLiteral("4 - Int(Abs((Sin(Rnd(1))*(255^3))))"));
  Combo(7)->SetText(QStringLiteral("100"));
  Combo(8)->SetText(QStringLiteral("100"));
  const Canvas* canvas = window_->DrawingCanvas();
  const auto* label8 = Find<QLabel>("Label8");
  const std::string separator = QLocale().decimalPoint().toStdString();

  const struct {
    const char* name;
    std::function<void()> open;
  } cases[] = {
      {"save dialog",
       [this] { window_->findChild<QAction*>(QStringLiteral("MenuSavePicture"))->trigger(); }},
      {"Auto redraw warning", [this] { Find<CheckBox>("Check2")->click(); }},
      {"picture size dialog",
       [this] { window_->findChild<QAction*>(QStringLiteral("MenuVelikostPicture"))->trigger(); }},
      {"colour dialog",
       [this] { window_->findChild<QAction*>(QStringLiteral("MenubarvaPozadi"))->trigger(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool checked = false;
    Draw([&](quint64 pass) {
      if (pass < 3000) return true;
      WhenModal<QDialog>([&](QDialog* modal) {
        checked = true;
        const QRect visible = test::VisiblePart(*canvas);
        EXPECT_EQ(visible.size(), QSize(500, 480));
        EXPECT_TRUE(test::ShownPart(*canvas) == canvas->PersistentImage().copy(visible));
        EXPECT_EQ(label8->text().toStdString(),
                  StatusText(window_->State().PointX, window_->State().PointY, separator));
        modal->reject();
      });
      c.open();
      if (stop_->isEnabled()) stop_->click();
      return false;
    });
    EXPECT_TRUE(checked);
  }
}

const QString kBmpFilter = QStringLiteral("Rastrový obrázek BMP (*.bmp)");
const QString kPngFilter = QStringLiteral("Obrázek PNG (*.png)");

class SavePictureTest : public RenderLoopTest {
 protected:
  // Answers the save dialog with `fileName` (or cancels it when empty), with
  // `filter` chosen unless it is empty, and, when an error box appears
  // after it, records its title and text.
  void Save(const QString& fileName, const QString& filter = {}) {
    dialogTitle_.clear();
    errorTitle_.clear();
    errorText_.clear();
    WhenModal<QFileDialog>([this, fileName, filter](QFileDialog* dialog) {
      dialogTitle_ = dialog->windowTitle();
      nameFilters_ = dialog->nameFilters();
      firstFilter_ = dialog->selectedNameFilter();
      if (!filter.isEmpty()) dialog->selectNameFilter(filter);
      directory_ = dialog->directory().absolutePath();
      confirmsOverwrite_ = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      if (fileName.isEmpty()) {
        dialog->reject();
        return;
      }
      errorWatcher_ = WhenModal<QMessageBox>(
          [this](QMessageBox* box) {
            errorTitle_ = box->windowTitle();
            errorText_ = box->text();
            cursorAtError_ = QApplication::overrideCursor() != nullptr;
            box->accept();
          },
          false);
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      edit->setText(fileName);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    window_->findChild<QAction*>(QStringLiteral("MenuSavePicture"))->trigger();
    // The dialog, the save and an error box have all come and gone, and
    // with them the wait cursor of the save.
    delete errorWatcher_.data();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }

  static QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QString dialogTitle_, errorTitle_, errorText_, directory_, firstFilter_;
  QStringList nameFilters_;
  bool confirmsOverwrite_ = true;
  bool cursorAtError_ = true;  // an override cursor while the error box was up
  QPointer<QTimer> errorWatcher_;
  QTemporaryDir folder_;
};

TEST_F(SavePictureTest, WritesThePersistentImageUnderExactlyTheName) {
  DrawPasses(3000);
  const QString name = folder_.filePath(QStringLiteral("figure"));
  Save(name);
  EXPECT_EQ(dialogTitle_, QStringLiteral("Uložit obrázek"));
  EXPECT_EQ(nameFilters_, QStringList({kBmpFilter, kPngFilter}));
  EXPECT_EQ(firstFilter_, QStringLiteral("Rastrový obrázek BMP"));  // shown without the pattern
  EXPECT_FALSE(confirmsOverwrite_);
  EXPECT_TRUE(errorTitle_.isEmpty());
  ASSERT_TRUE(QFile::exists(name));
  EXPECT_FALSE(QFile::exists(name + QStringLiteral(".bmp")));
  QImage saved(name, "BMP");
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            window_->DrawingCanvas()->PersistentImage());

  // An existing file is replaced without a question.
  DrawPasses(100);
  Save(name);
  EXPECT_EQ(QImage(name, "BMP").convertToFormat(QImage::Format_RGB32),
            window_->DrawingCanvas()->PersistentImage());
}

TEST_F(SavePictureTest, TheDialogOpensInFractalsOrWhereTheLastPictureWent) {
  const QString fractals = QCoreApplication::applicationDirPath() + QStringLiteral("/Fractals");
  QDir(fractals).removeRecursively();
  QString proposedName = QStringLiteral("unset");
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    proposedName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    directory_ = dialog->directory().absolutePath();
    dialog->reject();
  });
  window_->findChild<QAction*>(QStringLiteral("MenuSavePicture"))->trigger();
  EXPECT_EQ(proposedName, QString());  // a folder that exists: no name proposed
  // Without "Fractals", the user's Pictures folder or else the home folder.
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  EXPECT_EQ(directory_,
            QDir(!pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath())
                .absolutePath());

  // Then where the last picture went, also after a cancelled dialog.
  DrawPasses(10);
  Save(folder_.filePath(QStringLiteral("first.bmp")));
  ASSERT_TRUE(QFile::exists(folder_.filePath(QStringLiteral("first.bmp"))));
  Save(QString());
  EXPECT_EQ(directory_, QDir(folder_.path()).absolutePath());
  Save(QString());
  EXPECT_EQ(directory_, QDir(folder_.path()).absolutePath());

  // "Fractals" beside the program is where it always starts.
  ASSERT_TRUE(QDir().mkpath(fractals));
  Save(QString());
  EXPECT_EQ(directory_, QDir(fractals).absolutePath());
  QDir(fractals).removeRecursively();
}

#if !defined(Q_OS_WIN)
// Qt's dialog keeps the folders it showed in the user's Qt settings: under
// the tests, in the test program's own home, never the real one.
TEST_F(SavePictureTest, QtsDialogKeepsItsFoldersInTheTestsOwnHome) {
  DrawPasses(10);
  Save(folder_.filePath(QStringLiteral("a.bmp")));
  const QString settings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  EXPECT_TRUE(settings.startsWith(QStringLiteral(KRESMAR_TEST_HOME "/"))) << settings.toStdString();
  EXPECT_TRUE(QFile::exists(settings)) << settings.toStdString();
}
#endif

TEST_F(SavePictureTest, SavingStopsTheFigureEvenWhenCancelled) {
  Draw([this](quint64 pass) {
    if (pass < 100) return true;
    Save(QString());
    return false;  // the save command stopped the loop
  });
  EXPECT_TRUE(start_->isEnabled());
  EXPECT_FALSE(stop_->isEnabled());
  EXPECT_EQ(window_->PassCount(), 100u);
  EXPECT_TRUE(QDir(folder_.path()).isEmpty());
}

TEST_F(SavePictureTest, AFailedSaveSaysSoAndKeepsTheOldFile) {
  DrawPasses(100);
  // A folder that does not exist.
  const QString missing = folder_.filePath(QStringLiteral("no/such/folder/a.bmp"));
  Save(missing);
  EXPECT_EQ(errorTitle_, QStringLiteral("Chyba"));
  EXPECT_FALSE(cursorAtError_);  // the wait cursor has gone before the box
  EXPECT_TRUE(errorText_.startsWith(QStringLiteral("Obrázek se nepodařilo uložit.\n")));
  EXPECT_TRUE(errorText_.contains(QDir::toNativeSeparators(missing)));
  EXPECT_FALSE(QFile::exists(missing));

  // A name whose folder is a regular file.
  const QString plain = folder_.filePath(QStringLiteral("plain"));
  QFile file(plain);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("old contents");
  file.close();
  Save(plain + QStringLiteral("/a.bmp"));
  EXPECT_EQ(errorTitle_, QStringLiteral("Chyba"));
  EXPECT_EQ(Contents(plain), QByteArray("old contents"));
}

// A typed .png or .bmp ending decides the format, in any case; without one
// the chosen filter does. The name stays as typed.
TEST_F(SavePictureTest, TheTypedEndingOrElseTheChosenFilterDecidesTheFormat) {
  DrawPasses(3000);
  const struct {
    const char* name;
    const QString& filter;
    bool png;
  } cases[] = {
      {"figure", kPngFilter, true},          {"obrázek", kBmpFilter, false},
      {"figure.bmp", kPngFilter, false},     {"figure.png", kBmpFilter, true},
      {"FIGURE.PNG", kBmpFilter, true},      {"figure.Bmp", kPngFilter, false},
      {"figure.png.txt", kBmpFilter, false}, {"figure.bmp.x", kPngFilter, true},
      {"figure.jpg", kPngFilter, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = folder_.filePath(QString::fromUtf8(c.name));
    Save(name, c.filter);
    EXPECT_TRUE(errorTitle_.isEmpty()) << errorText_.toStdString();
    EXPECT_TRUE(Contents(name).startsWith(c.png ? QByteArray("\x89PNG") : QByteArray("BM")));
    EXPECT_EQ(QImage(name, c.png ? "PNG" : "BMP").convertToFormat(QImage::Format_RGB32),
              window_->DrawingCanvas()->PersistentImage());
    const RecipeReadResult read = ReadPictureRecipe(name);
    if (!c.png) {
      EXPECT_TRUE(!read && read.error().kind == RecipeReadError::NotPng);
      continue;
    }
    ASSERT_TRUE(read.has_value()) << read.error().reason.toStdString();
    const RecipeParseResult parsed = ReadRecipe(read->toStdString());
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, window_->PictureRecipe());
    EXPECT_EQ(parsed->passes, 3000u);
    EXPECT_FALSE(parsed->changed);
  }
  // Each name exactly as typed, and nothing else.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size(),
            static_cast<int>(std::size(cases)));
  EXPECT_TRUE(start_->isEnabled());
}

#if defined(__linux__)
// While it lives, the process is short of memory: its address space may not
// grow, and what was free in it is taken, so that an allocation of any size
// fails. Everything is given back at its end.
class MemoryExhausted {
 public:
  MemoryExhausted() {
    taken_.reserve(1 << 20);
    getrlimit(RLIMIT_AS, &before_);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit low = before_;
    low.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    limited_ = setrlimit(RLIMIT_AS, &low) == 0;
    if (!limited_) return;
    for (std::size_t size = std::size_t{1} << 28; size >= 8; size /= 2) {
      while (taken_.size() < taken_.capacity()) {
        void* block = std::malloc(size);
        if (block == nullptr) break;
        taken_.push_back(block);
      }
    }
  }
  ~MemoryExhausted() {
    for (void* block : taken_) std::free(block);
    if (limited_) setrlimit(RLIMIT_AS, &before_);
  }
  bool Limited() const { return limited_; }

 private:
  rlimit before_{};
  bool limited_ = false;
  std::vector<void*> taken_;
};

// A save short of memory, as PNG with its recipe and as BMP, fails with a
// reason; the old file and the figure stay, and the window saves and draws
// on once memory is back.
TEST_F(SavePictureTest, ShortOfMemoryTheSaveFailsAndTheProgramGoesOn) {
  if (test::kAddressSanitizer) {
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
  }
  DrawPasses(3000);
  const QString name = folder_.filePath(QStringLiteral("figure.png"));
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old picture");
  }
  const QImage figure = window_->DrawingCanvas()->PersistentImage().copy();
  for (const bool png : {true, false}) {
    SCOPED_TRACE(png ? "PNG" : "BMP");
    CanvasResult saved;
    {
      MemoryExhausted exhausted;
      if (!exhausted.Limited()) GTEST_SKIP() << "cannot lower the address space limit";
      saved = window_->SavePictureAs(name, png);
    }
    EXPECT_FALSE(saved.has_value());
    EXPECT_FALSE(saved.error_or(QString()).isEmpty());
    EXPECT_EQ(Contents(name), QByteArray("the old picture"));
    EXPECT_EQ(window_->DrawingCanvas()->PersistentImage(), figure);
  }
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("figure.png")});
  EXPECT_TRUE(window_->SavePictureAs(name, true).has_value());
  EXPECT_EQ(QImage(name, "PNG").convertToFormat(QImage::Format_RGB32), figure);
  DrawPasses(10);
  EXPECT_EQ(window_->PictureRecipe().passes, 3010u);
}

TEST_F(SavePictureTest, AWriteThatBreaksOffMidwayKeepsTheOldFile) {
  // A full disk: a tmpfs far smaller than the picture.
  const QString mountPoint = folder_.filePath(QStringLiteral("small"));
  ASSERT_TRUE(QDir().mkpath(mountPoint));
  const QByteArray point = mountPoint.toLocal8Bit();
  if (mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  }
  const QString name = mountPoint + QStringLiteral("/figure.bmp");
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old picture");
  }
  DrawPasses(100);
  Save(name);
  EXPECT_EQ(errorTitle_, QStringLiteral("Chyba"));
  EXPECT_TRUE(errorText_.startsWith(QStringLiteral("Obrázek se nepodařilo uložit.\n")));
  EXPECT_TRUE(
      errorText_.endsWith(QStringLiteral("\nZápis do souboru selhal: No space left on device")))
      << errorText_.toStdString();
  EXPECT_EQ(Contents(name), QByteArray("the old picture"));
  EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files), QStringList{QStringLiteral("figure.bmp")});
  EXPECT_TRUE(start_->isEnabled());
  EXPECT_EQ(umount(point.constData()), 0);
}
#endif

// The recipe of the picture on the canvas follows the drawing since the
// canvas was last emptied.
using StartUpRecipeTest = test::MainWindowFixture;

TEST_F(StartUpRecipeTest, IsTheDefaultRecipeWithTheClocksSeed) {
  const Recipe recipe = window_->PictureRecipe();
  Recipe expected = DefaultRecipe();
  expected.seed = window_->RandomSequence().SeedUsed();
  expected.atSave = RecipeSaveState{};  // nothing drawn, no number taken
  EXPECT_EQ(recipe, expected);
  EXPECT_EQ(recipe.passes, 0u);
  EXPECT_EQ(recipe.startDraws, 0u);
}

class RecipeTrackingTest : public RenderLoopTest {
 protected:
  void SetUp() override {
    RenderLoopTest::SetUp();
    erase_ = Find<QPushButton>("Command3");
    erase_->click();  // the drawing starts from the seed the tests set
  }
  // Opens "Čítače" as its button does.
  CounterDialog* OpenCounters() {
    Find<QPushButton>("Command4")->click();
    auto* dialog = window_->findChild<CounterDialog*>(QStringLiteral("Form2"));
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // Closes it as its close button does; it is gone at once.
  static void CloseCounters(CounterDialog* dialog) {
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Types 0.037 as C1's step and moves its slider right and back, to 10:
  // an increment whose step text the dialog does not keep. The dialog
  // stays open.
  static void TypeAStepNotKept(CounterDialog* dialog) {
    ComboBox* step = dialog->findChild<ComboBox*>(QStringLiteral("Combo1"));
    step->lineEdit()->selectAll();
    QTest::keyClicks(step->lineEdit(), QStringLiteral("0.037"));
    auto* slider = dialog->findChild<Slider*>(QStringLiteral("Slider1"));
    slider->SetValue(11);
    slider->SetValue(10);
  }

  QPushButton* erase_ = nullptr;
};

TEST_F(RecipeTrackingTest, CountsPassesSinceTheCanvasWasEmptied) {
  Recipe recipe = window_->PictureRecipe();
  EXPECT_EQ(recipe.seed, 12345u);
  EXPECT_EQ(recipe.passes, 0u);

  DrawPasses(500);
  recipe = window_->PictureRecipe();
  EXPECT_EQ(recipe.passes, 500u);
  EXPECT_FALSE(recipe.changed);
  EXPECT_EQ(recipe.seed, 12345u);
  EXPECT_EQ(recipe.startDraws, 0u);
  EXPECT_EQ(recipe.startC1, 0.0f);
  EXPECT_EQ(recipe.c1, window_->State().C1);
  EXPECT_EQ(recipe.c2, window_->State().C2);
  DrawPasses(200);  // a second START goes on counting
  EXPECT_EQ(window_->PictureRecipe().passes, 700u);

  Combo(1)->SetText(QStringLiteral("3"));
  EXPECT_TRUE(window_->PictureRecipe().changed);
  EXPECT_EQ(window_->PictureRecipe().boxes[0], "3");

  // ERASE starts afresh from where the counters and the sequence stand; a
  // setting changed before the first pass is simply the recipe's.
  const float c1 = window_->State().C1;
  erase_->click();
  Combo(2)->SetText(QStringLiteral("5"));
  recipe = window_->PictureRecipe();
  EXPECT_EQ(recipe.passes, 0u);
  EXPECT_FALSE(recipe.changed);
  EXPECT_EQ(recipe.startC1, c1);
  EXPECT_EQ(recipe.startDraws, window_->RandomSequence().Draws());
  DrawPasses(10);
  EXPECT_EQ(window_->PictureRecipe().passes, 10u);
  EXPECT_FALSE(window_->PictureRecipe().changed);
}

// Every writer of a setting the window has, with the flag the recipe
// carries right after it: a drawing of five passes, then the writer.
TEST_F(RecipeTrackingTest, EveryWriterOfASettingMarksAChangeRightAfterIt) {
  const auto manualCentre = [this] { Find<OptionButton>("Option2")->Select(); };
  // The step typed for C1 and its slider moved right and back: 0.037 x 10,
  // an increment whose step text the dialog does not keep.
  const auto typedStep = [this] {
    CounterDialog* dialog = OpenCounters();
    TypeAStepNotKept(dialog);
    ASSERT_EQ(window_->Params().Increment1, 0.37f);
    CloseCounters(dialog);
  };
  const auto inCounters = [this](std::function<void(CounterDialog*)> act) {
    return [this, act] {
      CounterDialog* dialog = OpenCounters();
      act(dialog);
      CloseCounters(dialog);
    };
  };
  const auto counterSlider = [](CounterDialog* dialog, const char* name) {
    return dialog->findChild<Slider*>(QLatin1String(name));
  };
  const auto restore = [](CounterDialog* dialog) {
    dialog->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
  };
  const auto pictureSize = [this](const QString& width, bool accept) {
    return [this, width, accept] {
      WhenModal<QDialog>([width, accept](QDialog* dialog) {
        auto* box = dialog->findChild<TextBox*>(QStringLiteral("Text1"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, width);
        if (accept) {
          QTest::keyClick(box, Qt::Key_Return);
        } else {
          dialog->reject();
        }
      });
      window_->findChild<QAction*>(QStringLiteral("MenuVelikostPicture"))->trigger();
    };
  };
  const auto resizedAndBack = [this](float width) {
    return [this, width] {
      const float was = window_->Params().PictureWidth;
      window_->Params().PictureWidth = width;
      window_->Inicializace();
      window_->Params().PictureWidth = was;
      window_->Inicializace();
    };
  };
  const auto autoRedrawOff = [this](QMessageBox::StandardButton answer) {
    return [this, answer] {
      WhenModal<QMessageBox>([answer](QMessageBox* box) { box->button(answer)->click(); });
      Find<CheckBox>("Check2")->SetValue(0);
    };
  };
  const auto nudge = [this](const char* image) {
    return [this, image] { QTest::mouseClick(Find<PictureButton>(image), Qt::LeftButton); };
  };

  const struct {
    const char* what;
    std::function<void()> before;  // before the canvas is emptied
    std::function<void()> change;
    bool changed;
  } cases[] = {
      {"Combo1, the X formula", {}, [this] { Combo(1)->SetText(QStringLiteral("2")); }, true},
      {"Combo2, the Y formula", {}, [this] { Combo(2)->SetText(QStringLiteral("3")); }, true},
      {"Combo3, the colour scheme", {}, [this] { Combo(3)->SetText(QStringLiteral("1")); }, true},
      {"Combo4, red", {}, [this] { Combo(4)->SetText(QStringLiteral("7")); }, true},
      {"Combo5, green", {}, [this] { Combo(5)->SetText(QStringLiteral("7")); }, true},
      {"Combo6, blue", {}, [this] { Combo(6)->SetText(QStringLiteral("7")); }, true},
      {"Combo7, the X scatter", {}, [this] { Combo(7)->SetText(QStringLiteral("3")); }, true},
      {"Combo8, the Y scatter", {}, [this] { Combo(8)->SetText(QStringLiteral("3")); }, true},
      {"a box set to its own text", {}, [this] { Combo(1)->SetText(Combo(1)->Text()); }, false},
      {"Vlastní barvy", {}, [this] { Find<CheckBox>("Check1")->SetValue(1); }, true},
      {"APE alone", {}, [this] { Find<CheckBox>("Check3")->SetValue(1); }, false},
      {"Slider1", {}, [this] { Find<Slider>("Slider1")->SetValue(150); }, true},
      {"Slider2", {}, [this] { Find<Slider>("Slider2")->SetValue(-3); }, true},
      {"Manuálně", {}, manualCentre, true},
      {"Automaticky", manualCentre, [this] { Find<OptionButton>("Option1")->Select(); }, true},
      {"Text1", manualCentre, [this] { Find<TextBox>("Text1")->SetText(QStringLiteral("100")); },
       true},
      {"Text2", manualCentre, [this] { Find<TextBox>("Text2")->SetText(QStringLiteral("7")); },
       true},
      {"Image1", manualCentre, nudge("Image1"), true},
      {"Image2", manualCentre, nudge("Image2"), true},
      {"Image4", manualCentre, nudge("Image4"), true},
      {"Image5", manualCentre, nudge("Image5"), true},
      {"a nudge with the automatic centre", {}, nudge("Image1"), false},
      // The load writes the step read in single precision times the
      // multiplier: 0.001 x 10 gives 0.010000001, not the default 0.01,
      // which moves the counter alike on every pass.
      {"the counter dialog opened at the defaults", {}, inCounters([](CounterDialog*) {}), false},
      {"the counter dialog opened again", inCounters([](CounterDialog*) {}),
       inCounters([](CounterDialog*) {}), false},
      {"the counter dialog's load after a typed step", typedStep, inCounters([](CounterDialog*) {}),
       true},
      {"a counter slider",
       {},
       inCounters([&](CounterDialog* d) { counterSlider(d, "Slider2")->SetValue(79); }),
       true},
      {"a step chosen from the list",
       {},
       inCounters([](CounterDialog* d) {
         auto* step = d->findChild<ComboBox*>(QStringLiteral("Combo2"));
         step->setFocus();
         QTest::keyClick(step, Qt::Key_Down);
       }),
       true},
      {"Původní hodnoty at the values it restores", inCounters([](CounterDialog*) {}),
       inCounters(restore), false},
      {"Původní hodnoty after a typed step", typedStep, inCounters(restore), true},
      {"Původní hodnoty after a multiplier",
       inCounters([&](CounterDialog* d) { counterSlider(d, "Slider2")->SetValue(3); }),
       inCounters(restore), true},
      {"Reset at the defaults", {}, [this] { window_->ResetDefaults(); }, false},
      {"Reset when only an increment differs", typedStep, [this] { window_->ResetDefaults(); },
       true},
      {"the picture size dialog", {}, pictureSize(QStringLiteral("800"), true), true},
      {"the picture size dialog at the same size",
       {},
       pictureSize(QStringLiteral("640"), true),
       false},
      {"the picture size dialog cancelled", {}, pictureSize(QStringLiteral("800"), false), false},
      {"a smaller picture and back", {}, resizedAndBack(400), true},  // points cut off
      {"a larger picture and back", {}, resizedAndBack(900), false},
      {"Auto redraw off", {}, autoRedrawOff(QMessageBox::Yes), true},
      {"Auto redraw kept on", {}, autoRedrawOff(QMessageBox::No), false},
      // The program's own writes, which no control notifies.
      {"an increment written directly", {}, [this] { window_->Params().Increment2 = 0.5f; }, true},
      {"the zoom written directly", {}, [this] { window_->Params().ZoomX = 99; }, true},
      {"a multiplier written directly",
       {},
       [this] { window_->Params().Counter1Multiplier = 11; },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window_->ResetDefaults();
    if (c.before) {
      ASSERT_NO_FATAL_FAILURE(c.before());
    }
    erase_->click();
    DrawPasses(5);
    ASSERT_FALSE(window_->PictureRecipe().changed);
    ASSERT_NO_FATAL_FAILURE(c.change());
    EXPECT_EQ(window_->PictureRecipe().changed, c.changed);
    EXPECT_EQ(window_->PictureRecipe().passes, 5u);
  }
}

// A setting changed and changed back between two passes leaves a recipe that
// says what it was, though no control was touched.
TEST_F(RecipeTrackingTest, ASettingChangedAndBackWhileDrawingIsAChange) {
  Draw([this](quint64 pass) {
    if (pass == 3) window_->Params().Increment1 = 0.5f;
    if (pass == 6) window_->Params().Increment1 = kDefaultIncrement1;
    if (pass < 10) return true;
    stop_->click();
    return false;
  });
  const Recipe recipe = window_->PictureRecipe();
  EXPECT_EQ(recipe.increment1, kDefaultIncrement1);
  EXPECT_TRUE(recipe.changed);

  // What the canvas shows and the settings stay as they were: no change.
  erase_->click();
  Draw([this](quint64 pass) {
    if (pass == 3) Combo(1)->SetText(QStringLiteral("7 - another text of formula 7"));
    if (pass == 4) window_->ResetDefaults();
    if (pass < 10) return true;
    stop_->click();
    return false;
  });
  EXPECT_FALSE(window_->PictureRecipe().changed);
}

// "Čítače" reopened while drawing, after a step typed but not kept, sets
// the increment back in its load: the passes after it are drawn otherwise.
TEST_F(RecipeTrackingTest, TheCounterDialogReopenedWhileDrawingIsAChange) {
  CounterDialog* dialog = OpenCounters();
  TypeAStepNotKept(dialog);
  CloseCounters(dialog);
  erase_->click();
  Draw([this](quint64 pass) {
    if (pass == 5) CloseCounters(OpenCounters());
    if (pass < 10) return true;
    stop_->click();
    return false;
  });
  const Recipe recipe = window_->PictureRecipe();
  EXPECT_EQ(recipe.passes, 10u);
  EXPECT_NE(recipe.increment1, 0.37f);
  EXPECT_TRUE(recipe.changed);
}

// Emptying the canvas starts a new drawing, whoever empties it.
TEST_F(RecipeTrackingTest, TheBackgroundColourAndEraseStartANewDrawing) {
  const struct {
    const char* what;
    std::function<void()> empty;
  } cases[] = {
      {"ERASE", [this] { erase_->click(); }},
      {"Barva pozadí",
       [this] {
         WhenModal<QColorDialog>([](QColorDialog* dialog) {
           dialog->setCurrentColor(QColor(1, 2, 3));
           dialog->accept();
         });
         window_->findChild<QAction*>(QStringLiteral("MenubarvaPozadi"))->trigger();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawPasses(5);
    window_->Params().Increment1 += 0.1f;
    ASSERT_TRUE(window_->PictureRecipe().changed);
    c.empty();
    EXPECT_FALSE(window_->PictureRecipe().changed);
    EXPECT_EQ(window_->PictureRecipe().passes, 0u);
    DrawPasses(5);
    EXPECT_FALSE(window_->PictureRecipe().changed);
    EXPECT_EQ(window_->PictureRecipe().increment1, window_->Params().Increment1);
  }
}

}  // namespace
}  // namespace kresmar
