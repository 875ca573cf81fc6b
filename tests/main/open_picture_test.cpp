// Opening a picture in the window: the settings, pixels and drawing state of
// the saved session come back so that START draws on exactly; a file that
// cannot be opened leaves the window as it was; drops of pictures and of
// other files.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#if !defined(_WIN32)
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sys/resource.h>

#include <fstream>
#endif
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "canvas/canvas.h"
#include "canvas/picture_file.h"
#include "engine/formulas.h"
#include "engine/recipe.h"
#include "support/sanitizers.h"
#include "ui/controls/controls.h"
#include "ui/main/main_window.h"
#include "ui/main/open_picture.h"

namespace kresmar {
namespace {

// Finds a child of the window by its object name.
template <typename T>
T* Child(const QWidget& window, const QString& name) {
  T* widget = window.findChild<T*>(name);
  EXPECT_NE(widget, nullptr) << name.toStdString();
  return widget;
}

// Draws `passes` passes in the window: STOP is pressed from inside the loop
// before the last one, so exactly that many are drawn.
void DrawPasses(MainWindow& window, quint64 passes) {
  const quint64 first = window.PassCount();
  QTimer watcher;
  watcher.setInterval(0);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (window.PassCount() - first + 1 >= passes) {
      Child<QPushButton>(window, QStringLiteral("Command2"))->click();
      watcher.stop();
    }
  });
  watcher.start();
  Child<QPushButton>(window, QStringLiteral("Command1"))->click();
  EXPECT_EQ(window.PassCount() - first, passes);
}

// Presses `answer` on the next message box and keeps its text.
std::shared_ptr<QString> AnswerNextMessage(QMessageBox::StandardButton answer = QMessageBox::Ok) {
  auto text = std::make_shared<QString>();
  auto* timer = new QTimer;
  timer->setInterval(5);
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, text, tries, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && box->isVisible()) {
      *text = box->text();
      timer->stop();
      timer->deleteLater();
      box->button(answer)->click();
    } else if (++*tries > 1000) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
  return text;
}

// Everything of the window that opening could change: the controls, the
// canvas's layers, the drawing state and the recipe it would save.
struct WindowState {
  QStringList texts;
  QList<int> values;
  QImage persistent;
  QImage screen;
  Recipe recipe;
  float c1 = 0, c2 = 0;
  quint64 draws = 0;
  bool operator==(const WindowState&) const = default;
};

WindowState StateOf(MainWindow& window) {
  WindowState s;
  for (int i = 1; i <= 8; ++i) {
    auto* box = Child<ComboBox>(window, QStringLiteral("Combo%1").arg(i));
    s.texts << box->Text();
    s.values << box->isEnabled();
  }
  for (const char* name : {"Text1", "Text2"}) {
    auto* box = Child<TextBox>(window, QLatin1String(name));
    s.texts << box->Text();
    s.values << box->isEnabled();
  }
  // The status text shows the latest point this window drew.
  for (const char* name : {"Label1", "Label10", "Label12"}) {
    s.texts << Child<QLabel>(window, QLatin1String(name))->text();
  }
  // "APE" is no setting of a picture: the window keeps its own.
  for (const char* name : {"Check1", "Check2"}) {
    s.values << Child<CheckBox>(window, QLatin1String(name))->Value();
  }
  for (const char* name : {"Option1", "Option2"}) {
    s.values << Child<OptionButton>(window, QLatin1String(name))->Value();
  }
  for (const char* name : {"Slider1", "Slider2"}) {
    s.values << Child<Slider>(window, QLatin1String(name))->Value();
  }
  for (const char* name : {"Command1", "Command2"}) {
    s.values << Child<QPushButton>(window, QLatin1String(name))->isEnabled();
  }
  s.persistent = window.DrawingCanvas()->PersistentImage().copy();
  s.screen = window.DrawingCanvas()->ScreenImage();
  s.recipe = window.PictureRecipe();
  s.c1 = window.State().C1;
  s.c2 = window.State().C2;
  s.draws = window.RandomSequence().Draws();
  return s;
}

class OpenPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    a_ = NewWindow(777);
  }

  static std::unique_ptr<MainWindow> NewWindow(std::uint64_t seed) {
    auto window = std::make_unique<MainWindow>();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->RandomSequence().Seed(seed);
    Child<QPushButton>(*window, QStringLiteral("Command3"))->click();  // ERASE: start afresh
    return window;
  }

  // Settings other than the start-up ones, made through the controls as a
  // user makes them: typed formula texts, a counter step chosen in the
  // counter dialog, the manual centre, linked zoom, scatter, colour scheme 4
  // and a picture size.
  void MakeSettings(MainWindow& window) {
    window.Params().PictureWidth = 500;
    window.Params().PictureHeight = 400;
    window.Inicializace();
    Child<ComboBox>(window, QStringLiteral("Combo1"))->SetText(QStringLiteral("4 - mé"));
    Child<ComboBox>(window, QStringLiteral("Combo2"))
        ->SetText(QString::fromUtf8(ListTexts(Catalogue::YFormula)[4].data()));
    Child<ComboBox>(window, QStringLiteral("Combo3"))
        ->SetText(QString::fromUtf8(ListTexts(Catalogue::ColourScheme)[3].data()));
    Child<ComboBox>(window, QStringLiteral("Combo7"))->SetText(QStringLiteral("3"));
    Child<ComboBox>(window, QStringLiteral("Combo8"))->SetText(QStringLiteral("1.5"));
    Child<Slider>(window, QStringLiteral("Slider1"))->SetValue(150);
    Child<CheckBox>(window, QStringLiteral("Check3"))->SetValue(1);
    Child<Slider>(window, QStringLiteral("Slider2"))->SetValue(-120);  // takes Slider1 along
    Child<TextBox>(window, QStringLiteral("Text1"))->SetText(QStringLiteral("230.25"));
    Child<TextBox>(window, QStringLiteral("Text2"))->SetText(QStringLiteral("190"));
    Child<OptionButton>(window, QStringLiteral("Option2"))->Select();
    Child<QPushButton>(window, QStringLiteral("Command4"))->click();
    auto* counters = window.findChild<QDialog*>(QStringLiteral("Form2"));
    ASSERT_NE(counters, nullptr);
    // The next step of the list, chosen from the keyboard.
    auto* step = Child<ComboBox>(*counters, QStringLiteral("Combo1"));
    QTest::keyClick(step->lineEdit(), Qt::Key_Down);
    ASSERT_EQ(window.Params().Counter1StepText, "0.01");
    counters->close();
  }

  QString Save(MainWindow& window, const QString& name) {
    const QString path = dir_.filePath(name);
    const CanvasResult saved = window.DrawingCanvas()->SaveAsPng(
        path, QByteArray::fromStdString(WriteRecipe(window.PictureRecipe())));
    EXPECT_TRUE(saved.has_value()) << saved.error().toStdString();
    return path;
  }

  QTemporaryDir dir_;
  std::unique_ptr<MainWindow> a_;
};

// Window A draws with settings of its own, is saved, and draws on. Window B,
// busy with a figure of its own, gets A's picture dropped on it: it stops,
// takes A's settings, pixels and drawing state, and START draws on exactly
// as A did. A setting changed while A drew (colour scheme 4 taken up, which
// takes one more random number a pass), so that only the state at the save
// tells where the random sequence stood.
TEST_F(OpenPictureTest, ADroppedPictureDrawsOnAsTheSavedSessionDid) {
  ASSERT_NO_FATAL_FAILURE(MakeSettings(*a_));
  Child<ComboBox>(*a_, QStringLiteral("Combo3"))
      ->SetText(QString::fromUtf8(ListTexts(Catalogue::ColourScheme)[2].data()));
  DrawPasses(*a_, 3000);
  Child<ComboBox>(*a_, QStringLiteral("Combo3"))
      ->SetText(QString::fromUtf8(ListTexts(Catalogue::ColourScheme)[3].data()));
  DrawPasses(*a_, 2000);
  const QString saved = Save(*a_, QStringLiteral("a.png"));
  const WindowState atSave = StateOf(*a_);
  ASSERT_TRUE(atSave.recipe.changed);
  DrawPasses(*a_, 4000);
  const WindowState drawnOn = StateOf(*a_);

  std::unique_ptr<MainWindow> b = NewWindow(1);
  Child<ComboBox>(*b, QStringLiteral("Combo7"))->SetText(QStringLiteral("50"));
  auto mime = std::make_unique<QMimeData>();
  mime->setUrls({QUrl::fromLocalFile(saved)});
  bool accepted = false;
  bool dropped = false;
  const std::shared_ptr<QString> note = AnswerNextMessage();
  // The drop comes while B draws, inside its loop's event dispatch.
  QTimer dropper;
  dropper.setInterval(0);
  QObject::connect(&dropper, &QTimer::timeout, [&] {
    if (b->PassCount() < 100 || dropped) return;
    dropped = true;
    const QPoint at = b->DrawingCanvas()->mapTo(b.get(), QPoint(10, 10));
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b->DrawingCanvas(), &enter);
    accepted = enter.isAccepted();
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b->DrawingCanvas(), &drop);
  });
  dropper.start();
  Child<QPushButton>(*b, QStringLiteral("Command1"))->click();  // returns once the drop stopped it
  dropper.stop();
  QTRY_VERIFY(!note->isEmpty());
  EXPECT_TRUE(accepted);
  EXPECT_EQ(*note, ChangedPictureNote());

  // B is A at the save, control for control and pixel for pixel, but for
  // the zoom link, which is B's own.
  EXPECT_EQ(Child<CheckBox>(*b, QStringLiteral("Check3"))->Value(), 0);
  WindowState opened = StateOf(*b);
  EXPECT_TRUE(opened == atSave);
  EXPECT_EQ(opened.texts, atSave.texts);
  EXPECT_EQ(opened.values, atSave.values);
  EXPECT_TRUE(opened.persistent == atSave.persistent);
  EXPECT_TRUE(opened.screen == atSave.screen);
  EXPECT_TRUE(opened.recipe == atSave.recipe) << WriteRecipe(opened.recipe) << "\n"
                                              << WriteRecipe(atSave.recipe);
  // And START draws on as A did.
  DrawPasses(*b, 4000);
  const WindowState bDrawnOn = StateOf(*b);
  EXPECT_TRUE(bDrawnOn.persistent == drawnOn.persistent);
  EXPECT_TRUE(bDrawnOn.recipe == drawnOn.recipe);
  EXPECT_EQ(bDrawnOn.draws, drawnOn.draws);
}

// START pressed in the same dispatch as an open while drawing: the loop does
// not go on with the old drawing, and the picture comes once it has left.
TEST_F(OpenPictureTest, StartRightAfterAnOpenWhileDrawingWaitsForThePicture) {
  ASSERT_NO_FATAL_FAILURE(MakeSettings(*a_));
  DrawPasses(*a_, 1000);
  const QString saved = Save(*a_, QStringLiteral("a.png"));
  const WindowState atSave = StateOf(*a_);

  std::unique_ptr<MainWindow> b = NewWindow(3);
  auto* start = Child<QPushButton>(*b, QStringLiteral("Command1"));
  QTimer opener;
  opener.setInterval(0);
  bool opened = false;
  quint64 passesAtOpen = 0;
  QObject::connect(&opener, &QTimer::timeout, [&] {
    if (opened) {
      // A loop that went on with the old drawing is stopped here.
      if (b->PassCount() > passesAtOpen + 20000)
        Child<QPushButton>(*b, QStringLiteral("Command2"))->click();
      return;
    }
    if (b->PassCount() < 50) return;
    opened = true;
    passesAtOpen = b->PassCount();
    b->OpenPicture(saved);
    start->click();
  });
  opener.start();
  start->click();  // returns once the loop has left
  opener.stop();
  ASSERT_TRUE(opened);
  // The pass in hand, no more.
  EXPECT_LE(b->PassCount() - passesAtOpen, 1u);
  EXPECT_TRUE(StateOf(*b) == atSave);
  EXPECT_TRUE(start->isEnabled());
}

// The picture's own pixels come on both layers, also with "Auto redraw" off,
// without its warning; the counter dialog opened again shows the picture's
// step texts and multipliers.
TEST_F(OpenPictureTest, OpensAPictureDrawnWithAutoRedrawOff) {
  ASSERT_NO_FATAL_FAILURE(MakeSettings(*a_));
  a_->Params().Counter2Multiplier = 33;
  const QImage before = a_->DrawingCanvas()->PersistentImage().copy();
  DrawPasses(*a_, 500);
  // Off, as after "Yes" to the warning.
  AnswerNextMessage(QMessageBox::Yes);
  Child<CheckBox>(*a_, QStringLiteral("Check2"))->SetValue(0);
  ASSERT_FALSE(a_->DrawingCanvas()->PersistentMode());
  const QString saved = Save(*a_, QStringLiteral("off.png"));
  const WindowState atSave = StateOf(*a_);

  ASSERT_TRUE(atSave.recipe.changed);  // the switch came after the first pass

  std::unique_ptr<MainWindow> b = NewWindow(2);
  // No warning about "Auto redraw", only the note about the change.
  const std::shared_ptr<QString> note = AnswerNextMessage();
  b->OpenPicture(saved);
  EXPECT_EQ(*note, ChangedPictureNote());
  const WindowState opened = StateOf(*b);
  EXPECT_FALSE(b->DrawingCanvas()->PersistentMode());
  EXPECT_TRUE(opened.persistent == atSave.persistent);
  EXPECT_TRUE(opened.screen == atSave.persistent);
  EXPECT_FALSE(opened.persistent == before);
  EXPECT_TRUE(opened.recipe == atSave.recipe);
  EXPECT_EQ(opened.values, atSave.values);

  Child<QPushButton>(*b, QStringLiteral("Command4"))->click();
  auto* counters = b->findChild<QDialog*>(QStringLiteral("Form2"));
  ASSERT_NE(counters, nullptr);
  EXPECT_EQ(Child<ComboBox>(*counters, QStringLiteral("Combo1"))->Text(), QStringLiteral("0.01"));
  EXPECT_EQ(Child<Slider>(*counters, QStringLiteral("Slider2"))->Value(), 33);
  counters->close();
}

// Files the window cannot go on from: a message that says why, and the
// window exactly as it was, drawing or not.
#if !defined(_WIN32)
// A name is the bytes the system has for it, also when they are no UTF-8.
TEST_F(OpenPictureTest, OpensAPictureWhoseNameIsNotUtf8) {
  DrawPasses(*a_, 300);
  const QByteArray bytes = QFile::encodeName(dir_.path()) + "/obr\xe1zek.png";  // Latin-2 á
  const FileName name = FileName::FromSystem(bytes);
  ASSERT_TRUE(SavePicture(a_->DrawingCanvas()->PersistentImage(), name, PictureFormat::Png,
                          QByteArray::fromStdString(WriteRecipe(a_->PictureRecipe())))
                  .has_value());
  const PictureOpenResult read = ReadPictureToOpen(name);
  EXPECT_TRUE(read.has_value()) << read.error().toStdString();
  // The same name through a QString has lost its byte.
  EXPECT_FALSE(ReadPictureToOpen(name.Text()).has_value());

  // Dropped, as a file manager sends it: the byte percent-encoded in the
  // URL, which the window opens by its bytes.
  const WindowState atSave = StateOf(*a_);
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"), "file://" + bytes.toPercentEncoding("/") + "\r\n");
  EXPECT_EQ(PictureFileOfDrag(&mime).Bytes(), bytes);
  std::unique_ptr<MainWindow> b = NewWindow(1);
  const QPoint at = b->DrawingCanvas()->mapTo(b.get(), QPoint(10, 10));
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(b->DrawingCanvas(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(b->DrawingCanvas(), &drop);
  QTRY_VERIFY(StateOf(*b).recipe == atSave.recipe);
  EXPECT_TRUE(StateOf(*b).persistent == atSave.persistent);
  EXPECT_EQ(::unlink(bytes.constData()), 0);
}
#endif

TEST_F(OpenPictureTest, RefusesFilesItCannotGoOnFromAndChangesNothing) {
  DrawPasses(*a_, 300);
  const QString good = Save(*a_, QStringLiteral("good.png"));
  QFile goodFile(good);
  ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
  const QByteArray png = goodFile.readAll();
  const std::string recipe = WriteRecipe(a_->PictureRecipe());

  const auto write = [this](const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return dir_.filePath(name);
  };
  // A PNG of the window's picture whose recipe is `text`.
  const auto withRecipe = [&](const QString& name, const std::string& text) {
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(SavePicture(a_->DrawingCanvas()->PersistentImage(), path, PictureFormat::Png,
                            QByteArray::fromStdString(text))
                    .has_value());
    return path;
  };
  const auto replaced = [&](std::vector<std::pair<std::string, std::string>> changes) {
    std::string text = recipe;
    for (const auto& [from, to] : changes) {
      const std::size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
  };
  QImage otherSize(320, 240, QImage::Format_RGB32);
  otherSize.fill(Qt::black);
  const QString wrongSize = dir_.filePath(QStringLiteral("size.png"));
  ASSERT_TRUE(
      SavePicture(otherSize, wrongSize, PictureFormat::Png, QByteArray::fromStdString(recipe))
          .has_value());
  QImage plain(640, 480, QImage::Format_RGB32);
  plain.fill(Qt::black);
  const QString noRecipe = dir_.filePath(QStringLiteral("plain.png"));
  ASSERT_TRUE(plain.save(noRecipe, "PNG"));
  QByteArray cut = png.left(png.size() - 30);
  QByteArray badCrc = png;
  badCrc[40] = static_cast<char>(badCrc[40] ^ 0x55);
  const std::string older = recipe.substr(0, recipe.find("\nValueX ") + 1);

  struct Case {
    QString file;
    QString expected;  // part of the message
  };
  const std::vector<Case> cases = {
      {dir_.filePath(QStringLiteral("missing.png")), QStringLiteral("neexistuje")},
      {dir_.path(), QStringLiteral("není obyčejný soubor")},
      {write(QStringLiteral("text.png"), "just text"), QStringLiteral("není obrázek PNG")},
      {noRecipe, QStringLiteral("neobsahuje recept")},
      {write(QStringLiteral("cut.png"), cut), QStringLiteral("poškozený")},
      {write(QStringLiteral("crc.png"), badCrc), QStringLiteral("poškozený")},
      {withRecipe(QStringLiteral("later.png"),
                  replaced({{"Kresmar recipe 1", "Kresmar recipe 2"}})),
       QStringLiteral("verze 2")},
      {withRecipe(QStringLiteral("zoom.png"), replaced({{"ZoomX 100", "ZoomX 1000"}})),
       QStringLiteral("ZoomX")},
      {withRecipe(QStringLiteral("older.png"), older), QStringLiteral("Draws")},
      {withRecipe(QStringLiteral("scaled.png"),
                  recipe + "Scale 2\nScaledFromWidth 320\nScaledFromHeight 240\n"),
       QStringLiteral("Scale")},
      {withRecipe(QStringLiteral("huge.png"),
                  replaced({{"CenterX 320", "CenterX 50000"},
                            {"PictureWidth 640", "PictureWidth 100000"}})),
       QStringLiteral("Velikost")},
      {wrongSize, QStringLiteral("320 × 240")},
  };
  for (const bool drawing : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((c.file + (drawing ? " while drawing" : "")).toStdString());
      const WindowState before = StateOf(*a_);
      const std::shared_ptr<QString> message = AnswerNextMessage();
      bool stillDrawing = false;
      if (drawing) {
        // Opened from inside the loop; the loop goes on after the message.
        QTimer opener;
        opener.setSingleShot(true);
        quint64 passesAfter = 0;
        QObject::connect(&opener, &QTimer::timeout, [&] {
          const quint64 at = a_->PassCount();
          a_->OpenPicture(c.file);
          QTimer::singleShot(0, [&, at] {
            passesAfter = a_->PassCount() - at;
            Child<QPushButton>(*a_, QStringLiteral("Command2"))->click();
          });
        });
        opener.start(0);
        Child<QPushButton>(*a_, QStringLiteral("Command1"))->click();
        stillDrawing = passesAfter > 0;
        EXPECT_TRUE(stillDrawing) << "the drawing stopped";
      } else {
        a_->OpenPicture(c.file);
        EXPECT_TRUE(StateOf(*a_) == before);
      }
      EXPECT_TRUE(message->startsWith(QStringLiteral("Obrázek nelze otevřít.")))
          << message->toStdString();
      EXPECT_TRUE(message->contains(c.expected)) << message->toStdString();
      if (!drawing) {
        const WindowState after = StateOf(*a_);
        EXPECT_EQ(after.texts, before.texts);
        EXPECT_EQ(after.values, before.values);
        EXPECT_TRUE(after.persistent == before.persistent);
        EXPECT_TRUE(after.recipe == before.recipe);
      }
    }
  }
}

#if defined(__linux__)
// While it lives, the process's address space may grow by `room` bytes at
// most; the limit goes back to what it was at its end.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t room) {
    getrlimit(RLIMIT_AS, &before_);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    if (pages <= 0) return;
    rlimit low = before_;
    low.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
    limited_ = low.rlim_cur <= before_.rlim_max && setrlimit(RLIMIT_AS, &low) == 0;
  }
  ~AddressSpaceLimit() {
    if (limited_) setrlimit(RLIMIT_AS, &before_);
  }
  bool Limited() const { return limited_; }

 private:
  rlimit before_{};
  bool limited_ = false;
};

// A picture drawn with "Auto redraw" off needs a second layer of its size.
// When the memory for it is not there, the open is refused whole, with the
// reason, and the window is as it was, drawing or not: its settings, its
// pixels, its drawing state. Once the memory is back, the picture opens.
TEST_F(OpenPictureTest, APictureWhoseLayersFindNoMemoryIsRefusedAndChangesNothing) {
  if (test::kAddressSanitizer) {
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
  }
  // Large enough that reading the file and the message fit in the room the
  // limit leaves, and one more image of the picture's size does not; and
  // above the largest size the C library still takes from its heap (32 MiB
  // with glibc), so that each image is a mapping of its own, which the
  // limit counts, and not a part of freed memory used again.
  constexpr int kSide = 4096;
  constexpr std::size_t kImage = std::size_t{kSide} * kSide * 4;
  a_->Params().PictureWidth = kSide;
  a_->Params().PictureHeight = kSide;
  a_->Inicializace();
  DrawPasses(*a_, 2000);
  AnswerNextMessage(QMessageBox::Yes);
  Child<CheckBox>(*a_, QStringLiteral("Check2"))->SetValue(0);
  ASSERT_FALSE(a_->DrawingCanvas()->PersistentMode());
  DrawPasses(*a_, 1000);
  const QString saved = Save(*a_, QStringLiteral("large.png"));
  const WindowState atSave = StateOf(*a_);
  // The window goes on, so that an open that took anything of the picture
  // shows.
  DrawPasses(*a_, 1000);
  Child<ComboBox>(*a_, QStringLiteral("Combo7"))->SetText(QStringLiteral("7"));
  const QString expected = QStringLiteral(
                               "Obrázek nelze otevřít.\n%1\nNa obrázek této velikosti "
                               "není dost paměti.")
                               .arg(QDir::toNativeSeparators(saved));

  for (const bool drawing : {false, true}) {
    SCOPED_TRACE(drawing ? "while drawing" : "stopped");
    const WindowState before = StateOf(*a_);
    const std::shared_ptr<QString> message = AnswerNextMessage();
    bool limited = false;
    const auto openShortOfMemory = [&] {
      AddressSpaceLimit limit(kImage + kImage / 2);
      limited = limit.Limited();
      if (limited) a_->OpenPicture(saved);
    };
    if (drawing) {
      // Opened from inside the loop, which draws on after the message.
      QTimer opener;
      opener.setSingleShot(true);
      QTimer stopper;
      stopper.setInterval(0);
      quint64 at = 0;
      quint64 passesAfter = 0;
      QObject::connect(&opener, &QTimer::timeout, [&] {
        openShortOfMemory();
        at = a_->PassCount();
        stopper.start();
      });
      QObject::connect(&stopper, &QTimer::timeout, [&] {
        passesAfter = a_->PassCount() - at;
        if (passesAfter >= 1000) {
          stopper.stop();
          Child<QPushButton>(*a_, QStringLiteral("Command2"))->click();
        }
      });
      opener.start(0);
      Child<QPushButton>(*a_, QStringLiteral("Command1"))->click();
      if (!limited) GTEST_SKIP() << "cannot lower the address space limit";
      EXPECT_GE(passesAfter, 1000u) << "the drawing stopped";
    } else {
      openShortOfMemory();
      if (!limited) GTEST_SKIP() << "cannot lower the address space limit";
      const WindowState after = StateOf(*a_);
      EXPECT_EQ(after.texts, before.texts);
      EXPECT_EQ(after.values, before.values);
      EXPECT_TRUE(after.persistent == before.persistent);
      EXPECT_TRUE(after.screen == before.screen);
      EXPECT_TRUE(after.recipe == before.recipe) << WriteRecipe(after.recipe);
      EXPECT_TRUE(after == before);
    }
    EXPECT_EQ(message->toStdString(), expected.toStdString());
  }

  // The switch of "Auto redraw" came after the first pass: the note.
  const std::shared_ptr<QString> note = AnswerNextMessage();
  a_->OpenPicture(saved);
  EXPECT_EQ(*note, ChangedPictureNote());
  const WindowState opened = StateOf(*a_);
  EXPECT_EQ(opened.texts, atSave.texts);
  EXPECT_EQ(opened.values, atSave.values);
  EXPECT_TRUE(opened.persistent == atSave.persistent);
  // The screen shows the picture: what was drawn with the mode off is not
  // in it.
  EXPECT_TRUE(opened.screen == atSave.persistent);
  EXPECT_TRUE(opened.recipe == atSave.recipe);
  EXPECT_EQ(opened.draws, atSave.draws);
}

// A picture opened while drawing waits for the loop to leave. Should the
// canvas's size have changed meanwhile ("Reset" in the same dispatch) and
// the picture's size find no memory then, the picture is refused whole: the
// window keeps the settings it has.
TEST_F(OpenPictureTest, APictureThatWaitedForTheLoopIsRefusedWholeWhenItsSizeFindsNoMemory) {
  if (test::kAddressSanitizer) {
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
  }
  // As large as above, for the same reason.
  constexpr int kSide = 4096;
  constexpr std::size_t kImage = std::size_t{kSide} * kSide * 4;
  ASSERT_NO_FATAL_FAILURE(MakeSettings(*a_));
  a_->Params().PictureWidth = kSide;
  a_->Params().PictureHeight = kSide;
  a_->Inicializace();
  DrawPasses(*a_, 1000);
  const QString saved = Save(*a_, QStringLiteral("large.png"));
  a_.reset();

  std::unique_ptr<MainWindow> b = NewWindow(5);
  const std::shared_ptr<QString> message = AnswerNextMessage();
  std::optional<AddressSpaceLimit> limit;
  WindowState afterReset;
  QTimer opener;
  opener.setInterval(0);
  QObject::connect(&opener, &QTimer::timeout, [&] {
    if (b->PassCount() < 100) return;
    opener.stop();
    b->OpenPicture(saved);
    Child<QAction>(*b, QStringLiteral("MenuReset"))->trigger();
    afterReset = StateOf(*b);
    // From here to the loop's end, the canvas cannot grow to the picture.
    limit.emplace(kImage / 2);
  });
  opener.start();
  Child<QPushButton>(*b, QStringLiteral("Command1"))->click();  // returns once the loop has left
  const bool limited = limit && limit->Limited();
  limit.reset();
  if (!limited) GTEST_SKIP() << "cannot lower the address space limit";
  EXPECT_EQ(message->toStdString(),
            QStringLiteral("Obrázek nelze otevřít.\n%1\nNa obrázek této velikosti není dost "
                           "paměti.")
                .arg(QDir::toNativeSeparators(saved))
                .toStdString());
  const WindowState after = StateOf(*b);
  EXPECT_EQ(after.texts, afterReset.texts);
  EXPECT_EQ(after.values, afterReset.values);
  EXPECT_EQ(b->DrawingCanvas()->size(), QSize(640, 480));
  EXPECT_EQ(after.recipe.pictureWidth, 640);
  EXPECT_TRUE(Child<QPushButton>(*b, QStringLiteral("Command1"))->isEnabled());
}
#endif

TEST(PictureDrag, TakesOneRegularPngFileOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&dir](const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return dir.filePath(name);
  };
  const QString png = write(QStringLiteral("any name"), QByteArray("\x89PNG\r\n\x1a\n rest", 13));
  const QString text = write(QStringLiteral("text.png"), "not a picture");
  const struct {
    QList<QUrl> urls;
    QString expected;
  } cases[] = {
      {{QUrl::fromLocalFile(png)}, png},
      {{QUrl::fromLocalFile(text)}, {}},
      {{QUrl::fromLocalFile(png), QUrl::fromLocalFile(png)}, {}},
      {{QUrl::fromLocalFile(dir.path())}, {}},
      {{QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.png")))}, {}},
      {{QUrl(QStringLiteral("https://example.invalid/a.png"))}, {}},
  };
  for (const auto& c : cases) {
    QMimeData data;
    data.setUrls(c.urls);
    EXPECT_TRUE(DragBringsFiles(&data));
    EXPECT_EQ(PictureFileOfDrag(&data).Text(), c.expected);
  }
  QMimeData words;
  words.setText(QStringLiteral("4 - Sin(C1) + Sin(C2)"));
  EXPECT_FALSE(DragBringsFiles(&words));
  EXPECT_TRUE(PictureFileOfDrag(&words).IsEmpty());
}

// A file dragged over a box is the window's: a picture is taken, any other
// file refused, and the box's text stays; text still drops into the box.
TEST_F(OpenPictureTest, DragsOverABoxAreTheWindowsForFiles) {
  const QString saved = Save(*a_, QStringLiteral("box.png"));
  QLineEdit* edit = Child<ComboBox>(*a_, QStringLiteral("Combo1"))->lineEdit();
  ASSERT_NE(edit, nullptr);
  const QString text = edit->text();
  const auto enter = [&](const QMimeData& data) {
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &event);
    return event.isAccepted();
  };
  QMimeData picture;
  picture.setUrls({QUrl::fromLocalFile(saved)});
  EXPECT_TRUE(enter(picture));
  QMimeData other;
  other.setUrls({QUrl::fromLocalFile(QString::fromUtf8(__FILE__))});
  EXPECT_FALSE(enter(other));
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &drop);
  EXPECT_EQ(edit->text(), text);
  QMimeData words;
  words.setText(QStringLiteral("typed"));
  EXPECT_TRUE(enter(words));
}

}  // namespace
}  // namespace kresmar
